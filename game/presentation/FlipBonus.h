#pragma once
// The label that floats one unit above the user's boat for each completed flip: "+score" and
// "xmultiplier" beside the "Number" sprite. It comes from the game's "BonusEffects" pool and goes
// back by itself after LifeTime seconds of frame time.
//
// The template (effects/BonusEffect) is a world-space canvas (gui/Canvas.h) with FlipBonus and
// FaceCam on its root and three children found by name: "Number", an image drawn at render queue
// 4000 so it shows over the water and the boats, and the texts "Value" and "Multiplier".

#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Graphic;
class ObjectPool;
class Player;
class Text;

class FlipBonus : public Component {
  QW_COMPONENT(FlipBonus)

 public:
  static constexpr int kNumberRenderQueue = 4000;  // after every ordinary transparent thing

  float LifeTime = 1;  // seconds of frame time

  void VisitFields(FieldVisitor& v) override { v("LifeTime", LifeTime); }
  void CheckFields() const override;

  // Shows the label above the racer (its node's local (0, 1, 0)) until LifeTime has passed, then
  // gives it back to the pool.
  void Setup(Player& player, int score, int multiplier, ObjectPool& pool);
  float TimeLeft() const { return m_lifeTime; }

  void Awake() override;
  void Update() override;

 private:
  ObjectPool* m_pool = nullptr;  // the game's pool, which outlives its labels
  float m_lifeTime = 0;
  Ref<Text> m_value;
  Ref<Text> m_multiplier;
  Ref<Graphic> m_number;
};

}  // namespace qw
