#pragma once
// The parameters an enemy is set up with, made by the caller just before Enemies::Setup. Records
// are copied by the enemy, so a caller may build one on the stack.

#include "scene/Object.h"
#include "track/Track.h"

namespace qw {

// What every enemy needs: the track it swims on.
struct EnemyInitialiser {
  explicit EnemyInitialiser(qw::Track* track = nullptr) : Track(track) {}
  virtual ~EnemyInitialiser() = default;
  EnemyInitialiser(const EnemyInitialiser&) = default;
  EnemyInitialiser& operator=(const EnemyInitialiser&) = default;

  Ref<qw::Track> Track;
};

// One duck of a line: the level fills it from a duck group of the track's layout, GroupIndex
// counting 0 (the leader) up to the group's Count - 1.
struct DuckEnemyInitialiser : EnemyInitialiser {
  DuckEnemyInitialiser() = default;
  DuckEnemyInitialiser(qw::Track* track, int groupIndex, float distStart, float forwardSpeed, float lateralTime,
                       float activeDelay)
      : EnemyInitialiser(track),
        GroupIndex(groupIndex),
        DistStart(distStart),
        ForwardSpeed(forwardSpeed),
        LateralTime(lateralTime),
        ActiveDelay(activeDelay) {}

  int GroupIndex = 0;      // place in its line, 0 for the leader
  float DistStart = 0;     // starting track distance
  float ForwardSpeed = 0;  // track distance swum per second; negative swims up the flume
  float LateralTime = 0;   // seconds of one full weave from side to side and back
  float ActiveDelay = 0;   // seconds of delay per group index
};

}  // namespace qw
