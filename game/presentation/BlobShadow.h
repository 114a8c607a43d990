#pragma once
// The round soft shadow that keeps a boat on the water: on a child of a racer (a quad in its xy-plane
// with a soft round spot for a texture, its scale giving the spot's width and length), it lies flat on
// the water under the boat, turned with it, and shrinks and fades as the boat flies higher. A
// falling or finished boat casts none.

#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Player;

class BlobShadow : public Component {
  QW_COMPONENT(BlobShadow)

 public:
  float Lift = 0.03f;     // above the water, so it does not flicker into it
  float FadeHeight = 4;   // height above the water at which it has faded out
  float Alpha = 0.6f;     // its strength on the water
  float MinScale = 0.5f;  // its size at FadeHeight, against its size on the water

  void VisitFields(FieldVisitor& v) override {
    v("Lift", Lift);
    v("FadeHeight", FadeHeight);
    v("Alpha", Alpha);
    v("MinScale", MinScale);
  }

  // How much of its size and strength the shadow keeps with the boat height above the water:
  // 1 on it (or below), falling evenly to MinScale and 0 at FadeHeight and above.
  float ScaleAt(float height) const;
  float FadeAt(float height) const;

  void Awake() override;
  void LateUpdate() override;

 private:
  Ref<Player> m_player;
  Vec3 m_scale{1.0f};  // the template's scale: the size on the water
};

}  // namespace qw
