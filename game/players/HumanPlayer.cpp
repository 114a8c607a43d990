/*
 * Step, run by Update and once by Setup, does the shared frame step and then checks the finish
 * line. UpdateMovement turns the held screen into Velocity and TravelDist, UpdateLateralPos turns
 * speed and bend into the sideways offset m_lateralAbs, and SetTrackPosition places the node from
 * both, leaving the lateral normal that a fall uses as its push direction. OnContact passes
 * pickups to the game and sinks the boat on enemies. SpeedScale ties these together: a collision
 * halves it, and it recovers in UpdateMovement unless a boost holds it.
 */
#include "players/HumanPlayer.h"

#include <algorithm>

#include "audio/AudioSource.h"
#include "core/Log.h"
#include "core/Time.h"
#include "flow/Game.h"
#include "flow/GameSettings.h"
#include "flow/Main.h"
#include "input/Input.h"
#include "level/Enemy.h"
#include "level/Level.h"
#include "level/Pickup.h"
#include "level/Prop.h"
#include "physics/Contact.h"
#include "players/Boat.h"
#include "players/DrivePlayerAction.h"
#include "players/SinkPlayerAction.h"
#include "presentation/Extensions.h"
#include "scene/Layers.h"
#include "scene/World.h"

namespace qw {

// Applies only while driving. UpdateMovement restores the factor at 1 per second, so without a
// boost the slowdown is gone after half a second.
void HumanPlayer::OnBoatCollision() {
  if (dynamic_cast<DrivePlayerAction*>(m_action)) SpeedScale = 0.5f;
}

void HumanPlayer::OnLevelJumpComplete() { ChangeAction(PlayerActionType::None); }

// A new boost replaces the time left of an earlier one; the two are not added.
void HumanPlayer::Boost(BoostType type, float scale) {
  switch (type) {
    case BoostType::Ramp:
      m_boostTime = 1;
      m_boostScale = scale;
      break;
    case BoostType::Upgrade: {
      const PlayerDetails& details = GameSettings::Instance(GetWorld()).Player;
      m_boostTime = details.BoostTime;
      m_boostScale = details.BoostSpeedScale * scale;
      break;
    }
    default: Log::Error("Boost did not handle type ", EnumName(type)); break;
  }
}

bool HumanPlayer::Upgraded() const {
  const qw::Boat* boat = Boat();
  return boat && boat->Enlarged();
}

void HumanPlayer::SetUpgraded(bool upgraded) {
  qw::Boat* boat = Boat();
  // Returning early when nothing changes keeps the upgrade sound from playing again.
  if (!boat || boat->Enlarged() == upgraded) return;
  boat->SetEnlarged(upgraded);
  if (upgraded && m_game) m_game->PlaySound(SoundFXType::Upgrade);
}

// SetUpgraded acts on whatever boat is current, so the boat has to be exchanged first.
void HumanPlayer::UpgradeBoat(const Node* boatTemplate) {
  SetBoat(boatTemplate, RGBA(1, 0, 0, 1));
  SetUpgraded(true);
  ShowSmokePuff(2, true);
}

bool HumanPlayer::ShowPosition() const { return Player::ShowPosition() && !(m_game && m_game->IsShowingBonusEffect()); }

void HumanPlayer::Setup(qw::Game& game, const Node* boatTemplate, const RGBA& color, float startDist,
                        float startLateral) {
  Player::Setup(game, boatTemplate, color, startDist, startLateral);
  m_audioSource = GetComponent<AudioSource>();
  if (m_audioSource) {
    // The motor loop starts silent and UpdateMovement fades it in. The IsPlaying check keeps a
    // repeated set-up from restarting a loop that is already running.
    m_audioSource->SetVolume(0);
    const qw::Main* main = game.Main();
    if (main && main->PlayerData().SoundOn() && !m_audioSource->IsPlaying()) {
      m_audioSource->SetLoop(true);
      m_audioSource->Play();
    }
  }
  m_lateralAbs = 0;
  m_lateralPos = 0;
  m_boostTime = 0;
  m_offTrackTimer = 0;
  // With a level present the racer begins at the start line, whatever startDist was passed; the
  // lateral offset is likewise reset to the middle.
  if (const qw::Level* level = Level()) TravelDist = level->StartLineDist();
  if (qw::Boat* boat = Boat()) boat->GetNode().SetLayer(Layers::Player);
  SetUpgraded(false);
  const EnterPlayerActionInitialiser enter(DropSpeed, DropHeight);
  ChangeAction(PlayerActionType::Enter, &enter);
  Step();
}

void HumanPlayer::Step() {
  FrameStep();
  // Once the game is in LevelComplete the finish is not reported again, although the racer stays
  // beyond the line.
  if (!m_game || m_game->Mode() == GameMode::LevelComplete) return;
  if (const qw::Level* level = Level(); level && TravelDist > level->FinishLineDist()) m_game->OnLevelComplete();
}

void HumanPlayer::Update() { Step(); }

void HumanPlayer::UpdateMovement(bool allowInput, bool decellerate) {
  if (!m_game || m_game->Mode() == GameMode::LevelStart) return;
  const float dt = GetTime().DeltaTime();
  // While a boost runs, SpeedScale stays where it is, so a boat that was just slowed also stays
  // slow until the boost ends.
  if (m_boostTime > 0)
    m_boostTime = std::max(0.0f, m_boostTime - dt);
  else
    SpeedScale = Math::MoveTowards(SpeedScale, 1.0f, dt);
  const qw::Boat* boat = Boat();
  const float maxSpeed = boat ? boat->MaxSpeed : 0.0f;
  // In Demo mode the screen is ignored here, so a touch does not drive the boat behind the demo.
  const bool held = allowInput && m_game->Mode() != GameMode::Demo && Input::Of(GetWorld()).IsScreenHeld();
  if (held) {
    Velocity = std::min(maxSpeed, Velocity + (boat ? boat->Acceleration : 0.0f) * dt);
    const qw::Main* main = m_game->Main();
    if (m_audioSource && main && main->PlayerData().SoundOn())
      m_audioSource->SetVolume(Math::MoveTowards(m_audioSource->Volume, 4.0f, 2 * dt));
  } else {
    if (m_audioSource) m_audioSource->SetVolume(Math::MoveTowards(m_audioSource->Volume, 0.0f, 2 * dt));
    // Callers pass decellerate as false to let the boat coast, as in a jump or after the finish.
    // Otherwise a boat at 8 with a deceleration of 4 stops in two seconds.
    if (decellerate) Velocity = std::max(0.0f, Velocity - (boat ? boat->Decceleration : 0.0f) * dt);
  }
  TravelDist += Velocity * SpeedScale * dt;
}

void HumanPlayer::UpdateLateralPos() {
  const qw::Level* level = Level();
  if (!level) return;
  const float dt = GetTime().DeltaTime();
  bool isExtended = false;
  // The usable band ends 10 % inside the track's limits.
  const Vec2 band = level->GetTrackLateralLimits(TravelDist, isExtended) * 0.9f;
  const float s = isExtended ? ExtendedLateralSpeedScale : LateralSpeedScale;
  // The bend pushes the boat outwards and the next line draws it back to the middle without
  // overshooting. Both scale with Velocity, so a boat at rest does not slide sideways.
  m_lateralAbs += Velocity * RotationDeltaY * dt * s;
  m_lateralAbs = Math::MoveTowards(m_lateralAbs, 0.0f, Velocity * LateralReturnSpeedScale * dt);
  // From the third level on, a boat at top speed beyond the band on a plain stretch for OffTrackTime
  // leaves the flume.
  const bool off =
      level->Index() >= 2 && !isExtended && SpeedNormal() >= 1 && (m_lateralAbs < band.x || m_lateralAbs > band.y);
  // The first frame outside only arms the timer and later ones count it down, so a single frame
  // back inside starts the 0.33 seconds over.
  if (!off) {
    m_offTrackTimer = 0;
  } else if (m_offTrackTimer <= 0) {
    m_offTrackTimer = OffTrackTime;
  } else {
    m_offTrackTimer -= dt;
    if (m_offTrackTimer <= 0) {
      const FallPlayerActionInitialiser fall(m_lateralNormal, level->GroundHeight());
      ChangeAction(PlayerActionType::Fall, &fall);
    }
  }
  // The clamp has to follow the test above: a value already clamped could not lie outside the
  // band, and the boat would never fall. It also means the bend must outweigh the pull to the
  // middle anew in each frame to keep the timer running.
  m_lateralAbs = std::clamp(m_lateralAbs, band.x, band.y);
}

void HumanPlayer::SetTrackPosition() {
  const qw::Level* level = Level();
  if (!level) return;
  Node& node = GetNode();
  m_trackPos = level->GetTrackPosWithDirAndUp(TravelDist, m_trackDir, m_up);
  // On a ramp the node keeps its own height, and otherwise it is put on the track, raised by
  // m_height unless it is jumping.
  if (IsOnRamp())
    node.SetPosition(Vec3(m_trackPos.x, node.Position().y, m_trackPos.z));
  else if (!IsJumping())
    node.SetPosition(m_trackPos + m_up * m_height);
  else
    node.SetPosition(m_trackPos);
  const Vec3 e = Math::EulerAngles(Math::LookRotation(m_trackDir, Dir::Up));
  // In a jump or on a ramp the pitch is left alone, because following the track here would undo
  // the gradual levelling that the flip jump does.
  const float pitch = IsJumping() || IsOnRamp() ? Math::EulerAngles(node.LocalRotation()).x : e.x;
  node.SetLocalRotation(Math::Euler(pitch, e.y, e.z));
  // For a track running along +z with up at +y this gives +x. The offset is added last, so it
  // applies to all three placements above.
  m_lateralNormal = -Math::Cross(m_trackDir, m_up);
  node.SetPosition(node.Position() + m_lateralNormal * m_lateralAbs);
}

void HumanPlayer::OnContact(const Contact& contact) {
  Node* other = contact.otherNode;
  // Either node may already have been switched off when the contact is handled, and such a contact
  // is dropped.
  if (!other || !GetNode().ActiveInHierarchy() || !other->ActiveInHierarchy() || !m_game) return;
  if (other->Layer() == Layers::Pickup) {
    if (Pickup* pickup = Extensions::GetComponentInParents<Pickup>(other)) m_game->OnPickupCollision(*pickup);
  } else if (other->Layer() == Layers::Enemy) {
    // A boat already going under, or wrecked, is not sunk again: that would end the run twice.
    if (Extensions::GetComponentInParents<Enemy>(other) && !IsDead() && !dynamic_cast<SinkPlayerAction*>(m_action)) {
      const SinkPlayerActionInitialiser sink(2);
      ChangeAction(PlayerActionType::Sink, &sink);
    }
  } else if (other->Layer() == Layers::Prop) {
    if (const Prop* prop = other->GetComponent<Prop>()) {
      const int type = static_cast<int>(prop->Type());
      // Props need no action here; the check only reports types outside the range JumpRamp to
      // StaticJumpRamp. It relies on the order of PropType, so a new value placed between them is
      // accepted silently.
      if (type < static_cast<int>(PropType::JumpRamp) || type > static_cast<int>(PropType::StaticJumpRamp))
        Log::Error("OnPropCollision did not handle type ", EnumName(prop->Type()));
    }
  }
}

}  // namespace qw
