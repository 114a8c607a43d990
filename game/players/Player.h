#pragma once
// A racer, as far as the in-game panel reads it: whether its position label is shown, the point its
// label floats at and its colour. The racers themselves (driving, flipping, boosts) build on this;
// for now it is all a racer is.

#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Node.h"

namespace qw {

class Player : public Component {
  QW_COMPONENT(Player)

 public:
  RGBA PrimaryColor{1.0f, 1.0f, 1.0f, 1.0f};
  bool ShowPosition = true;                   // off while something else (a flip bonus) is shown above the boat
  Vec3 PositionTextOffset{0.0f, 1.5f, 0.0f};  // from the boat to its label, in world units

  void VisitFields(FieldVisitor& v) override {
    v("PrimaryColor", PrimaryColor);
    v("ShowPosition", ShowPosition);
    v("PositionTextOffset", PositionTextOffset);
  }

  // The world point above the boat where its position label is drawn.
  Vec3 PositionTextPos() const { return GetNode().Position() + PositionTextOffset; }
};

}  // namespace qw
