#include "presentation/ParticleEffect.h"

#include <utility>

#include "core/Random.h"
#include "particles/ParticleEmitter.h"
#include "presentation/Extensions.h"
#include "scene/World.h"

namespace qw {

ParticleEmitter* ParticleEffect::Emitter() const { return GetComponent<ParticleEmitter>(); }

void ParticleEffect::Awake() {
  if (const ParticleEmitter* emitter = Emitter()) {
    const MinMax& size = emitter->GetStartSize();
    m_startsize = size.Mode == MinMaxMode::TwoConstants ? Vec2(size.Min, size.Max) : Vec2(size.Max, size.Max);
  }
}

void ParticleEffect::Setup(const Vec3& pos, float scale, bool showStars, Callback callback) {
  Node& node = GetNode();
  // The emitters play from the start whenever they become active (PlayOnAwake), and emit from their
  // first frame step on, so the size and place set below are the ones this puff is drawn with. A
  // puff set up again while it still plays starts over.
  if (node.ActiveSelf()) node.SetActive(false);
  node.SetActive(true);
  m_callback = std::move(callback);
  node.SetPosition(pos);
  if (ParticleEmitter* emitter = Emitter())
    emitter->SetStartSize(MinMax::Constant(GetWorld().GetRandom().Range(m_startsize.x * scale, m_startsize.y * scale)));
  if (Node* stars = Extensions::FindIncludingInactive(&node, "Stars")) stars->SetActive(showStars);
}

void ParticleEffect::OnParticleSystemStopped() {
  // Once per set-up: the callback usually hands the puff back to its pool.
  Callback callback = std::move(m_callback);
  m_callback = nullptr;
  if (callback) callback(GetNode());
}

}  // namespace qw
