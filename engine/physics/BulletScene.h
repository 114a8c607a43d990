#pragma once
// Inside the physics module only: the Bullet objects of a physics scene, how our objects are told
// apart in it, and conversions. No public header includes Bullet.

// Bullet's inline shape code, emitted in our files, trips GCC's optimiser-time uninitialised check.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <LinearMath/btPoolAllocator.h>
#include <btBulletDynamicsCommon.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "core/Math.h"
#include "physics/PhysicsWorld.h"

namespace qw {

// Stored in each Bullet object's user index; the user pointer is the Collider or DebrisBody.
enum ObjectKind : int {
  kUnknownObject = 0,
  kStaticCollider = 1,
  kMovingCollider = 2,
  kDebris = 3,
  kParkedDebris = 4,
};

inline bool IsCollider(int kind) { return kind == kStaticCollider || kind == kMovingCollider; }

inline btVector3 ToBullet(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBullet(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBullet(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// Which pairs the broadphase keeps (and so which pairs get a contact pass at all).
class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const PhysicsWorld& physics) : m_physics(physics) {}
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

 private:
  const PhysicsWorld& m_physics;
};

// The dispatcher with room for its list of contact manifolds made up front.
class ReservedDispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  void Reserve(int manifolds) { m_manifoldsPtr.reserve(manifolds); }
};

// The broadphase's pair cache with room made up front, hash tables included (Bullet grows them only
// as the pair list grows, to the list's capacity, which its hash takes as a mask).
class ReservedPairCache final : public btHashedOverlappingPairCache {
 public:
  // pairs: a power of two. Only an empty cache is given room.
  void Reserve(int pairs);
};

// The debris solver with room for its per-step lists made up front (it fills them anew each step, and
// grows them by doubling when more debris touches than ever before).
class ReservedSolver final : public btSequentialImpulseConstraintSolver {
 public:
  void Reserve(int bodies, int contacts) {
    m_tmpSolverBodyPool.reserve(bodies);
    m_tmpSolverContactConstraintPool.reserve(contacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(contacts);
    m_orderTmpConstraintPool.reserve(contacts);
    m_orderFrictionConstraintPool.reserve(contacts);
  }
};

// Bullet's pools sized to what play meets, with room to spare (PhysicsWorld::kManifoldPool).
inline btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = PhysicsWorld::kManifoldPool;
  info.m_defaultMaxCollisionAlgorithmPoolSize = PhysicsWorld::kAlgorithmPool;
  return info;
}

struct PhysicsWorld::Bullet {
  explicit Bullet(const PhysicsWorld& physics) : filter(physics) {}

  btDefaultCollisionConfiguration configuration{PoolSizes()};
  ReservedDispatcher dispatcher{&configuration};
  ReservedPairCache pairs;
  btDbvtBroadphase broadphase{&pairs};
  ReservedSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  PairFilter filter;
};

}  // namespace qw
