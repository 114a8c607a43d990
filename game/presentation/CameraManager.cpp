#include "presentation/CameraManager.h"

#include <algorithm>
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
  Player* player = m_trackedPlayer.Get();
  if (!player) {
    // Standing still: only turning towards the look position, if there is one.
    const Vec3 look = LookPosition - node.Position();
    // No direction to a point the camera stands on: it keeps its turn.
    if (Math::Approximately(LookPosition, Vec3(0, 0, 0)) || Math::SqrMagnitude(look) < 1e-12f) return;
    const Quat want = Math::LookRotation(look, Dir::Up);
    // A negative speed would turn the camera away for ever.
    const float most = std::max(RotateSpeed, 0.0f) * 360.0f * GetTime().DeltaTime();
    node.SetLocalRotation(Math::RotateTowards(node.LocalRotation(), want, most));
    return;
  }
  if (Camera* camera = OwnCamera())
    camera->FieldOfView =
        Math::Lerp(FOVRange.x, FOVRange.y, std::sin(std::numbers::pi_v<float> * player->JumpProgress()));
  // Behind the racer, to the right of its travel and above it; the racer's pitch is left out, so a
  // drop does not swing the camera over or under it.
  const Node& racer = player->GetNode();
  Vec3 forward = racer.Forward();
  forward.y = 0;
  forward = Math::Normalized(forward);
  const Vec3 offset = Math::Normalized(-Math::Cross(forward, racer.Up()) - forward + Vec3(0, 1, 0));
  const Vec3 target = racer.Position() + offset * TrackingDist;
  const float most = std::max(TrackingMoveSpeed, 0.0f) * GetTime().DeltaTime();
  node.SetPosition(noTransition ? target : Math::MoveTowards(node.Position(), target, most));
  if (const Vec3 look = racer.Position() - node.Position(); Math::SqrMagnitude(look) >= 1e-12f)
    node.SetRotation(Math::LookRotation(look, Dir::Up));
}

}  // namespace qw
