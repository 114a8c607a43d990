#pragma once
// A smoke puff, with stars when asked, shown where a boat is upgraded or wrecked. It comes from the
// game's "SmokePuffs" pool and goes back through its callback once its emitter has played out.

#include <functional>

#include "core/Math.h"
#include "scene/Component.h"

namespace qw {

class ParticleEmitter;

class ParticleEffect : public Component {
  QW_COMPONENT(ParticleEffect)

 public:
  using Callback = std::function<void(Node&)>;

  // Starts one puff at pos (from the start again if one still plays), its particles scale times the
  // authored start sizes, the "Stars" child shown exactly when showStars; callback (may be empty)
  // gets the puff's node once, when it has played out.
  void Setup(const Vec3& pos, float scale, bool showStars, Callback callback);
  // The authored start-size range of the emitter (smallest, largest).
  const Vec2& StartSize() const { return m_startsize; }

  void Awake() override;
  void OnParticleSystemStopped() override;

 private:
  ParticleEmitter* Emitter() const;

  Vec2 m_startsize{0, 0};
  Callback m_callback;
};

}  // namespace qw
