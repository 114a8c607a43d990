#include "physics/PhysicsWorld.h"

#include <algorithm>

#include "physics/Body.h"
#include "physics/BulletMemory.h"
#include "physics/BulletScene.h"
#include "physics/Collider.h"
#include "physics/Contact.h"

namespace qw {

namespace {

// A pair touches when one of its contact points is this close or closer; Bullet also keeps points
// that are a little apart, which do not count.
constexpr btScalar kTouchDistance = 1e-3f;

// Colliders enter Bullet's broadphase tree one at a time, which leaves it lopsided after a level
// loads: a ray then visits most of the tree (2.4 us instead of 0.2 us on a 400-collider track).
// Once a big batch of insertions has settled into the broadphase's fixed set (it moves entries
// that stay put there over two passes), the tree is rebuilt top-down, once.
constexpr std::size_t kRebuildAfterInserts = 32;
constexpr int kSettlePasses = 3;

// Room made up front in Bullet's lists (a race with nine racers meets about 500 pairs and 250 objects).
constexpr int kReservedPairs = 4096;  // a power of two: the pair cache's hash uses it as a mask
constexpr int kReservedObjects = 2048;
// The debris solver's: a wrecked boat's pieces (48 in the main scene) and what they rest on, and
// their contact points with the flume, the ground and each other.
constexpr int kReservedSolverBodies = 512;
constexpr int kReservedContacts = 2048;

// Surfaces meet with the average of their values, as in the usual engines (Bullet multiplies, so a
// flume without bounce would stop every piece of debris dead).
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return 0.5f * (a->getFriction() + b->getFriction());
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return 0.5f * (a->getRestitution() + b->getRestitution());
}

const Collider* AsCollider(const btCollisionObject* object) {
  return IsCollider(object->getUserIndex()) ? static_cast<const Collider*>(object->getUserPointer()) : nullptr;
}

// Nearest hit on one layer, never a trigger; the layer is the collider's node's at the moment.
class LayerRay final : public btCollisionWorld::ClosestRayResultCallback {
 public:
  LayerRay(const btVector3& from, const btVector3& to, int layer)
      : ClosestRayResultCallback(from, to), m_layer(layer) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Collider* c = AsCollider(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return c && !c->IsTrigger && c->Layer() == m_layer;
  }

 private:
  int m_layer;
};

bool InPlay(const Ref<Collider>& collider) {
  const Collider* c = collider.Get();
  return c && c->IsInScene() && c->GetNode().ActiveInHierarchy();
}

}  // namespace

void ReservedPairCache::Reserve(int pairs) {
  btBroadphasePairArray& list = getOverlappingPairArray();
  if (list.size() != 0 || pairs <= list.capacity() || (pairs & (pairs - 1)) != 0) return;
  list.reserve(pairs);
  m_hashTable.resize(pairs);
  m_next.resize(pairs);
  for (int i = 0; i < pairs; ++i) m_hashTable[i] = m_next[i] = BT_NULL_PAIR;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
  const auto* o0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
  const int k0 = o0->getUserIndex();
  const int k1 = o1->getUserIndex();
  if (k0 == kParkedDebris || k1 == kParkedDebris || k0 == kUnknownObject || k1 == kUnknownObject) return false;
  if (k0 == kDebris || k1 == kDebris) {
    const Collider* c = AsCollider(k0 == kDebris ? o1 : o0);
    return !c || !c->IsTrigger;  // other debris, or a solid collider
  }
  if (k0 == kStaticCollider && k1 == kStaticCollider) return false;
  const Collider* c0 = AsCollider(o0);
  const Collider* c1 = AsCollider(o1);
  const Body* b0 = c0->AttachedBody();
  if (b0 && b0 == c1->AttachedBody()) return false;  // parts of one body never meet
  return m_physics.LayersMeet(c0->Layer(), c1->Layer());
}

PhysicsWorld::PhysicsWorld() : m_bt((BulletMemory::Install(), std::make_unique<Bullet>(*this))) {
  std::fill(std::begin(m_meets), std::end(m_meets), ~std::uint32_t{0});
  // Bullet keeps these process-wide; every physics scene wants the same rule.
  gCalculateCombinedFrictionCallback = &AverageFriction;
  gCalculateCombinedRestitutionCallback = &AverageRestitution;
  m_bt->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&m_bt->filter);
  // Bullet's lists grow by doubling when play reaches a new peak (more pairs or contacts than ever
  // before): room for far more than a race meets is made now instead.
  m_bt->pairs.Reserve(kReservedPairs);
  m_bt->dispatcher.Reserve(kReservedPairs);
  m_bt->world.getCollisionObjectArray().reserve(kReservedObjects);
  m_bt->solver.Reserve(kReservedSolverBodies, kReservedContacts);
  m_bt->world.setForceUpdateAllAabbs(false);  // static colliders move only through Sync
  m_bt->world.setGravity(ToBullet(m_gravity));
  m_dirty.reserve(256);
  m_staleable.reserve(64);
  m_scratch.reserve(256);
  m_touching.reserve(1024);
  m_found.reserve(1024);
  m_newContacts.reserve(256);
  m_debris.reserve(128);
}

PhysicsWorld::~PhysicsWorld() {
  // Bullet wants every object out of its world before the world goes.
  btCollisionObjectArray& objects = m_bt->world.getCollisionObjectArray();
  while (objects.size() > 0) {
    btCollisionObject* object = objects[objects.size() - 1];
    if (IsCollider(object->getUserIndex())) {
      auto* c = static_cast<Collider*>(object->getUserPointer());
      c->m_inWorld = false;
      c->m_physics = nullptr;
    }
    m_bt->world.removeCollisionObject(object);
  }
  m_debris.clear();
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (PhysicsWorld* existing = world.GetService<PhysicsWorld>()) return *existing;
  PhysicsWorld& physics = world.EnsureService<PhysicsWorld>();
  world.AddSystem(physics);
  return physics;
}

// ---- colliders in and out ----

void PhysicsWorld::Add(Collider& c) {
  if (c.m_physics) return;
  if (!c.m_object) {
    c.m_object = std::make_unique<btCollisionObject>();
    c.m_object->setUserPointer(&c);
  }
  c.m_physics = this;
  c.GetNode().AddPlacementWatcher();
  if (c.CanGoStale()) m_staleable.push_back(&c);
  ++m_colliderCount;
  Insert(c);
}

void PhysicsWorld::Remove(Collider& c) {
  if (c.m_physics != this) return;
  if (c.m_inWorld) Extract(c);
  c.GetNode().RemovePlacementWatcher();
  if (c.CanGoStale()) std::erase(m_staleable, &c);
  --m_colliderCount;
  c.m_physics = nullptr;
}

static Body* FindBody(const Collider& c) {
  for (const Node* n = &c.GetNode(); n; n = n->Parent())
    for (std::size_t i = 0; i < n->ComponentCount(); ++i)
      if (auto* body = dynamic_cast<Body*>(n->ComponentAt(i)); body && body->IsLive()) return body;
  return nullptr;
}

void PhysicsWorld::Insert(Collider& c) {
  c.m_body = FindBody(c);
  const bool moving = c.m_body != nullptr;
  btCollisionObject& object = *c.m_object;
  int flags =
      object.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  object.setCollisionFlags(flags);
  object.forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  object.setUserIndex(moving ? kMovingCollider : kStaticCollider);
  c.m_serial = m_nextSerial++;
  ++m_insertsSinceRebuild;
  m_passesSinceInsert = 0;
  c.m_inWorld = true;  // before adding: the broadphase filters the pairs it finds while adding
  c.ApplyMaterial();
  Sync(c);
  m_bt->world.addCollisionObject(&object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Extract(Collider& c) {
  if (c.m_object->getUserIndex() == kStaticCollider) m_staticMoved = true;
  m_bt->world.removeCollisionObject(c.m_object.get());  // drops its broadphase pairs and manifolds
  c.m_inWorld = false;
  c.m_body = nullptr;
  if (c.m_queued) {
    std::erase(m_dirty, &c);
    c.m_queued = false;
  }
  const std::uint64_t serial = c.m_serial;
  std::erase_if(m_touching, [serial](const PairKey& k) { return k.a == serial || k.b == serial; });
}

void PhysicsWorld::RefreshBodies(Node& node) {
  m_scratch.clear();
  node.GetComponentsInChildren(m_scratch, true);
  for (Collider* c : m_scratch) {
    if (c->m_physics != this || !c->m_inWorld) continue;
    if (!c->Enabled() || !c->GetNode().ActiveInHierarchy()) continue;  // leaving the scene anyway
    RefreshBody(*c);
  }
}

void PhysicsWorld::RefreshBody(Collider& c) {
  if (c.m_physics != this || !c.m_inWorld || FindBody(c) == c.m_body) return;
  // Static and moving objects differ in flags and pairs: take it out and put it back.
  Extract(c);
  Insert(c);
}

// ---- keeping placement current ----

void PhysicsWorld::MarkDirty(Collider& c) {
  if (c.m_queued || !c.m_inWorld) return;
  c.m_queued = true;
  m_dirty.push_back(&c);
}

void PhysicsWorld::ForgetShape(Collider& c) {
  if (btBroadphaseProxy* proxy = c.m_object->getBroadphaseHandle())
    m_bt->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &m_bt->dispatcher);
}

void PhysicsWorld::SyncDirty() {
  for (Collider* c : m_staleable)
    if (c->ShapeOutdated()) MarkDirty(*c);
  for (Collider* c : m_dirty) {
    c->m_queued = false;
    Sync(*c);
  }
  m_dirty.clear();
}

void PhysicsWorld::Sync(Collider& c) {
  const Node& node = c.GetNode();
  // Reading the world matrix also makes the node clean, so its next move tells us again.
  const Mat4& toWorld = node.LocalToWorld();
  Vec3 scale;
  Quat rotation;
  Collider::WorldScaleAndRotation(node, scale, rotation);
  btCollisionObject& object = *c.m_object;
  btCollisionShape& shape = c.ShapeFor(scale);
  if (object.getCollisionShape() != &shape) object.setCollisionShape(&shape);
  const int flags = object.getCollisionFlags();
  object.setCollisionFlags(c.IsTrigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                       : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
  object.setWorldTransform(btTransform(ToBullet(rotation), ToBullet(Math::TransformPoint(toWorld, c.Center))));
  if (object.getBroadphaseHandle()) {
    m_bt->world.updateSingleAabb(&object);
    if (object.getUserIndex() == kStaticCollider) m_staticMoved = true;
  }
}

// ---- the frame ----

bool PhysicsWorld::AnyDebrisAwake() const {
  for (const auto& d : m_debris)
    if (d->m_launched && d->m_body->isActive()) return true;
  return false;
}

void PhysicsWorld::PreUpdate(World& world) {
  SyncDirty();
  if (m_staticMoved) {
    // Sleeping debris is not stepped, so it would hang where its floor was.
    for (const auto& d : m_debris)
      if (d->m_launched && !d->m_body->isActive()) d->m_body->activate(true);
    m_staticMoved = false;
  }
  const float dt = world.GetTime().DeltaTime();
  // One contact pass a frame; stepping the debris does it as its first part.
  if (dt > 0.0f && AnyDebrisAwake()) {
    m_bt->world.stepSimulation(dt, 0);
  } else {
    m_bt->world.performDiscreteCollisionDetection();
  }
  NotePoolUse();
  FindTouches();
  Deliver();
  RebuildTreeIfSettled();
}

void PhysicsWorld::NotePoolUse() {
  const btPoolAllocator* manifolds = m_bt->configuration.getPersistentManifoldPool();
  const btPoolAllocator* algorithms = m_bt->configuration.getCollisionAlgorithmPool();
  m_mostPoolUse.manifoldRoom = manifolds->getMaxCount();
  m_mostPoolUse.algorithmRoom = algorithms->getMaxCount();
  m_mostPoolUse.manifolds = std::max(m_mostPoolUse.manifolds, manifolds->getUsedCount());
  m_mostPoolUse.algorithms = std::max(m_mostPoolUse.algorithms, algorithms->getUsedCount());
}

void PhysicsWorld::RebuildTreeIfSettled() {
  if (m_insertsSinceRebuild < std::max(kRebuildAfterInserts, m_colliderCount / 4)) return;
  if (++m_passesSinceInsert < kSettlePasses) return;
  m_bt->broadphase.optimize();
  m_insertsSinceRebuild = 0;
}

void PhysicsWorld::FindTouches() {
  m_found.clear();
  btCollisionDispatcher& dispatcher = m_bt->dispatcher;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int deepest = -1;
    btScalar depth = kTouchDistance;
    for (int p = 0; p < m->getNumContacts(); ++p)
      if (m->getContactPoint(p).getDistance() <= depth) {
        depth = m->getContactPoint(p).getDistance();
        deepest = p;
      }
    if (deepest < 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const int k0 = o0->getUserIndex();
    const int k1 = o1->getUserIndex();
    if (IsCollider(k0) && IsCollider(k1)) {
      if (k0 != kMovingCollider && k1 != kMovingCollider) continue;
      auto* a = static_cast<Collider*>(o0->getUserPointer());
      auto* b = static_cast<Collider*>(o1->getUserPointer());
      if (a->m_serial > b->m_serial) std::swap(a, b);
      const btManifoldPoint& point = m->getContactPoint(deepest);
      m_found.push_back({{a->m_serial, b->m_serial},
                         a,
                         b,
                         FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f)});
    } else if ((k0 == kDebris && k1 == kMovingCollider) || (k1 == kDebris && k0 == kMovingCollider)) {
      // Resting debris is not stepped; a racer ploughing into it wakes it.
      auto* debris = const_cast<btCollisionObject*>(k0 == kDebris ? o0 : o1);
      if (!debris->isActive()) debris->activate(true);
    }
  }
  std::sort(m_found.begin(), m_found.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
  m_found.erase(
      std::unique(m_found.begin(), m_found.end(), [](const Touch& x, const Touch& y) { return x.key == y.key; }),
      m_found.end());

  // New = touching now and not in last pass's sorted list.
  m_newContacts.clear();
  auto last = m_touching.begin();
  for (const Touch& t : m_found) {
    while (last != m_touching.end() && *last < t.key) ++last;
    if (last == m_touching.end() || *last != t.key) m_newContacts.push_back({t.a, t.b, t.point});
  }
  m_touching.clear();
  for (const Touch& t : m_found) m_touching.push_back(t.key);
}

void PhysicsWorld::Deliver() {
  // Handlers may pool, deactivate or destroy either side: the list holds references, and each
  // call first checks that both colliders are still in play.
  for (const NewContact& n : m_newContacts)
    if (DeliverSide(n.a, n.b, n.point)) DeliverSide(n.b, n.a, n.point);
  m_newContacts.clear();
}

bool PhysicsWorld::DeliverSide(const Ref<Collider>& self, const Ref<Collider>& other, const Vec3& point) {
  if (!InPlay(self) || !InPlay(other)) return false;
  Node& node = self->GetNode();
  if (!DeliverTo(node, self, other, point)) return false;
  if (!InPlay(self) || !InPlay(other)) return false;
  const Body* body = self->AttachedBody();
  if (body && &body->GetNode() != &node) return DeliverTo(body->GetNode(), self, other, point);
  return true;
}

bool PhysicsWorld::DeliverTo(Node& node, const Ref<Collider>& self, const Ref<Collider>& other, const Vec3& point) {
  const std::size_t count = node.ComponentCount();  // components added by a handler wait for the next contact
  for (std::size_t i = 0; i < count && i < node.ComponentCount(); ++i) {
    if (!InPlay(self) || !InPlay(other)) return false;
    Component* target = node.ComponentAt(i);
    if (!target->IsActiveAndEnabled()) continue;
    const Contact contact{self.Get(), other.Get(), &other->GetNode(), point};
    target->OnContact(contact);
  }
  return true;
}

// ---- queries ----

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layer, RaycastHit& hit) {
  const float length = glm::length(direction);
  if (!(length > 0.0f) || !(maxDistance > 0.0f)) return false;
  maxDistance = std::min(maxDistance, 1e6f);  // "as far as it goes": an endless ray would never hit
  SyncDirty();
  const btVector3 from = ToBullet(origin);
  const btVector3 to = ToBullet(origin + direction * (maxDistance / length));
  LayerRay ray(from, to, layer);
  m_bt->world.rayTest(from, to, ray);
  if (!ray.hasHit()) return false;
  hit.point = FromBullet(ray.m_hitPointWorld);
  hit.normal = glm::normalize(FromBullet(ray.m_hitNormalWorld));
  hit.distance = ray.m_closestHitFraction * maxDistance;
  hit.collider = static_cast<Collider*>(ray.m_collisionObject->getUserPointer());
  return true;
}

// ---- debris ----

DebrisBody& PhysicsWorld::CreateDebrisBody() {
  m_debris.push_back(std::unique_ptr<DebrisBody>(new DebrisBody(*this, m_debrisMade++)));
  m_debris.back()->m_index = m_debris.size() - 1;
  return *m_debris.back();
}

void PhysicsWorld::DestroyDebrisBody(DebrisBody& debris) {
  // The list's order means nothing: the last body takes the place of the one going, so removing a
  // whole pool is linear in its size.
  const std::size_t index = debris.m_index;
  if (index >= m_debris.size() || m_debris[index].get() != &debris) return;
  m_bt->world.removeRigidBody(debris.m_body.get());
  if (index + 1 != m_debris.size()) {
    m_debris[index] = std::move(m_debris.back());
    m_debris[index]->m_index = index;
  }
  m_debris.pop_back();
}

namespace {

// Drops the pairs the filter no longer keeps (their contact state and manifolds with them).
class DropUnwanted final : public btOverlapCallback {
 public:
  explicit DropUnwanted(const btOverlapFilterCallback& filter) : m_filter(filter) {}
  bool processOverlap(btBroadphasePair& pair) override {
    return !m_filter.needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
  }

 private:
  const btOverlapFilterCallback& m_filter;
};

bool ValidLayer(int layer) { return layer >= 0 && layer < PhysicsWorld::kMaxLayers; }

}  // namespace

void PhysicsWorld::SetLayersMeet(int a, int b, bool meet) {
  if (!ValidLayer(a) || !ValidLayer(b) || LayersMeet(a, b) == meet) return;
  const std::uint32_t bitA = std::uint32_t{1} << a, bitB = std::uint32_t{1} << b;
  m_meets[a] = meet ? m_meets[a] | bitB : m_meets[a] & ~bitB;
  m_meets[b] = meet ? m_meets[b] | bitA : m_meets[b] & ~bitA;
  if (!meet) {
    DropUnwanted drop(m_bt->filter);
    m_bt->pairs.processAllOverlappingPairs(&drop, &m_bt->dispatcher);
    return;
  }
  // The broadphase looks for pairs only where something moved: the moving colliders on either
  // layer go out and in again, so pairs already overlapping are found (and reported) anew.
  m_scratch.clear();
  btCollisionObjectArray& objects = m_bt->world.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i)
    if (objects[i]->getUserIndex() == kMovingCollider) {
      auto* c = static_cast<Collider*>(objects[i]->getUserPointer());
      if (c->Layer() == a || c->Layer() == b) m_scratch.push_back(c);
    }
  for (Collider* c : m_scratch) {
    Extract(*c);
    Insert(*c);
  }
  m_scratch.clear();
}

bool PhysicsWorld::LayersMeet(int a, int b) const {
  if (!ValidLayer(a) || !ValidLayer(b)) return true;
  return (m_meets[a] >> b & 1u) != 0;
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  m_gravity = gravity;
  m_bt->world.setGravity(ToBullet(gravity));  // reaches awake bodies; the rest take it when launched
}

}  // namespace qw
