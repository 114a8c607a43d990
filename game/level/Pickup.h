#pragma once
// Base of every collectable on the water. The user's racer takes this component from the very
// object whose collider it touched, the game reads its Type and placement, and the level hands its
// Container back to the pickup pool.

#include "GameEnums.h"
#include "level/PickupInitialiser.h"
#include "level/Pickups.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Pickup : public Component {
  QW_COMPONENT(Pickup)

 public:
  // The kind the pickup was last set up as (None before its first set-up).
  PickupType Type() const { return m_type; }
  // The container that holds this pickup (nullptr before its first set-up).
  Pickups* Container() const { return m_container.Get(); }
  // The track of the last set-up, or nullptr.
  qw::Track* Track() const { return m_initialiser.Track.Get(); }

  // Keeps the three values and activates the pickup's own object. Kinds override it and call this
  // first.
  virtual void Setup(PickupType type, Pickups* container, const PickupInitialiser& initialiser);

 protected:
  PickupInitialiser m_initialiser;  // the part every kind shares; kinds keep their own full record

 private:
  PickupType m_type = PickupType::None;
  Ref<Pickups> m_container;
};

}  // namespace qw
