#pragma once
// A pooled rigid box for flying debris (a smashed crate's pieces): made at set-up, launched and
// parked many times. While launched it falls under the physics world's gravity, bounces off static
// and moving colliders (not triggers) and other debris, and reports no contacts to components.
// Parked it stays in the physics scene but is simulated by nothing and touched by nothing, so
// launching and parking allocate nothing. Rays never hit debris. A body that has never flown waits
// at a place of its own far below the scene, apart from every other: bodies stacked in one place
// would make each new one meet all the others in the broadphase, which made a large pool's set-up
// grow with the square of its size.

#include <cstddef>
#include <memory>

#include "core/Math.h"

class btBoxShape;
class btRigidBody;

namespace qw {

class PhysicsWorld;

class DebrisBody {
 public:
  ~DebrisBody();
  DebrisBody(const DebrisBody&) = delete;
  DebrisBody& operator=(const DebrisBody&) = delete;

  // Starts simulating from this placement and motion (angular velocity in radians per second).
  // Half extents below a millimetre and masses below a gram are raised to those.
  void Launch(const Vec3& position, const Quat& rotation, const Vec3& halfExtents, float mass, const Vec3& velocity,
              const Vec3& angularVelocity);
  // Stops simulating; it keeps its last placement and collides with nothing.
  void Park();
  bool IsLaunched() const { return m_launched; }

  // Current simulated placement.
  Vec3 Position() const;
  Quat Rotation() const;

 private:
  friend class PhysicsWorld;
  // The slot picks its waiting place; consecutive slots lie side by side.
  DebrisBody(PhysicsWorld& physics, std::size_t slot);

  PhysicsWorld& m_physics;
  std::unique_ptr<btBoxShape> m_shape;  // a unit box, sized by its local scaling
  std::unique_ptr<btRigidBody> m_body;
  std::size_t m_index = 0;  // place in the physics world's list
  bool m_launched = false;
};

}  // namespace qw
