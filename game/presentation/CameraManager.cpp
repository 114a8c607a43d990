#include "presentation/CameraManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Time.h"
#include "physics/PhysicsWorld.h"
#include "players/Player.h"
#include "render/Camera.h"
#include "scene/Layers.h"
#include "scene/Node.h"
#include "scene/World.h"

namespace qw {

Camera* CameraManager::OwnCamera() const { return GetComponent<Camera>(); }

void CameraManager::TrackPlayer(Player* player, bool noTransition) {
  m_trackedPlayer = player;
  m_chase = m_shown = GetNode().Position();
  m_pull = 0.0f;
  if (player) UpdateTracking(noTransition);
}

float CameraManager::ClearDistance(const Vec3& pivot, const Vec3& wanted) const {
  const Vec3 way = wanted - pivot;
  const float length = Math::Magnitude(way);
  if (length < 1e-4f) return length;
  PhysicsWorld& physics = PhysicsWorld::Of(GetWorld());
  float clear = length;
  for (int layer : {Layers::Default, Layers::Prop}) {
    RaycastHit hit;
    if (physics.Raycast(pivot, way / length, length + WallMargin, layer, hit))
      clear = std::min(clear, hit.distance - WallMargin);
  }
  return std::max(clear, 0.0f);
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
  const float dt = GetTime().DeltaTime();
  const float most = std::max(TrackingMoveSpeed, 0.0f) * dt;
  if (node.Position() != m_shown) m_chase = node.Position();  // placed by something else meanwhile
  m_chase = noTransition ? target : Math::MoveTowards(m_chase, target, most);

  // Kept in front of the flume's walls and the ramps between the racer and the chase place: in at
  // once, back out gradually.
  const Vec3 pivot = racer.Position() + Vec3(0, PivotHeight, 0);
  const Vec3 way = m_chase - pivot;
  const float full = Math::Magnitude(way);
  const float needed = full - ClearDistance(pivot, m_chase);
  m_pull =
      noTransition ? needed : std::max(needed, Math::MoveTowards(m_pull, needed, std::max(ReturnSpeed, 0.0f) * dt));
  m_shown = full > 1e-4f && m_pull > 0.0f ? pivot + way * (std::max(full - m_pull, 0.0f) / full) : m_chase;
  node.SetPosition(m_shown);
  if (const Vec3 look = racer.Position() - node.Position(); Math::SqrMagnitude(look) >= 1e-12f)
    node.SetRotation(Math::LookRotation(look, Dir::Up));
}

}  // namespace qw
