#include "physics/Collider.h"

#include <algorithm>

#include "physics/BulletScene.h"
#include "physics/PhysicsWorld.h"
#include "scene/World.h"

namespace qw {

Collider::Collider() = default;

Collider::~Collider() = default;

void Collider::VisitFields(FieldVisitor& v) {
  v("IsTrigger", IsTrigger);
  v("Center", Center);
  v("Material", Material);
}

void Collider::SetSharedMaterial(const PhysicsMaterial* material) {
  m_material = material;
  m_materialSet = true;
  ApplyMaterial();
}

void Collider::ApplyMaterial() {
  if (!m_object) return;
  static const PhysicsMaterial kDefaults;
  const PhysicsMaterial* m = SharedMaterial();
  if (!m) m = &kDefaults;
  m_object->setFriction(m->DynamicFriction);
  m_object->setRestitution(m->Bounciness);
}

void Collider::WorldScaleAndRotation(const Node& node, Vec3& scale, Quat& rotation) {
  const Mat3 basis(node.LocalToWorld());
  scale = {glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2])};
  if (!(std::min({scale.x, scale.y, scale.z}) > 1e-6f)) {  // a flattened axis leaves no rotation to read
    scale = node.LossyScale();
    rotation = glm::normalize(node.Rotation());
    return;
  }
  if (glm::determinant(basis) < 0.0f) scale.x = -scale.x;  // a mirror: put it on x, keep a true rotation
  // Columns made square to each other (they already are unless a parent's stretch skews the child).
  const Vec3 x = basis[0] / scale.x;
  const Vec3 y = glm::normalize(basis[1] - glm::dot(basis[1], x) * x);
  rotation = glm::normalize(glm::quat_cast(Mat3(x, y, glm::cross(x, y))));
}

void Collider::OnEnable() { PhysicsWorld::Of(GetWorld()).Add(*this); }

void Collider::OnDisable() {
  if (m_physics) m_physics->Remove(*this);
}

void Collider::OnPlacementChanged() { MarkChanged(); }

void Collider::OnParentChanged() {
  if (m_physics) m_physics->RefreshBody(*this);
}

void Collider::MarkChanged() {
  if (m_physics) m_physics->MarkDirty(*this);
}

void Collider::ShapeChanging() {
  if (m_physics) m_physics->ForgetShape(*this);
}

}  // namespace qw
