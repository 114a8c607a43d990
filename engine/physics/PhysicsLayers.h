#pragma once
// The scene's layer matrix for contacts, as a designer writes it: pairs of layers whose colliders
// never meet (no contact pass, no OnContact). A coin only the player picks up need not be checked
// against the flume, the water and every other coin each frame. Applied to the world's physics as
// the component wakes; a name that is not a layer stops the template's load naming the field.
//
//   { "type": "PhysicsLayers", "IgnoreContacts": [ { "A": "Pickup", "B": "Water" } ] }

#include <string>
#include <vector>

#include "scene/Component.h"

namespace qw {

struct LayerPair {
  std::string A;
  std::string B;

  void VisitFields(FieldVisitor& v) {
    v("A", A);
    v("B", B);
  }
};

class PhysicsLayers : public Component {
  QW_COMPONENT(PhysicsLayers)

 public:
  std::vector<LayerPair> IgnoreContacts;

  void VisitFields(FieldVisitor& v) override { v("IgnoreContacts", IgnoreContacts); }
  void CheckFields() const override;
  void Awake() override;
};

}  // namespace qw
