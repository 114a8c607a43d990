/*
 * Turns pairs of layer names into layer pairs that do not meet in the world's physics. CheckFields
 * refuses unknown names, giving the entry's index and side; Awake looks the names up again and
 * applies them.
 */
#include "physics/PhysicsLayers.h"

#include "physics/PhysicsWorld.h"
#include "scene/FieldBounds.h"
#include "scene/Layers.h"
#include "scene/World.h"

namespace qw {

namespace {
constexpr std::size_t kMostPairs = 1024;  // far more than there are pairs of layers
}  // namespace

void PhysicsLayers::CheckFields() const {
  CheckListSize("IgnoreContacts", IgnoreContacts.size(), kMostPairs);
  for (std::size_t i = 0; i < IgnoreContacts.size(); ++i)
    for (const auto& [field, name] : {std::pair{"A", &IgnoreContacts[i].A}, std::pair{"B", &IgnoreContacts[i].B}})
      if (Layers::FromName(*name) < 0)
        throw FieldError("IgnoreContacts[" + std::to_string(i) + "]." + field, "\"" + *name + "\" is not a layer");
}

void PhysicsLayers::Awake() {
  PhysicsWorld& physics = PhysicsWorld::Of(GetWorld());
  for (const LayerPair& pair : IgnoreContacts) {
    const int a = Layers::FromName(pair.A), b = Layers::FromName(pair.B);
    // Only switches meeting off, so unlisted pairs keep their setting and a repeated pair changes
    // nothing.
    if (a >= 0 && b >= 0) physics.SetLayersMeet(a, b, false);
  }
}

}  // namespace qw
