#include "presentation/CameraManager.h"

#include <cmath>
#include <numbers>

#include "core/Time.h"
#include "players/Player.h"
#include "render/Camera.h"
#include "scene/Node.h"

namespace qw {

Camera* CameraManager::OwnCamera() const { return GetComponent<Camera>(); }

void CameraManager::TrackPlayer(Player* player, bool noTransition) {
  m_trackedPlayer = player;
  if (player) UpdateTracking(noTransition);
}

void CameraManager::LookAt(const Vec3& pos, float rotateSpeed) {
  LookPosition = pos;
  RotateSpeed = rotateSpeed;
}

void CameraManager::StopLooking() {
  RotateSpeed = 1;
  LookPosition = Vec3(0, 0, 0);
}

void CameraManager::LateUpdate() { UpdateTracking(false); }

void CameraManager::UpdateTracking(bool noTransition) {
  Node& node = GetNode();
  const float dt = GetTime().DeltaTime();
  Vec3 target = node.Position();
  Player* player = m_trackedPlayer.Get();
  if (player) {
    if (Camera* camera = OwnCamera())
      camera->FieldOfView =
          Math::Lerp(FOVRange.x, FOVRange.y, std::sin(std::numbers::pi_v<float> * player->JumpProgress()));
    const Node& racer = player->GetNode();
    const Vec3 up = racer.Up();
    Vec3 forward = racer.Forward();
    forward.y = 0;
    forward = Math::Normalized(forward);
    const Vec3 offset = Math::Normalized(-Math::Cross(forward, up) - forward + Vec3(0, 1, 0));
    target = racer.Position() + offset * TrackingDist;
  }
  node.SetPosition(noTransition ? target : Math::MoveTowards(node.Position(), target, TrackingMoveSpeed * dt));
  if (player) {
    const Vec3 look = player->GetNode().Position() - node.Position();
    if (Math::Magnitude(look) > 1e-6f) node.SetRotation(Math::LookRotation(look, Dir::Up));
    return;
  }
  if (Math::Approximately(LookPosition, Vec3(0, 0, 0))) return;
  const Vec3 look = LookPosition - node.Position();
  if (Math::Magnitude(look) <= 1e-6f) return;
  const Quat want = Math::LookRotation(look, Dir::Up);
  node.SetLocalRotation(Math::RotateTowards(node.LocalRotation(), want, RotateSpeed * 360.0f * dt));
}

}  // namespace qw
