#include "players/AIPlayer.h"

#include <algorithm>

#include "core/Time.h"
#include "flow/Game.h"
#include "players/Boat.h"
#include "scene/World.h"

namespace qw {

void AIPlayer::OnBoatCollision() {
  if (m_action == PlayerActionType::Drive) SpeedScale = 0.5f;
}

void AIPlayer::Setup(qw::Game& game, const Node* boatTemplate, const RGBA& color, float startDist,
                     float startLateral) {
  Player::Setup(game, boatTemplate, color, startDist, startLateral);
  m_lateralChangeTime = LateralChangeTime;
  ChangeAction(PlayerActionType::Enter);
  FrameStep();
}

void AIPlayer::UpdateMovement(bool, bool) {
  if (m_game && m_game->Mode() == GameMode::LevelStart) return;
  const float dt = GetTime().DeltaTime();
  const qw::Boat* boat = Boat();
  const float cruise = (boat ? boat->MaxSpeed : 0.0f) * AISpeedScale;
  Velocity = Math::MoveTowards(Velocity, cruise, dt);
  LateralVelocity = Math::MoveTowards(LateralVelocity, Velocity, dt);
  m_lateralChangeTime -= dt;
  if (m_lateralChangeTime <= 0) {
    m_targetLateral = GetWorld().GetRandom().Range(-0.9f, 0.9f);
    m_lateralChangeTime = LateralChangeTime;
  }
  TravelDist += Velocity * SpeedScale * dt;
  const float laneSpeed = cruise > 0 ? LateralVelocity / cruise : 0.0f;
  m_lateralPos = std::clamp(Math::MoveTowards(m_lateralPos, m_targetLateral, laneSpeed * SpeedScale * dt), -0.9f, 0.9f);
}

}  // namespace qw
