#pragma once
// The physics scene of one world, on Bullet: every enabled collider of an active node, the moving
// bodies' first contacts, layer-filtered ray casts and the debris pool. Made on first use by
// PhysicsWorld::Of(world), owned by the world and taking part in its frames as a system.
//
// Each frame (step 2, before any Update): colliders whose nodes moved are brought up to date, one
// contact pass runs (stepping awake debris by the frame's game time too), and every pair with a
// moving side that touches now and did not last frame gets OnContact on both sides. A pair that
// separates, or whose collider leaves the scene, reports again on its next touch.
//
// Queries see the scene as it stands at the call, including nodes moved earlier in the same frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "physics/DebrisBody.h"
#include "scene/Object.h"
#include "scene/World.h"

namespace qw {

class Collider;

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // the surface's outward normal; on a triangle mesh, the side facing the ray's start
  float distance = 0.0f;
  Collider* collider = nullptr;
};

class PhysicsWorld final : public WorldSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world's physics scene, made (and added to the world's systems) on first use.
  static PhysicsWorld& Of(World& world);

  void PreUpdate(World& world) override;

  // The nearest non-trigger collider on `layer` (Layers::Water...) along the ray, within
  // maxDistance; any direction, normalised here. The collider's layer is read at the call. A ray
  // that starts inside a solid shape (box, sphere, capsule, convex mesh) does not hit that shape:
  // only the way in counts. Triangle meshes are hit from either side, so one that starts inside a
  // closed triangle mesh hits its far wall from within.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layer, RaycastHit& hit);

  // Debris pool; create at set-up (it allocates), launch and park during play (they do not).
  DebrisBody& CreateDebrisBody();
  void DestroyDebrisBody(DebrisBody& debris);
  // Pulls launched debris; (0, -9.81, 0) by default.
  void SetGravity(const Vec3& gravity);
  Vec3 Gravity() const { return m_gravity; }

  // Brings every collider whose node moved up to date; queries and the contact pass call it.
  void SyncDirty();

  // Colliders in the scene, for tests and debug views.
  std::size_t ColliderCount() const { return m_colliderCount; }

  // Bullet's pools of contact manifolds (one per pair of shapes near each other) and of collision
  // algorithms (one per pair, and one per triangle or child shape while a pair against a mesh or a
  // compound is checked), made up front: the most in use after any contact pass so far, and the
  // room. A pool run dry takes more from the heap in play.
  struct PoolUse {
    int manifolds = 0, manifoldRoom = 0;
    int algorithms = 0, algorithmRoom = 0;
  };
  PoolUse MostPoolUse() const { return m_mostPoolUse; }
  // The most a run has met is 65 of each (the careless bot's wrecks, their pieces heaped on the
  // flume, tests/game/PlayAllocationsTest.cpp); Bullet's own default is 4,096 of each, 4.6 MB.
  static constexpr int kManifoldPool = 512;
  static constexpr int kAlgorithmPool = 512;

  // The layer matrix: whether colliders on layers a and b meet (are checked for contact and report
  // it). Every pair of layers meets until told otherwise; pairs already touching that no longer
  // meet are dropped at once, and ones that meet again are found (and report) at the next contact
  // pass. The layers are read when two colliders first overlap. Debris meets every solid collider
  // whatever its layer, and rays see every layer they ask for.
  void SetLayersMeet(int a, int b, bool meet);
  bool LayersMeet(int a, int b) const;
  static constexpr int kMaxLayers = 32;

 private:
  friend class Body;
  friend class Collider;
  friend class DebrisBody;
  struct Bullet;

  struct PairKey {
    std::uint64_t a, b;  // collider serials, a < b
    friend auto operator<=>(const PairKey&, const PairKey&) = default;
  };
  struct Touch {
    PairKey key;
    Collider* a;
    Collider* b;
    Vec3 point;
  };
  struct NewContact {
    Ref<Collider> a, b;
    Vec3 point;
  };

  // Called by colliders from OnEnable / OnDisable / OnPlacementChanged.
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void MarkDirty(Collider& collider);
  void ForgetShape(Collider& collider);
  // A Body below `node` came or went: its colliders find their Body again.
  void RefreshBodies(Node& node);
  // The collider's node changed parent: it may have left its Body or come under one.
  void RefreshBody(Collider& collider);

  void Insert(Collider& collider);
  void Extract(Collider& collider);
  void Sync(Collider& collider);
  void FindTouches();
  void Deliver();
  bool DeliverSide(const Ref<Collider>& self, const Ref<Collider>& other, const Vec3& point);
  bool DeliverTo(Node& node, const Ref<Collider>& self, const Ref<Collider>& other, const Vec3& point);
  bool AnyDebrisAwake() const;
  void RebuildTreeIfSettled();
  void NotePoolUse();

  std::unique_ptr<Bullet> m_bt;
  Vec3 m_gravity{0.0f, -9.81f, 0.0f};
  std::uint64_t m_nextSerial = 1;
  std::size_t m_colliderCount = 0;
  std::vector<Collider*> m_dirty;      // colliders to sync; each at most once (Collider::m_queued)
  std::vector<Collider*> m_staleable;  // in-scene colliders whose shape can go stale without moving
  std::vector<Collider*> m_scratch;    // RefreshBodies' list
  std::vector<PairKey> m_touching;     // pairs touching after the last pass, sorted
  std::vector<Touch> m_found;          // this pass's touching pairs
  std::vector<NewContact> m_newContacts;
  std::vector<std::unique_ptr<DebrisBody>> m_debris;
  std::size_t m_debrisMade = 0;  // gives each new body its own waiting place
  std::size_t m_insertsSinceRebuild = 0;
  int m_passesSinceInsert = 0;
  PoolUse m_mostPoolUse;
  bool m_staticMoved = false;         // a static collider moved or left: resting debris may have lost its floor
  std::uint32_t m_meets[kMaxLayers];  // bit b of m_meets[a]: layers a and b meet
};

}  // namespace qw
