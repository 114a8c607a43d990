#include "physics/Collider.h"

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

void Collider::OnEnable() { PhysicsWorld::Of(GetWorld()).Add(*this); }

void Collider::OnDisable() {
  if (m_physics) m_physics->Remove(*this);
}

void Collider::OnPlacementChanged() { MarkChanged(); }

void Collider::MarkChanged() {
  if (m_physics) m_physics->MarkDirty(*this);
}

void Collider::ShapeChanging() {
  if (m_physics) m_physics->ForgetShape(*this);
}

}  // namespace qw
