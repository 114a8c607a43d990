#pragma once
// Colliders of simple shapes, sized in the node's local space and scaled with the node:
//   BoxCollider: Size per axis, each scaled by its axis.
//   SphereCollider: Radius, scaled by the largest |scale| of the three axes.
//   CapsuleCollider: Radius and total Height (caps included) along Direction (0 x, 1 y, 2 z); the
//     radius scales by the larger of the two cross axes, the height by its own axis.

#include <memory>

#include "physics/Collider.h"

namespace qw {

class BoxShape;
class CapsuleShape;
class SphereShape;

class BoxCollider : public Collider {
  QW_COMPONENT(BoxCollider)

 public:
  Vec3 Size{1.0f};

  BoxCollider();
  ~BoxCollider() override;
  void VisitFields(FieldVisitor& v) override;
  Bounds WorldBounds() const override;

 protected:
  btCollisionShape& ShapeFor(const Vec3& worldScale) override;

 private:
  std::unique_ptr<BoxShape> m_shape;
};

class SphereCollider : public Collider {
  QW_COMPONENT(SphereCollider)

 public:
  float Radius = 0.5f;

  SphereCollider();
  ~SphereCollider() override;
  void VisitFields(FieldVisitor& v) override;
  Bounds WorldBounds() const override;

 protected:
  btCollisionShape& ShapeFor(const Vec3& worldScale) override;

 private:
  std::unique_ptr<SphereShape> m_shape;
};

class CapsuleCollider : public Collider {
  QW_COMPONENT(CapsuleCollider)

 public:
  float Radius = 0.5f;
  float Height = 2.0f;
  int Direction = 1;  // axis of the height: 0 x, 1 y, 2 z (anything else reads as y)

  CapsuleCollider();
  ~CapsuleCollider() override;
  void VisitFields(FieldVisitor& v) override;
  Bounds WorldBounds() const override;

 protected:
  btCollisionShape& ShapeFor(const Vec3& worldScale) override;

 private:
  struct Extent {
    int axis;
    float radius, halfSegment;  // world sizes: radius of the caps, half the distance between their centres
  };
  Extent WorldExtent(const Vec3& worldScale) const;

  std::unique_ptr<CapsuleShape> m_shape;
};

}  // namespace qw
