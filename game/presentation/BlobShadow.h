#pragma once
// The round shadow that keeps a boat on the water: on a child of a racer (a flat disc), it lies on
// the water under the boat, turned with it, and fades as the boat flies higher. A falling or finished
// boat casts none.

#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Player;

class BlobShadow : public Component {
  QW_COMPONENT(BlobShadow)

 public:
  float Lift = 0.03f;    // above the water, so it does not flicker into it
  float FadeHeight = 4;  // height above the water at which it has faded out
  float Alpha = 0.6f;    // its strength on the water

  void VisitFields(FieldVisitor& v) override {
    v("Lift", Lift);
    v("FadeHeight", FadeHeight);
    v("Alpha", Alpha);
  }

  void Awake() override;
  void LateUpdate() override;

 private:
  Ref<Player> m_player;
};

}  // namespace qw
