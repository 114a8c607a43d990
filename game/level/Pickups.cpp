/*
 * Passes a container's set-up to the shared child-by-kind routine, with Pickup as the component.
 */
#include "level/Pickups.h"

#include "level/KindContainer.h"
#include "level/Pickup.h"

namespace qw {

void Pickups::Setup(PickupType type, const PickupInitialiser& initialiser) {
  SetUpChildOfKind<Pickup>(*this, type, initialiser, "Pickup");
}

}  // namespace qw
