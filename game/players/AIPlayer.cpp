/*
 * Setup puts the racer into its Enter action, and from then on UpdateMovement advances TravelDist
 * and slides m_lateralPos towards a random target. OnContact shifts two touching racers apart and
 * calls OnBoatCollision on the one behind. That lowers SpeedScale, which UpdateMovement multiplies
 * into both the forward and the sideways step.
 */
#include "players/AIPlayer.h"

#include <algorithm>

#include "core/Time.h"
#include "flow/Game.h"
#include "physics/Contact.h"
#include "players/Boat.h"
#include "players/DrivePlayerAction.h"
#include "presentation/Extensions.h"
#include "scene/World.h"

namespace qw {

// The cast limits the slowdown to a racer that is driving; one that is entering, jumping or
// without an action keeps its speed.
void AIPlayer::OnBoatCollision() {
  if (dynamic_cast<DrivePlayerAction*>(m_action)) SpeedScale = 0.5f;
}

void AIPlayer::Setup(qw::Game& game, const Node* boatTemplate, const RGBA& color, float startDist, float startLateral) {
  Player::Setup(game, boatTemplate, color, startDist, startLateral);
  m_lateralChangeTime = LateralChangeTime;
  const EnterPlayerActionInitialiser enter(DropSpeed, DropHeight);
  ChangeAction(PlayerActionType::Enter, &enter);
  FrameStep();
}

void AIPlayer::UpdateMovement(bool, bool) {
  if (m_game && m_game->Mode() == GameMode::LevelStart) return;
  const float dt = GetTime().DeltaTime();
  const qw::Boat* boat = Boat();
  // With a MaxSpeed of 8 and a share of 0.9 the racer cruises at 7.2. Without a boat the target is
  // 0, which the laneSpeed division below has to guard against.
  const float cruise = (boat ? boat->MaxSpeed : 0.0f) * AISpeedScale;
  Velocity = Math::MoveTowards(Velocity, cruise, dt);
  LateralVelocity = Math::MoveTowards(LateralVelocity, Velocity, dt);
  m_lateralChangeTime -= dt;
  if (m_lateralChangeTime <= 0) {
    m_targetLateral = GetWorld().GetRandom().Range(-0.9f, 0.9f);
    m_lateralChangeTime = LateralChangeTime;
  }
  TravelDist += Velocity * SpeedScale * dt;
  // At full cruise this is 1 lateral unit per second, so crossing from -0.9 to 0.9 takes 1.8
  // seconds and a new target may be drawn before the old one is reached.
  const float laneSpeed = cruise > 0 ? LateralVelocity / cruise : 0.0f;
  m_lateralPos = std::clamp(Math::MoveTowards(m_lateralPos, m_targetLateral, laneSpeed * SpeedScale * dt), -0.9f, 0.9f);
}

void AIPlayer::OnContact(const Contact& contact) {
  Node* otherNode = contact.otherNode;
  if (!otherNode || !GetNode().ActiveInHierarchy() || !otherNode->ActiveInHierarchy()) return;
  Player* other = Extensions::GetComponentInParents<Player>(otherNode);
  if (!other || other == this) return;
  constexpr float kBound = 0.9f;
  const float h = LateralWidth() * 1.05f * 0.5f;
  const float p = m_lateralPos;
  const float q = other->LateralPos();
  const float left = p - h;
  const float right = p + h;
  // The other racer is moved first. With p = -0.8, q = -0.85 and h = 0.15 it should go to -1.1 but
  // is held at -0.9, so the second test, on its new position, moves this racer to -0.6 to make up
  // the missing room.
  if (p > q && left < q + h)
    other->SetLateral(std::clamp(p - 2 * h, -kBound, kBound));
  else if (p <= q && right > q - h)
    other->SetLateral(std::clamp(p + 2 * h, -kBound, kBound));
  const float q2 = other->LateralPos();
  if (q2 < p && left < q2 + h)
    SetLateral(std::clamp(q2 + 2 * h, -kBound, kBound));
  else if (q2 >= p && right > q2 - h)
    SetLateral(std::clamp(q2 - 2 * h, -kBound, kBound));
  LateralVelocity = 0;
  other->LateralVelocity = 0;
  if (TravelDist < other->TravelDist)
    OnBoatCollision();
  else
    other->OnBoatCollision();
}

}  // namespace qw
