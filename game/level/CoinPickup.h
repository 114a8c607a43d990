#pragma once
// A coin on the water. It waits GroupIndex x ActiveDelay seconds hidden, then shows its "Sprite",
// bobs 0.05 above and below the track surface once a second, spins one full turn a second about
// its own up axis from a random start angle, and drifts down the centreline at ForwardSpeed (the
// level's coins do not drift). While it waits its colliders are off as well, so a coin that cannot
// be seen cannot be collected.

#include "level/Pickup.h"
#include "level/PickupInitialiser.h"
#include "scene/Object.h"

namespace qw {

class CoinPickup : public Pickup {
  QW_COMPONENT(CoinPickup)

 public:
  void Setup(PickupType type, Pickups* container, const PickupInitialiser& initialiser) override;
  void Update() override;

  // What the coin was last set up with.
  const CoinPickupInitialiser& Initialiser() const { return m_coin; }
  Node* SpriteNode() const { return m_sprite.Get(); }
  float ActiveDelay() const { return m_activeDelay; }
  float TravelDist() const { return m_travelDist; }
  float LifeTime() const { return m_lifeTime; }
  float StartSpin() const { return m_startSpin; }
  float HeightOffset() const { return m_heightOffset; }

  // Bob height above the track surface for a coin lifeTime seconds into its life.
  static float BobOffset(float lifeTime);

 private:
  // Puts the coin on the track for its current distance and life time.
  void Place();
  // Shows or hides the sprite, and switches the coin's own colliders with it.
  void Show(bool shown);

  CoinPickupInitialiser m_coin;
  Ref<Node> m_sprite;
  float m_activeDelay = 0;
  float m_travelDist = 0;
  float m_lifeTime = 0;
  float m_startSpin = 0;
  float m_heightOffset = 0;
};

}  // namespace qw
