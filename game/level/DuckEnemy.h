#pragma once
// One duck of a line: the leader (group index 0, its "Model" at scale 1.5) or a duckling (0.5). It
// waits GroupIndex x ActiveDelay seconds hidden, then swims along the flume at ForwardSpeed while
// weaving between 90 % of the two lateral limits, one weave every LateralTime seconds, bobbing
// between 0.09 and 0.11 above the surface and facing the way it moved. As every duck of a line
// shares the line's start, speed and weave and starts its clock only when it appears, each duckling
// follows the leader's path exactly, one delay behind the duck in front.
//
// The duck's own collider grows and shrinks with its model, and it is off while the duck waits
// hidden, so what sinks a boat is always the duck the player sees.

#include "level/Enemy.h"
#include "level/EnemyInitialiser.h"
#include "scene/Object.h"

namespace qw {

class Collider;

class DuckEnemy : public Enemy {
  QW_COMPONENT(DuckEnemy)

 public:
  // Model scale of the leading duck and of a duckling.
  static constexpr float kLeaderScale = 1.5f;
  static constexpr float kDucklingScale = 0.5f;

  void Awake() override;
  void Setup(EnemyType type, Enemies* container, const EnemyInitialiser& initialiser) override;
  void Update() override;

  // The duck's lateral offset at track distance dist for its current life time: between 0.9 of the
  // left and 0.9 of the right limit there, halfway at the start and heading right first. A weave
  // time that is not above 0 keeps the duck halfway.
  float GetLateralAbs(float dist) const { return LateralAt(dist, m_lifeTime); }
  // The same at another life time (where the duck will be, for whoever looks ahead).
  float LateralAt(float dist, float lifeTime) const;

  // What the duck was last set up with.
  const DuckEnemyInitialiser& Initialiser() const { return m_duck; }
  Node* ModelNode() const { return m_model.Get(); }
  float ActiveDelay() const { return m_activeDelay; }
  float TravelDist() const { return m_travelDist; }
  float LifeTime() const { return m_lifeTime; }
  float HeightOffset() const { return m_heightOffset; }

  // Float height above the track surface for a duck lifeTime seconds into its swim.
  static float BobOffset(float lifeTime);

 private:
  // Puts the duck on the track for its current distance and life time and turns it along the way
  // it moved since `from` (kept as it was when it did not move).
  void Place(const Vec3& from);
  // Shows or hides the model, and switches the duck's own collider with it.
  void Show(bool shown);
  // Sizes the duck's own collider to its model's scale about the model's origin (the template
  // sizes it for a model at scale 1).
  void ScaleCollider(float scale);

  DuckEnemyInitialiser m_duck;
  Ref<Node> m_model;
  float m_activeDelay = 0;
  float m_travelDist = 0;
  float m_lifeTime = 0;
  float m_heightOffset = 0;

  // The collider on the duck's own node as the template sizes it, kept at Awake.
  Ref<Collider> m_collider;
  Vec3 m_colliderCenter{0.0f};
  Vec3 m_colliderSize{0.0f};  // box size, or (radius, height, 0) for a sphere or capsule
};

}  // namespace qw
