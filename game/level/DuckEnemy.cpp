/*
 * Runs one duck from hidden wait to weaving swim. Setup copies the parameters, scales model and
 * collider and puts the duck at its start. Update counts the delay down first, then places the
 * duck and only afterwards advances distance and life time. Place works purely from those two
 * values and the height offset, so they must be set before it is called.
 */
#include "level/DuckEnemy.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/Time.h"
#include "physics/Collider.h"
#include "physics/PrimitiveColliders.h"
#include "presentation/Extensions.h"
#include "scene/Node.h"
#include "track/Track.h"

namespace qw {

float DuckEnemy::BobOffset(float lifeTime) { return std::sin(2.0f * Math::kPi * lifeTime) * 0.01f + 0.1f; }

void DuckEnemy::Awake() {
  Node& node = GetNode();
  for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
    auto* collider = dynamic_cast<Collider*>(node.ComponentAt(i));
    if (!collider) continue;
    m_collider = collider;
    m_colliderCenter = collider->Center;
    if (auto* box = dynamic_cast<BoxCollider*>(collider)) m_colliderSize = box->Size;
    if (auto* sphere = dynamic_cast<SphereCollider*>(collider)) m_colliderSize = Vec3(sphere->Radius, 0.0f, 0.0f);
    if (auto* capsule = dynamic_cast<CapsuleCollider*>(collider))
      m_colliderSize = Vec3(capsule->Radius, capsule->Height, 0.0f);
    break;
  }
}

void DuckEnemy::Setup(EnemyType type, Enemies* container, const EnemyInitialiser& initialiser) {
  Enemy::Setup(type, container, initialiser);
  if (const auto* duck = dynamic_cast<const DuckEnemyInitialiser*>(&initialiser)) {
    m_duck = *duck;
  } else {
    Log::Error(GetNode().Path(), ": a duck set up without duck parameters waits at the start of its track");
    m_duck = DuckEnemyInitialiser(initialiser.Track.Get(), 0, 0, 0, 0, 0);
  }
  if (!m_duck.Track) Log::Error(GetNode().Path(), ": a duck set up without a track stays where it is");
  m_model = Extensions::FindIncludingInactive(&GetNode(), "Model");
  m_lifeTime = 0;
  m_travelDist = m_duck.DistStart;
  // With ActiveDelay 0.5 the duck at index 2 waits 1 second, while the leader gets 0 and is shown
  // at once.
  m_activeDelay = m_duck.ActiveDelay * static_cast<float>(m_duck.GroupIndex);
  const float scale = m_duck.GroupIndex <= 0 ? kLeaderScale : kDucklingScale;
  if (Node* model = m_model.Get()) model->SetLocalScale(Vec3(scale));
  ScaleCollider(scale);
  m_heightOffset = BobOffset(0.0f);
  // Where it will appear, facing the way it will swim, so nothing of it is left where its pool last
  // held it and its first stroke (which covers no ground) has a facing to keep.
  Place(GetNode().Position());
  // Place has just turned the duck along the jump from its old spot, so the facing is set again
  // from the track, reversed for a negative speed.
  if (const qw::Track* track = m_duck.Track.Get()) {
    Vec3 dir;
    track->GetPosWithDir(m_travelDist, dir);
    GetNode().SetLocalRotation(Math::LookRotation(m_duck.ForwardSpeed < 0 ? -dir : dir));
  }
  Show(m_activeDelay <= 0);
}

void DuckEnemy::Update() {
  const float dt = GetTime().DeltaTime();
  if (m_activeDelay > 0) {
    // Waiting: neither swimming nor ageing.
    m_activeDelay = std::max(0.0f, m_activeDelay - dt);
    // The frame that ends the wait only shows the duck; swimming starts on the next one, and time
    // left over is dropped.
    if (m_activeDelay <= 0) Show(true);
    return;
  }
  const Vec3 from = GetNode().Position();
  m_heightOffset = BobOffset(m_lifeTime);
  Place(from);
  m_lifeTime += dt;
  m_travelDist += m_duck.ForwardSpeed * dt;
}

float DuckEnemy::LateralAt(float dist, float lifeTime) const {
  const qw::Track* track = m_duck.Track.Get();
  if (!track) return 0.0f;
  const Vec2 limits = track->GetLateralLimits(dist);
  // With LateralTime 4 and limits -2 and 2, the offset is 0 at the start, 1.8 after 1 second and
  // -1.8 after 3. The test also avoids dividing by zero.
  const float weave = m_duck.LateralTime > 0 ? std::sin(2.0f * Math::kPi * lifeTime / m_duck.LateralTime) : 0.0f;
  return Math::Lerp(0.9f * limits.x, 0.9f * limits.y, (weave + 1.0f) * 0.5f);
}

void DuckEnemy::Place(const Vec3& from) {
  const qw::Track* track = m_duck.Track.Get();
  if (!track) return;
  Vec3 dir;
  Vec3 up;
  const Vec3 pos = track->GetPosWithDirAndUp(m_travelDist, dir, up);
  // For dir (0, 0, 1) and up (0, 1, 0) the cross product is (-1, 0, 0), so subtracting it sends a
  // positive offset towards +x.
  const Vec3 to = pos + Vec3(0.0f, m_heightOffset, 0.0f) - Math::Cross(dir, up) * GetLateralAbs(m_travelDist);
  GetNode().SetPosition(to);
  // Facing the way it moved; a frame without motion (no time passed) keeps the last facing.
  const Vec3 moved = to - from;
  const float length = std::sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z);
  if (length > 1e-6f) GetNode().SetLocalRotation(Math::LookRotation(moved / length));
}

// Switches every collider on the node, whereas ScaleCollider resizes only the one kept at Awake.
void DuckEnemy::Show(bool shown) {
  if (Node* model = m_model.Get()) model->SetActive(shown);
  Node& node = GetNode();
  for (std::size_t i = 0; i < node.ComponentCount(); ++i)
    if (auto* collider = dynamic_cast<Collider*>(node.ComponentAt(i))) collider->SetEnabled(shown);
}

void DuckEnemy::ScaleCollider(float scale) {
  Collider* collider = m_collider.Get();
  if (!collider) return;
  // Grown about the model's own origin (its waterline), as the model is.
  const Node* model = m_model.Get();
  const Vec3 pivot = model ? GetNode().InverseTransformPoint(model->Position()) : Vec3(0.0f);
  // With the pivot at 0, a template centre 0.2 up moves to 0.3 for the leader and 0.1 for a
  // duckling.
  collider->Center = pivot + (m_colliderCenter - pivot) * scale;
  if (auto* box = dynamic_cast<BoxCollider*>(collider)) box->Size = m_colliderSize * scale;
  if (auto* sphere = dynamic_cast<SphereCollider*>(collider)) sphere->Radius = m_colliderSize.x * scale;
  if (auto* capsule = dynamic_cast<CapsuleCollider*>(collider)) {
    capsule->Radius = m_colliderSize.x * scale;
    capsule->Height = m_colliderSize.y * scale;
  }
  collider->MarkChanged();
}

}  // namespace qw
