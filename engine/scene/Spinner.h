#pragma once
// Turns its node steadily about a local axis: showcase props, menu decorations, start-scene life.

#include "scene/Component.h"

namespace qw {

class Spinner : public Component {
  QW_COMPONENT(Spinner)

 public:
  Vec3 Axis{0.0f, 1.0f, 0.0f};
  float DegreesPerSecond = 90.0f;

  void VisitFields(FieldVisitor& v) override {
    v("Axis", Axis);
    v("DegreesPerSecond", DegreesPerSecond);
  }
  void Update() override;
};

}  // namespace qw
