#include "players/Player.h"

#include <algorithm>

#include "core/Time.h"
#include "flow/Game.h"
#include "flow/Main.h"
#include "level/Level.h"
#include "players/Boat.h"
#include "presentation/Extensions.h"
#include "scene/World.h"
#include "track/TrackDetails.h"

namespace qw {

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

qw::Level* Player::Level() const { return m_game ? m_game->Level() : nullptr; }

void Player::Setup(qw::Game& game, const Node* boatTemplate, const RGBA& color, float startDist, float startLateral) {
  Node& node = GetNode();
  node.SetActive(true);
  m_game = &game;
  m_bubbles = Extensions::FindIncludingInactive(&node, "Bubbles");
  if (Node* bubbles = m_bubbles.Get()) bubbles->SetActive(false);
  m_character = Extensions::FindIncludingInactive(&node, "Character");
  m_positionText = Extensions::FindIncludingInactive(&node, "Position");
  SetBoat(boatTemplate, color);
  TravelDist = startDist;
  m_targetLateral = 0;
  m_lateralPos = startLateral;
  SpeedScale = 1;
  Velocity = 0;
  LateralVelocity = 0;
}

void Player::SetBoat(const Node* boatTemplate, const RGBA& color) {
  m_color = color;
  Node* character = m_character.Get();
  if (!boatTemplate || !character) return;
  Node& copy = GetWorld().Instantiate(*boatTemplate, nullptr);
  qw::Boat* boat = copy.GetComponent<qw::Boat>();
  copy.SetActive(true);
  while (character->ChildCount() > 0) {
    Node& old = *character->Child(0);
    old.SetParent(nullptr, false);
    old.Destroy();
  }
  copy.SetParent(character, false);
  copy.SetLocalPosition(Vec3(0, 0, 0));
  copy.SetName(boatTemplate->Name());
  m_boat = boat;
  if (boat) boat->Setup(color, RGBA(1, 1, 1, 1));
}

void Player::ChangeAction(PlayerActionType type) {
  const bool drives = type == PlayerActionType::Enter || type == PlayerActionType::Drive;
  m_action = drives ? PlayerActionType::Drive : PlayerActionType::None;
  if (drives) m_height = 0;
}

bool Player::ShowPosition() const {
  return m_action != PlayerActionType::Sink && m_action != PlayerActionType::LevelJump;
}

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

void Player::ShowSmokePuff(float scale, bool showStars) {
  if (m_game) m_game->ShowSmokePuff(GetNode().Position(), scale, showStars);
}

void Player::OnFlipped(int flipCount) {
  if (!m_game) return;
  const qw::Main* main = m_game->Main();
  if (main && !main->PlayerData().ShownHoldFlip()) m_game->ShowHoldFlip();
  m_game->ApplyFlipBonus(GetNode().Position(), flipCount);
}

void Player::OnDeath(bool fell) {
  if (Node* bubbles = m_bubbles.Get()) bubbles->SetActive(false);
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
  if (IsOnRamp()) pos.y = node.Position().y;
  node.SetPosition(pos);
  const Vec3 e = Math::EulerAngles(Math::LookRotation(m_trackDir, Dir::Up));
  const float pitch = IsJumping() ? Math::EulerAngles(node.LocalRotation()).x : e.x;
  node.SetLocalRotation(Math::Euler(pitch, e.y, e.z));
  const TrackDetails* layout = level->TrackData();
  const float halfWater = layout ? layout->WaterWidth * 0.5f : 0.0f;
  pos = node.Position() - Math::Cross(m_trackDir, m_up) * (m_lateralPos * halfWater);
  if (!IsJumping() && !IsOnRamp()) pos += m_up * m_height;
  node.SetPosition(pos);
}

void Player::FrameStep() {
  Node& node = GetNode();
  const float dt = GetTime().DeltaTime();
  SpeedScale = Math::MoveTowards(SpeedScale, 1.0f, dt);
  const Vec3 p0 = node.Position();
  const float y0 = Math::EulerAngles(node.LocalRotation()).y;
  if (!IsDead()) {
    SetTrackPosition();
    // Driving: the only action for now.
    if (m_action == PlayerActionType::Drive) {
      UpdateMovement(true, !m_game || m_game->Mode() != GameMode::LevelComplete);
      UpdateLateralPos();
    }
  }
  // Lean into turns.
  const float d = Math::DeltaAngle(Math::EulerAngles(node.LocalRotation()).y, y0);
  RotationDeltaY = d;
  float lean = Math::Sign(d);
  if (std::abs(d) < YawThreshold) {
    RotationDeltaY = 0;
    lean = 0;
  }
  TargetYaw = Math::MoveTowards(TargetYaw, lean, YawSpeed * dt);
  node.SetLocalRotation(node.LocalRotation() * Math::AngleAxis(TargetYaw * YawMax, Dir::Forward));
  m_worldVelocity = node.Position() - p0;
}

void Player::Update() { FrameStep(); }

}  // namespace qw
