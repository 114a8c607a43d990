/*
 * Records what a pickup was set up with, then switches its own node on.
 */
#include "level/Pickup.h"

#include "level/Pickups.h"
#include "scene/Node.h"

namespace qw {

void Pickup::Setup(PickupType type, Pickups* container, const PickupInitialiser& initialiser) {
  m_type = type;
  m_container = container;
  // Copies only the shared base part; a kind's extra values are dropped here.
  m_initialiser = PickupInitialiser(initialiser);
  GetNode().SetActive(true);
}

}  // namespace qw
