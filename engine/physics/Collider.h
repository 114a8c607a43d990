#pragma once
// The shape a node occupies for contacts and ray casts. While enabled on an active node a collider
// is in its world's physics scene and follows its node's world placement, scale included
// (non-uniform too: a ramp stretched in y is hit where it is drawn); disabled or inactive, it is
// gone (never hit, never reporting).
//
// A collider on or below a Body is a moving collider (racers, ducks, coins); every other collider
// is static (the flume, the water, props). Contacts are reported only for pairs with a moving side:
// OnContact reaches the components of each collider's node, and of its Body's node when the Body
// sits higher up. A trigger reports contacts but pushes nothing and is never hit by rays.

#include <cstdint>
#include <memory>

#include "physics/PhysicsMaterial.h"
#include "render/Mesh.h"
#include "scene/AssetRef.h"
#include "scene/Component.h"

class btCollisionObject;
class btCollisionShape;

namespace qw {

class Body;
class PhysicsWorld;

class Collider : public Component {
 public:
  bool IsTrigger = false;
  Vec3 Center{0.0f};  // offset of the shape in the node's local space
  AssetRef<PhysicsMaterial> Material;

  Collider();
  ~Collider() override;

  void VisitFields(FieldVisitor& v) override;

  // The material in use: one set in code, else the asset's; nullptr means the defaults.
  const PhysicsMaterial* SharedMaterial() const { return m_materialSet ? m_material : Material.Get(); }
  // Replaces the asset's material for this collider (nullptr: the defaults). Shared, never copied.
  void SetSharedMaterial(const PhysicsMaterial* material);

  // The exact world-space box around the shape as its node is placed now (no contact margins).
  virtual Bounds WorldBounds() const = 0;
  // The node's layer at the moment of asking; ray casts filter by it.
  int Layer() const { return GetNode().Layer(); }
  // The Body this collider moves with, or nullptr for a static collider (or one not in the scene).
  Body* AttachedBody() const { return m_inWorld ? m_body : nullptr; }
  // True while the collider is in the physics scene (enabled on an active node).
  bool IsInScene() const { return m_inWorld; }
  // Designer values changed in code (Size, Radius, Center, IsTrigger) count from the collider's
  // next update: its node moving, its re-enable, or this call. Either way they are in place before
  // the next contact pass or query.
  void MarkChanged();

  void OnEnable() final;
  void OnDisable() final;
  void OnPlacementChanged() final;
  void OnParentChanged() final;

 protected:
  // The node's world scale per axis and rotation, read from its world matrix, so a turned child of
  // a stretched parent is sized along the right axes (exact unless that matrix is skewed).
  static void WorldScaleAndRotation(const Node& node, Vec3& scale, Quat& rotation);
  // The shape for the node's current world scale, updated in place where possible. A different
  // shape than last time (a rebuilt mesh) must be preceded by ShapeChanging().
  virtual btCollisionShape& ShapeFor(const Vec3& worldScale) = 0;
  // True when the shape must be rebuilt although the node has not moved (a refilled mesh).
  virtual bool ShapeOutdated() const { return false; }
  // Whether ShapeOutdated can ever answer true; such colliders are checked before every query.
  virtual bool CanGoStale() const { return false; }
  // Lets the physics scene drop what it cached about the old shape before it is deleted.
  void ShapeChanging();

 private:
  friend class PhysicsWorld;
  // Friction and bounce of the material in use onto the Bullet object.
  void ApplyMaterial();

  std::unique_ptr<btCollisionObject> m_object;
  PhysicsWorld* m_physics = nullptr;  // set while in the scene
  Body* m_body = nullptr;
  std::uint64_t m_serial = 0;  // new each time the collider enters the scene; names it in contact pairs
  const PhysicsMaterial* m_material = nullptr;
  bool m_materialSet = false;
  bool m_inWorld = false;
  bool m_queued = false;  // on the physics scene's dirty list
};

}  // namespace qw
