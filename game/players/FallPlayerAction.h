#pragma once
// A boat that left the flume over its edge: it hops up and out, falls under gravity and is wrecked
// on the ground.

#include "players/PlayerAction.h"

namespace qw {

class FallPlayerAction : public PlayerAction {
 public:
  static constexpr float HopVel = 4;
  static constexpr float LateralPushVel = 0.1f;
  static constexpr float Gravity = 10;

  using PlayerAction::PlayerAction;
  void Begin(const PlayerActionInitialiser* initialiser) override;
  void Tick() override;
  const Vec3& FallVelocity() const { return m_fallVel; }

 private:
  Vec3 m_fallVel{0, 0, 0};
  float m_groundHeight = 0;
};

}  // namespace qw
