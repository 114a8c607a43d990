#pragma once
// The parameter records a racer's actions are started with, made by the caller just before the
// action changes. A record of another kind than the action expects, or none, gives the action its
// defaults.

#include "core/Math.h"

namespace qw {

struct PlayerActionInitialiser {
  virtual ~PlayerActionInitialiser() = default;
};

struct EnterPlayerActionInitialiser : PlayerActionInitialiser {
  EnterPlayerActionInitialiser(float dropSpeed, float dropHeight) : DropSpeed(dropSpeed), DropHeight(dropHeight) {}
  float DropSpeed;
  float DropHeight;
};

struct SinkPlayerActionInitialiser : PlayerActionInitialiser {
  explicit SinkPlayerActionInitialiser(float deathDelay) : DeathDelay(deathDelay) {}
  float DeathDelay;  // not read: a sink always lasts a second
};

struct FallPlayerActionInitialiser : PlayerActionInitialiser {
  FallPlayerActionInitialiser(const Vec3& lateralNormal, float groundHeight)
      : GroundHeight(groundHeight), LateralNormal(lateralNormal) {}
  float GroundHeight;
  Vec3 LateralNormal;
};

struct FlipJumpPlayerActionInitialiser : PlayerActionInitialiser {
  FlipJumpPlayerActionInitialiser() = default;
  FlipJumpPlayerActionInitialiser(float launchAngle, float jumpHeight, float jumpTime, float jumpScale, int jumpBounces,
                                  float flipTime)
      : LaunchAngle(launchAngle),
        JumpHeight(jumpHeight),
        JumpTime(jumpTime),
        JumpScale(jumpScale),
        JumpBounces(static_cast<float>(jumpBounces)),
        FlipTime(flipTime) {}
  float LaunchAngle = 0;  // nose-up pitch at take-off, degrees
  float JumpHeight = 0;
  float JumpTime = 0;
  float JumpScale = 0;    // 0..1, scales the arc's height and time
  float JumpBounces = 0;  // bounces after a good landing
  float FlipTime = 0;     // seconds of one flip; 0 never flips
};

// The flight onto the next level's start line (and the cheat ramp's flight).
struct LevelJumpPlayerActionInitialiser : PlayerActionInitialiser {
  LevelJumpPlayerActionInitialiser() = default;
  LevelJumpPlayerActionInitialiser(const Vec3& landPos, float launchAngle, float jumpHeight, float jumpTime,
                                   int jumpBounces)
      : LandPos(landPos),
        LaunchAngle(launchAngle),
        JumpHeight(jumpHeight),
        JumpTime(jumpTime),
        JumpBounces(static_cast<float>(jumpBounces)) {}
  Vec3 LandPos{0, 0, 0};
  float LaunchAngle = 0;
  float JumpHeight = 0;
  float JumpTime = 0;
  float JumpScale = 0;
  float JumpBounces = 0;
  float FlipTime = 0;
};

struct CheatJumpPlayerActionInitialiser : LevelJumpPlayerActionInitialiser {
  using LevelJumpPlayerActionInitialiser::LevelJumpPlayerActionInitialiser;
};

}  // namespace qw
