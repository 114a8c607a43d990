#pragma once
// The parameters a pickup is set up with, made by the caller just before Pickups::Setup. Records
// are copied by the pickup, so a caller may build one on the stack.

#include "scene/Object.h"
#include "track/Track.h"

namespace qw {

// What every pickup needs: the track it lies on.
struct PickupInitialiser {
  explicit PickupInitialiser(qw::Track* track = nullptr) : Track(track) {}
  virtual ~PickupInitialiser() = default;
  PickupInitialiser(const PickupInitialiser&) = default;
  PickupInitialiser& operator=(const PickupInitialiser&) = default;

  Ref<qw::Track> Track;
};

// A coin: where it starts, how fast it drifts down the flume and how long it waits to appear.
struct CoinPickupInitialiser : PickupInitialiser {
  CoinPickupInitialiser() = default;
  CoinPickupInitialiser(qw::Track* track, int groupIndex, float distStart, float forwardSpeed, float lateralTime,
                        float activeDelay)
      : PickupInitialiser(track),
        GroupIndex(groupIndex),
        DistStart(distStart),
        ForwardSpeed(forwardSpeed),
        LateralTime(lateralTime),
        ActiveDelay(activeDelay) {}

  int GroupIndex = 0;      // place in its group; the coin waits GroupIndex x ActiveDelay seconds
  float DistStart = 0;     // starting track distance
  float ForwardSpeed = 0;  // track distance travelled per second
  float LateralTime = 0;   // carried along for a sideways weave; coins stay on the centreline
  float ActiveDelay = 0;   // seconds of delay per group index
};

}  // namespace qw
