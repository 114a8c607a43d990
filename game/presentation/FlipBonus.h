#pragma once
// The label that floats one unit above the user's boat for each completed flip: "+score" and
// "xmultiplier" beside the "Number" sprite. It comes from the game's "BonusEffects" pool and goes
// back by itself after LifeTime seconds.

#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class ObjectPool;
class Player;
class Text;

class FlipBonus : public Component {
  QW_COMPONENT(FlipBonus)

 public:
  float LifeTime = 1;

  void VisitFields(FieldVisitor& v) override { v("LifeTime", LifeTime); }

  void Setup(Player& player, int score, int multiplier, ObjectPool& pool);
  float TimeLeft() const { return m_lifeTime; }

  void Awake() override;
  void Update() override;

 private:
  ObjectPool* m_pool = nullptr;  // the game's pool, which outlives its labels
  float m_lifeTime = 0;
  Ref<Text> m_value;
  Ref<Text> m_multiplier;
  Ref<Node> m_number;
};

}  // namespace qw
