#include "physics/DebrisBody.h"

#include <algorithm>

#include "physics/BulletScene.h"

namespace qw {

namespace {
constexpr float kFriction = 0.5f;
constexpr float kRestitution = 0.4f;
constexpr float kBoxMargin = 0.04f;
constexpr float kMinHalfExtent = 1e-3f;
constexpr float kMinMass = 1e-3f;

// Waiting places: a square grid of 256 x 256 cells 4 m apart (the unwaked box is 2 m wide), 10 km
// below the scene, where no ray or falling piece reaches.
constexpr std::size_t kParkingRow = 256;
constexpr float kParkingSpacing = 4.0f;
constexpr float kParkingDepth = -1e4f;

btVector3 WaitingPlace(std::size_t slot) {
  const std::size_t cell = slot % (kParkingRow * kParkingRow);
  return {static_cast<float>(cell % kParkingRow) * kParkingSpacing, kParkingDepth,
          static_cast<float>(cell / kParkingRow) * kParkingSpacing};
}

}  // namespace

DebrisBody::DebrisBody(PhysicsWorld& physics, std::size_t slot)
    : m_physics(physics), m_shape(std::make_unique<btBoxShape>(btVector3(1, 1, 1))) {
  btVector3 inertia;
  m_shape->calculateLocalInertia(1.0f, inertia);
  m_body =
      std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, m_shape.get(), inertia));
  m_body->setUserPointer(this);
  m_body->setUserIndex(kParkedDebris);
  m_body->setFriction(kFriction);
  m_body->setRestitution(kRestitution);
  m_body->forceActivationState(DISABLE_SIMULATION);
  m_body->setWorldTransform(btTransform(btQuaternion::getIdentity(), WaitingPlace(slot)));
  m_physics.m_bt->world.addRigidBody(m_body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

DebrisBody::~DebrisBody() = default;

void DebrisBody::Launch(const Vec3& position, const Quat& rotation, const Vec3& halfExtents, float mass,
                        const Vec3& velocity, const Vec3& angularVelocity) {
  PhysicsWorld::Bullet& bt = *m_physics.m_bt;
  btRigidBody& body = *m_body;
  const Vec3 half = glm::max(glm::abs(halfExtents), Vec3(kMinHalfExtent));
  const float smallest = std::min({half.x, half.y, half.z});
  m_shape->setLocalScaling(ToBullet(half));
  m_shape->setMargin(std::min(kBoxMargin, 0.5f * smallest));  // the margin lies inside the box

  const float m = std::max(mass, kMinMass);
  btVector3 inertia;
  m_shape->calculateLocalInertia(m, inertia);
  body.setMassProps(m, inertia);
  body.updateInertiaTensor();
  body.setGravity(bt.world.getGravity());  // after the mass: Bullet keeps gravity as a force

  const btTransform placement(ToBullet(glm::normalize(rotation)), ToBullet(position));
  body.setWorldTransform(placement);
  body.setInterpolationWorldTransform(placement);
  body.setLinearVelocity(ToBullet(velocity));
  body.setAngularVelocity(ToBullet(angularVelocity));
  body.setInterpolationLinearVelocity(ToBullet(velocity));
  body.setInterpolationAngularVelocity(ToBullet(angularVelocity));
  body.clearForces();
  // Small fast pieces would pass through a thin flume wall in one frame; sweep them.
  body.setCcdMotionThreshold(smallest);
  body.setCcdSweptSphereRadius(0.5f * smallest);

  body.setUserIndex(kDebris);
  body.forceActivationState(ACTIVE_TAG);
  body.setDeactivationTime(0.0f);
  bt.world.updateSingleAabb(&body);
  m_launched = true;
}

void DebrisBody::Park() {
  PhysicsWorld::Bullet& bt = *m_physics.m_bt;
  btRigidBody& body = *m_body;
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.clearForces();
  body.setUserIndex(kParkedDebris);  // the pair filter lets nothing meet it from now on
  body.forceActivationState(DISABLE_SIMULATION);
  if (btBroadphaseProxy* proxy = body.getBroadphaseHandle())
    bt.broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, &bt.dispatcher);
  m_launched = false;
}

Vec3 DebrisBody::Position() const { return FromBullet(m_body->getWorldTransform().getOrigin()); }

Quat DebrisBody::Rotation() const { return FromBullet(m_body->getWorldTransform().getRotation()); }

}  // namespace qw
