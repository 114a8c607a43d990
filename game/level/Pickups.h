#pragma once
// The pooled container of a pickup. Its template holds one child per pickup kind, named after the
// kind ("CoinPickup") and carrying that kind's Pickup component; setting the container up switches
// on the child of the kind asked for and switches the others off.

#include "GameEnums.h"
#include "scene/Component.h"

namespace qw {

struct PickupInitialiser;

class Pickups : public Component {
  QW_COMPONENT(Pickups)

 public:
  // Activates the container, then walks its direct children in order: the child named after type
  // is set up as that kind with this container and initialiser; every other child is deactivated.
  // A matching child without a Pickup component is logged and deactivated.
  void Setup(PickupType type, const PickupInitialiser& initialiser);
};

}  // namespace qw
