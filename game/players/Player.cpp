/*
 * Places a racer on the flume each frame and switches between the actions that move it. Awake
 * makes the actions, Setup puts the racer at its start, and ChangeAction picks the one that runs;
 * with none, the racer is dead and no longer placed. FrameStep does the rest: SetTrackPosition
 * turns TravelDist and the lateral offset into a pose, UpdateRampPositioning corrects height and
 * pitch and may launch a jump, the action ticks, and the lean goes on last.
 */
#include "players/Player.h"

#include <algorithm>

#include "core/Time.h"
#include "flow/Game.h"
#include "flow/Main.h"
#include "level/Level.h"
#include "particles/ParticleEmitter.h"
#include "physics/Collider.h"
#include "players/Boat.h"
#include "players/DrivePlayerAction.h"
#include "players/FallPlayerAction.h"
#include "players/FlipJumpPlayerAction.h"
#include "players/LevelJumpPlayerAction.h"
#include "players/SinkPlayerAction.h"
#include "presentation/Extensions.h"
#include "scene/World.h"
#include "track/TrackDetails.h"

namespace qw {

// Offers the tuning values only; race state such as TravelDist, Velocity and TargetYaw is left
// out.
void Player::VisitFields(FieldVisitor& v) {
  v("YawMax", YawMax);
  v("YawThreshold", YawThreshold);
  v("YawSpeed", YawSpeed);
  v("JumpHeight", JumpHeight);
  v("JumpTime", JumpTime);
  v("JumpBounces", JumpBounces);
  v("DropHeight", DropHeight);
  v("DropSpeed", DropSpeed);
  v("LateralSpeedScale", LateralSpeedScale);
  v("ExtendedLateralSpeedScale", ExtendedLateralSpeedScale);
  v("LateralReturnSpeedScale", LateralReturnSpeedScale);
}

namespace {
// Indexes into m_actions, so the array's size of 6 has to change together with this list.
enum Slot { kDrive, kSink, kFall, kFlipJump, kLevelJump, kCheatJump };
}  // namespace

Player::Player() = default;
Player::~Player() = default;

// Until this has run the slots are empty, so ActionFor gives nullptr and ChangeAction leaves the
// racer dead.
void Player::Awake() {
  m_actions[kDrive] = std::make_unique<DrivePlayerAction>(*this);
  m_actions[kSink] = std::make_unique<SinkPlayerAction>(*this);
  m_actions[kFall] = std::make_unique<FallPlayerAction>(*this);
  m_actions[kFlipJump] = std::make_unique<FlipJumpPlayerAction>(*this);
  m_actions[kLevelJump] = std::make_unique<LevelJumpPlayerAction>(*this);
  m_actions[kCheatJump] = std::make_unique<CheatJumpPlayerAction>(*this);
}

qw::Level* Player::Level() const { return m_game ? m_game->Level() : nullptr; }

void Player::Setup(qw::Game& game, const Node* boatTemplate, const RGBA& color, float startDist, float startLateral) {
  Node& node = GetNode();
  node.SetActive(true);
  m_game = &game;
  m_bubbles = Extensions::FindIncludingInactive(&node, "Bubbles");
  if (Node* bubbles = m_bubbles.Get()) bubbles->SetActive(false);
  m_character = Extensions::FindIncludingInactive(&node, "Character");
  m_positionText = Extensions::FindIncludingInactive(&node, "Position");
  // Needs m_character from above: KeptBoat hangs its copies below that node.
  SetBoat(boatTemplate, color);
  TravelDist = startDist;
  m_targetLateral = 0;
  m_lateralPos = startLateral;
  SpeedScale = 1;
  Velocity = 0;
  LateralVelocity = 0;
  // Set up again while on a ramp (the next level continued with the boat still on the level-jump
  // ramp), the racer starts on the water: leaving the old ramp is no take-off.
  m_activeRamp = nullptr;
  m_frontRamp = nullptr;
  m_rearRamp = nullptr;
  m_rampAngle = 0;
  m_lastFrontOffset = Vec3(0, 0, 0);
}

// Templates are told apart by address. An entry whose copy has been destroyed is passed over, and
// a new copy is made and added.
Node* Player::KeptBoat(const Node& boatTemplate) {
  for (const KeptBoatCopy& kept : m_boats)
    if (kept.source == &boatTemplate && kept.node) return kept.node.Get();
  Node* character = m_character.Get();
  if (!character) return nullptr;
  if (m_boats.empty()) {
    // Whatever the racer's template left below "Character" gives way to the boats.
    while (character->ChildCount() > 0) {
      Node& old = *character->Child(0);
      // Detaching is what lowers the child count, so the loop ends whenever Destroy takes effect.
      old.SetParent(nullptr, false);
      old.Destroy();
    }
  }
  Node& copy = GetWorld().Instantiate(boatTemplate, nullptr);
  // Set up once now, which makes what setting it up again makes no more (its own materials).
  if (qw::Boat* boat = copy.GetComponent<qw::Boat>()) boat->Setup(m_color, RGBA(1, 1, 1, 1));
  copy.SetActive(false);
  copy.SetParent(character, false);
  copy.SetLocalPosition(Vec3(0, 0, 0));
  copy.SetName(boatTemplate.Name());
  m_boats.push_back({&boatTemplate, &copy});
  return &copy;
}

void Player::PrepareBoat(const Node* boatTemplate) {
  if (boatTemplate) KeptBoat(*boatTemplate);
}

void Player::SetBoat(const Node* boatTemplate, const RGBA& color) {
  // Stored first, because KeptBoat sets up a new copy with m_color.
  m_color = color;
  Node* copy = boatTemplate ? KeptBoat(*boatTemplate) : nullptr;
  if (!copy) return;
  for (const KeptBoatCopy& kept : m_boats)
    if (Node* other = kept.node.Get(); other && other != copy) other->SetActive(false);
  copy->SetLocalPosition(Vec3(0, 0, 0));
  // Flips and sinking turn the boat node itself, so a copy used before may still be tilted.
  copy->SetLocalRotation(boatTemplate->LocalRotation());
  qw::Boat* boat = copy->GetComponent<qw::Boat>();
  copy->SetActive(true);
  m_boat = boat;
  if (boat) boat->Setup(color, RGBA(1, 1, 1, 1));
}

PlayerAction* Player::ActionFor(PlayerActionType type) const {
  switch (type) {
    case PlayerActionType::Enter:
    case PlayerActionType::Drive:
    case PlayerActionType::Upgrade:  // the upgrade happens without leaving the water
      return m_actions[kDrive].get();
    case PlayerActionType::FlipJump: return m_actions[kFlipJump].get();
    case PlayerActionType::Sink: return m_actions[kSink].get();
    case PlayerActionType::LevelJump: return m_actions[kLevelJump].get();
    case PlayerActionType::CheatJump: return m_actions[kCheatJump].get();
    case PlayerActionType::Fall: return m_actions[kFall].get();
    default: return nullptr;
  }
}

// Ends the old action, then begins the next. m_action is null while Begin runs, so IsJumping and
// IsFalling are false there. Asking for the running kind restarts it, as Destroy and Begin run on
// the same object. The objects stay owned by m_actions, which lets an action end itself from its
// own Tick.
void Player::ChangeAction(PlayerActionType type, const PlayerActionInitialiser* initialiser) {
  bool wasJump = false;
  if (PlayerAction* old = m_action) {
    wasJump = dynamic_cast<JumpPlayerAction*>(old) != nullptr;
    old->Destroy();
    m_action = nullptr;
  }
  PlayerAction* next = ActionFor(type);
  if (next) next->Begin(initialiser);
  m_action = next;
  // Entering the water and the upgrade both drive: the racer reports what it does.
  const bool drives = type == PlayerActionType::Enter || type == PlayerActionType::Upgrade;
  m_actionType = !next ? PlayerActionType::None : drives ? PlayerActionType::Drive : type;
  if (wasJump)
    ShowTrail(true);
  else if (dynamic_cast<JumpPlayerAction*>(next))
    ShowTrail(false);
}

float Player::JumpProgress() const {
  const auto* jump = dynamic_cast<const JumpPlayerAction*>(m_action);
  return jump ? jump->JumpProgress() : 0.0f;
}

// These ask the running action's class, not m_actionType; a cast of null gives null, so a dead
// racer is neither jumping nor falling.
bool Player::IsJumping() const { return dynamic_cast<const JumpPlayerAction*>(m_action) != nullptr; }
bool Player::IsFalling() const { return dynamic_cast<const FallPlayerAction*>(m_action) != nullptr; }

Quat Player::BoatRotation() const {
  const qw::Boat* boat = m_boat.Get();
  return boat ? boat->GetNode().LocalRotation() : kIdentity;
}

void Player::SetBoatRotation(const Quat& rotation) {
  if (qw::Boat* boat = m_boat.Get()) boat->GetNode().SetLocalRotation(rotation);
}

// The extent is half a size, hence the doubling: 0.5 on a track 8 wide gives 0.125. Without a
// collider, a level or a positive track width the result is 0, which also guards the division.
float Player::LateralWidth() const {
  const Collider* collider = GetNode().GetComponentInChildren<Collider>(true);
  const qw::Level* level = Level();
  const float width = level ? level->TrackWidth() : 0.0f;
  if (!collider || width <= 0) return 0;
  return 2.0f * collider->WorldBounds().extents.z / width;
}

bool Player::ShowPosition() const {
  return !dynamic_cast<const SinkPlayerAction*>(m_action) && !dynamic_cast<const LevelJumpPlayerAction*>(m_action);
}

// Speed above the boat's top speed still reads 1: 15 against a MaxSpeed of 10 is clamped from 1.5.
float Player::SpeedNormal() const {
  const qw::Boat* boat = m_boat.Get();
  if (!boat || boat->MaxSpeed <= 0) return 0;
  return std::clamp(Velocity / boat->MaxSpeed, 0.0f, 1.0f);
}

RGBA Player::PrimaryColor() const {
  const qw::Boat* boat = m_boat.Get();
  return boat ? boat->Color1 : m_color;
}

Vec3 Player::PositionTextPos() const {
  const Node* anchor = m_positionText.Get();
  return anchor ? anchor->Position() : GetNode().Position();
}

void Player::ShowCrown(bool show) {
  if (qw::Boat* boat = m_boat.Get()) boat->ShowCrown(show);
}

void Player::ShowTrail(bool show) {
  if (qw::Boat* boat = m_boat.Get()) boat->ShowTrail(show);
}

void Player::ShowBubbles(bool show) {
  Node* bubbles = m_bubbles.Get();
  if (!bubbles) return;
  // The node is switched on even when hiding; only the emission flag follows show.
  bubbles->SetActive(true);
  if (auto* emitter = bubbles->GetComponent<ParticleEmitter>()) emitter->EmissionEnabled = show;
}

void Player::ShowSmokePuff(float scale, bool showStars) {
  if (m_game) m_game->ShowSmokePuff(GetNode().Position(), scale, showStars);
}

void Player::OnFlipped(int flipCount) {
  if (!m_game) return;
  const qw::Main* main = m_game->Main();
  // The hint is asked for on each flip until the player data reports it shown; the bonus does not
  // depend on it.
  if (main && !main->PlayerData().ShownHoldFlip()) m_game->ShowHoldFlip();
  m_game->ApplyFlipBonus(GetNode().Position(), flipCount);
}

void Player::OnDeath(bool fell) {
  ShowBubbles(false);
  // Comes before the game is told, so IsDead is already true inside OnPlayerDeath.
  ChangeAction(PlayerActionType::None);
  if (fell) {
    ShowSmokePuff(1, false);
    if (qw::Boat* boat = m_boat.Get()) boat->Explode();
  }
  if (m_game) m_game->OnPlayerDeath(*this);
}

void Player::SetTrackPosition() {
  const qw::Level* level = Level();
  if (!level) return;
  Node& node = GetNode();
  m_trackPos = level->GetTrackPosWithDirAndUp(TravelDist, m_trackDir, m_up);
  Vec3 pos = m_trackPos;
  // On a ramp the height belongs to UpdateRampPositioning; taking the centreline's would undo it.
  if (IsOnRamp()) pos.y = node.Position().y;
  node.SetPosition(pos);
  const Vec3 e = Math::EulerAngles(Math::LookRotation(m_trackDir, Dir::Up));
  // A jump keeps its own pitch, which the slope of the track would otherwise overwrite.
  const float pitch = IsJumping() ? Math::EulerAngles(node.LocalRotation()).x : e.x;
  // Yaw and roll come afresh from the track, which removes the roll FrameStep added last frame.
  // Without this the lean would add up.
  node.SetLocalRotation(Math::Euler(pitch, e.y, e.z));
  const TrackDetails* layout = level->TrackData();
  const float halfWater = layout ? layout->WaterWidth * 0.5f : 0.0f;
  // The lateral position is a fraction of half the water width: 0.5 on water 6 wide moves the
  // racer 1.5 units. With the track along +z and up along +y the cross product is -x, so positive
  // values go towards +x.
  pos = node.Position() - Math::Cross(m_trackDir, m_up) * (m_lateralPos * halfWater);
  if (!IsJumping() && !IsOnRamp()) pos += m_up * m_height;
  node.SetPosition(pos);
}

void Player::FrameStep() {
  Node& node = GetNode();
  const float dt = GetTime().DeltaTime();
  // Recovers by 1 per second, so a scale halved to 0.5 is back at 1 after half a second.
  SpeedScale = Math::MoveTowards(SpeedScale, 1.0f, dt);
  const Vec3 p0 = node.Position();
  const float y0 = Math::EulerAngles(node.LocalRotation()).y;
  // A fall skips the track placement, which would put the racer back on the flume every frame.
  if (IsFalling()) {
    m_action->Tick();
  } else if (m_action) {
    SetTrackPosition();
    UpdateRampPositioning();
    // Read again because the ramp step may have replaced the action; a jump launched there gets
    // its first tick in this same frame.
    if (m_action) m_action->Tick();
  }
  // Lean into turns. The yaw change is taken over a frame of 1/30 s, the frame the turning numbers
  // were tuned at, so bends push and tilt a boat alike at any frame rate (at 60 frames a second a
  // bend of radius 15 turns a boat half a degree a frame, under the threshold).
  const float raw = Math::DeltaAngle(Math::EulerAngles(node.LocalRotation()).y, y0);
  // A turn of 0.8 degrees in a 1/60 s frame becomes 1.6, over the default threshold of 1. A zero
  // dt gives no turn instead of a division by zero.
  const float d = dt > 0 ? raw * (kYawReferenceFrame / dt) : 0.0f;
  RotationDeltaY = d;
  float lean = Math::Sign(d);
  if (std::abs(d) < YawThreshold) {
    RotationDeltaY = 0;
    lean = 0;
  }
  // The lean eases in: at the default YawSpeed of 2 it goes from 0 to full in half a second, and
  // full lean rolls the boat by YawMax degrees.
  TargetYaw = Math::MoveTowards(TargetYaw, lean, YawSpeed * dt);
  node.SetLocalRotation(node.LocalRotation() * Math::AngleAxis(TargetYaw * YawMax, Dir::Forward));
  // The distance moved in this frame step, not divided by dt.
  m_worldVelocity = node.Position() - p0;
}

void Player::Update() { FrameStep(); }

}  // namespace qw
