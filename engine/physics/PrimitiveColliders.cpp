#include "physics/PrimitiveColliders.h"

#include <algorithm>
#include <cmath>

#include "physics/BulletScene.h"

namespace qw {

namespace {
// Below this a size counts as this, so Bullet never divides by zero.
constexpr float kTiny = 1e-4f;
// Bullet's usual margin for boxes, which lies inside the box; thin boxes get less.
constexpr float kBoxMargin = 0.04f;

float MaxAbs(const Vec3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
}  // namespace

// A box sized directly in world units: its margin is kept inside the given half extents, so the
// box Bullet sees is exactly as large as ours.
class BoxShape final : public btBoxShape {
 public:
  BoxShape() : btBoxShape(btVector3(0.5f, 0.5f, 0.5f)) {}
  void SetHalfExtents(const Vec3& half) {
    const Vec3 h = glm::max(glm::abs(half), Vec3(kTiny));
    const float margin = std::min(kBoxMargin, 0.5f * std::min({h.x, h.y, h.z}));
    m_collisionMargin = margin;
    m_implicitShapeDimensions = ToBullet(h - Vec3(margin));
  }
};

class SphereShape final : public btSphereShape {
 public:
  SphereShape() : btSphereShape(0.5f) {}
};

// A capsule whose axis, radius and half segment can change in place (Bullet's capsules fix them
// at construction or scale them all together).
class CapsuleShape final : public btCapsuleShape {
 public:
  CapsuleShape() { Set(1, 0.5f, 0.5f); }
  void Set(int axis, float radius, float halfSegment) {
    m_upAxis = axis;
    m_implicitShapeDimensions = btVector3(radius, radius, radius);
    m_implicitShapeDimensions[axis] = halfSegment;
    m_collisionMargin = radius;  // a capsule is all margin around its segment
  }
};

// ---- BoxCollider ----

BoxCollider::BoxCollider() = default;
BoxCollider::~BoxCollider() = default;

void BoxCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v("Size", Size);
}

Bounds BoxCollider::WorldBounds() const {
  return Bounds{Center, glm::abs(Size) * 0.5f}.Transformed(GetNode().LocalToWorld());
}

btCollisionShape& BoxCollider::ShapeFor(const Vec3& worldScale) {
  if (!m_shape) m_shape = std::make_unique<BoxShape>();
  m_shape->SetHalfExtents(Size * worldScale * 0.5f);
  return *m_shape;
}

// ---- SphereCollider ----

SphereCollider::SphereCollider() = default;
SphereCollider::~SphereCollider() = default;

void SphereCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v("Radius", Radius);
}

Bounds SphereCollider::WorldBounds() const {
  const Node& node = GetNode();
  Vec3 scale;
  Quat rotation;
  WorldScaleAndRotation(node, scale, rotation);
  return {node.TransformPoint(Center), Vec3(std::fabs(Radius) * MaxAbs(scale))};
}

btCollisionShape& SphereCollider::ShapeFor(const Vec3& worldScale) {
  if (!m_shape) m_shape = std::make_unique<SphereShape>();
  m_shape->setUnscaledRadius(std::max(std::fabs(Radius) * MaxAbs(worldScale), kTiny));
  return *m_shape;
}

// ---- CapsuleCollider ----

CapsuleCollider::CapsuleCollider() = default;
CapsuleCollider::~CapsuleCollider() = default;

void CapsuleCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v("Radius", Radius);
  v("Height", Height);
  v("Direction", Direction);
}

CapsuleCollider::Extent CapsuleCollider::WorldExtent(const Vec3& worldScale) const {
  const int axis = Direction >= 0 && Direction <= 2 ? Direction : 1;
  const Vec3 s = glm::abs(worldScale);
  const float radius = std::fabs(Radius) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  const float halfSegment = std::max(0.0f, 0.5f * std::fabs(Height) * s[axis] - radius);
  return {axis, radius, halfSegment};
}

Bounds CapsuleCollider::WorldBounds() const {
  const Node& node = GetNode();
  Vec3 scale;
  Quat rotation;
  WorldScaleAndRotation(node, scale, rotation);
  const Extent e = WorldExtent(scale);
  Vec3 along(0.0f);
  along[e.axis] = 1.0f;
  const Vec3 axis = rotation * along;
  return {node.TransformPoint(Center), glm::abs(axis) * e.halfSegment + Vec3(e.radius)};
}

btCollisionShape& CapsuleCollider::ShapeFor(const Vec3& worldScale) {
  if (!m_shape) m_shape = std::make_unique<CapsuleShape>();
  const Extent e = WorldExtent(worldScale);
  m_shape->Set(e.axis, std::max(e.radius, kTiny), e.halfSegment);
  return *m_shape;
}

}  // namespace qw
