// What the physics scene costs per frame on a race-sized track: 9 racers (moving box colliders)
// driving along a flume among 400 static colliders (the flume's triangle mesh, the water strip,
// props, coins and ducks, some of them triggers), each racer casting 4 short rays down at its
// corners on the Water and the Prop layers. The contact pass, the first-contact reports and the
// rays run in the frame as the game runs them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "support/AllocationCounter.h"
#include "physics/Body.h"
#include "physics/Contact.h"
#include "physics/MeshCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/PrimitiveColliders.h"
#include "scene/Layers.h"
#include "scene/World.h"

namespace {

using namespace qw;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSegments = 256;
constexpr int kAcross = 32;
constexpr float kLength = 400.0f;
constexpr float kRadius = 4.0f;
constexpr float kWaterLevel = 1.2f;
constexpr int kRacers = 9;

// The flume's centre line: a gentle S in x along z.
float CentreX(float z) { return 12.0f * std::sin(z / 60.0f); }

// A half pipe of kSegments rings of kAcross vertices, and the water strip lying in it.
void BuildTrack(Mesh& flume, Mesh& water) {
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> triangles;
  for (int s = 0; s < kSegments; ++s) {
    const float z = kLength * static_cast<float>(s) / (kSegments - 1);
    for (int a = 0; a < kAcross; ++a) {
      const float angle = (-100.0f + 200.0f * static_cast<float>(a) / (kAcross - 1)) * Math::kDeg2Rad;
      vertices.push_back({CentreX(z) + kRadius * std::sin(angle), kRadius - kRadius * std::cos(angle), z});
    }
  }
  for (int s = 0; s + 1 < kSegments; ++s)
    for (int a = 0; a + 1 < kAcross; ++a) {
      const auto i = static_cast<std::uint32_t>(s * kAcross + a);
      const auto next = i + kAcross;
      triangles.insert(triangles.end(), {i, next, i + 1, i + 1, next, next + 1});
    }
  flume.SetVertices(vertices);
  flume.SetTriangles(triangles);

  vertices.clear();
  triangles.clear();
  const float halfWidth = 3.0f;
  for (int s = 0; s < kSegments; ++s) {
    const float z = kLength * static_cast<float>(s) / (kSegments - 1);
    vertices.push_back({CentreX(z) - halfWidth, kWaterLevel, z});
    vertices.push_back({CentreX(z) + halfWidth, kWaterLevel, z});
  }
  for (std::uint32_t s = 0; s + 1 < kSegments; ++s) {
    const std::uint32_t i = 2 * s;
    triangles.insert(triangles.end(), {i, i + 2, i + 1, i + 1, i + 2, i + 3});
  }
  water.SetVertices(vertices);
  water.SetTriangles(triangles);
}

template <class T>
T& AddStatic(World& world, const char* name, int layer, const Vec3& position) {
  Node& node = world.CreateNode(name);
  node.SetLayer(layer);
  node.SetLocalPosition(position);
  node.SetActive(false);  // sizes set below count from the activation
  return node.AddComponent<T>();
}

// Drives along the flume, a little each frame, and looks down at its four corners, as a racer does.
class Racer : public Component {
  QW_COMPONENT(Racer)

 public:
  float z = 0.0f;
  float lane = 0.0f;
  int contacts = 0;
  int hits = 0;

  void Update() override {
    z += 0.3f;  // 18 m/s
    if (z > kLength - 10.0f) z = 10.0f;
    GetNode().SetLocalPosition({CentreX(z) + lane, kWaterLevel + 0.2f, z});
    PhysicsWorld& physics = PhysicsWorld::Of(GetWorld());
    const Vec3 corners[] = {{-0.5f, 1, -1}, {0.5f, 1, -1}, {-0.5f, 1, 1}, {0.5f, 1, 1}};
    for (const Vec3& corner : corners) {
      const Vec3 from = GetNode().TransformPoint(corner);
      RaycastHit hit;
      hits += physics.Raycast(from, Dir::Down, 2.0f, Layers::Water, hit) ? 1 : 0;
      hits += physics.Raycast(from, Dir::Down, 2.0f, Layers::Prop, hit) ? 1 : 0;
    }
  }
  void OnContact(const Contact&) override { ++contacts; }
};

struct Track {
  World world{7};
  Mesh flume, water;
  std::vector<Racer*> racers;
  int statics = 0;
};

void Build(Track& t) {
  World& world = t.world;
  BuildTrack(t.flume, t.water);
  AddStatic<MeshCollider>(world, "Flume", Layers::Default, {0, 0, 0}).SetSharedMesh(&t.flume);
  AddStatic<MeshCollider>(world, "Water", Layers::Water, {0, 0, 0}).SetSharedMesh(&t.water);
  t.statics = 2;
  // 398 more along the course: crates on the banks and in the water, coins (triggers) over the
  // lanes, ducks bobbing, and trigger slabs on the water at the curves.
  for (int i = 0; t.statics < 400; ++i, ++t.statics) {
    const float z = 5.0f + static_cast<float>(i) * (kLength - 10.0f) / 398.0f;
    const float x = CentreX(z);
    switch (i % 5) {
      case 0: {
        auto& crate =
            AddStatic<BoxCollider>(world, "Crate", Layers::Prop, {x + (i % 2 ? 2.2f : -2.2f), kWaterLevel, z});
        crate.Size = {0.8f, 0.8f, 0.8f};
        break;
      }
      case 1:
      case 2: {
        auto& coin = AddStatic<SphereCollider>(world, "Coin", Layers::Pickup,
                                               {x + static_cast<float>(i % 3 - 1), kWaterLevel + 0.6f, z});
        coin.Radius = 0.4f;
        coin.IsTrigger = true;
        break;
      }
      case 3: {
        auto& duck = AddStatic<SphereCollider>(world, "Duck", Layers::Enemy, {x - 1.5f, kWaterLevel + 0.2f, z});
        duck.Radius = 0.35f;
        break;
      }
      default: {
        auto& slab = AddStatic<BoxCollider>(world, "CurveSlab", Layers::Water, {x, kWaterLevel, z});
        slab.Size = {6.0f, 0.1f, 1.0f};
        slab.IsTrigger = true;
        break;
      }
    }
    world.Root().Child(world.Root().ChildCount() - 1)->SetActive(true);
  }
  for (int i = 0; i < kRacers; ++i) {
    Node& node = world.CreateNode("Racer");
    node.SetLayer(Layers::Player);
    node.AddComponent<Body>();
    auto& hull = node.AddComponent<BoxCollider>();
    hull.Size = {1.0f, 0.6f, 2.0f};
    Racer& racer = node.AddComponent<Racer>();
    racer.z = 10.0f + 3.0f * static_cast<float>(i);
    racer.lane = static_cast<float>(i % 3 - 1);
    t.racers.push_back(&racer);
  }
}

void BM_PhysicsFrame9Racers400Statics(benchmark::State& state) {
  Track t;
  Build(t);
  for (int i = 0; i < 300; ++i) t.world.Step(kFrame);  // every list has grown to its size
  const std::int64_t allocationsBefore = AllocationCount();
  int contactsBefore = 0;
  for (Racer* r : t.racers) contactsBefore += r->contacts;
  for (auto _ : state) t.world.Step(kFrame);
  const auto allocations = static_cast<double>(AllocationCount() - allocationsBefore);
  int contacts = -contactsBefore;
  for (Racer* r : t.racers) contacts += r->contacts;
  const auto frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = allocations / frames;
  state.counters["newContacts/frame"] = contacts / frames;
  state.counters["rays/frame"] = kRacers * 8;
  state.counters["colliders"] = static_cast<double>(PhysicsWorld::Of(t.world).ColliderCount());
}
BENCHMARK(BM_PhysicsFrame9Racers400Statics);

// The rays alone, for their share of the frame.
void BM_Raycast2UnitsDown(benchmark::State& state) {
  Track t;
  Build(t);
  for (int k = 0; k < 10; ++k) t.world.Step(kFrame);  // the level's colliders settle in the broadphase
  PhysicsWorld& physics = PhysicsWorld::Of(t.world);
  RaycastHit hit;
  int i = 0;
  for (auto _ : state) {
    const float z = 10.0f + static_cast<float>(i++ % 380);
    benchmark::DoNotOptimize(physics.Raycast({CentreX(z), kWaterLevel + 1.0f, z}, Dir::Down, 2.0f,
                                             (i & 1) ? Layers::Water : Layers::Prop, hit));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Raycast2UnitsDown);

// A crate smashed into 24 pieces on the flume each cycle: launch them all, let them fly for a
// second, park them again. Shows that launching and parking pooled debris allocates nothing.
void BM_DebrisSmashFlyAndPark(benchmark::State& state) {
  Track t;
  Build(t);
  PhysicsWorld& physics = PhysicsWorld::Of(t.world);
  std::vector<DebrisBody*> pieces;
  for (int i = 0; i < 24; ++i) pieces.push_back(&physics.CreateDebrisBody());
  auto cycle = [&] {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const float a = static_cast<float>(i) * 0.26f;
      pieces[i]->Launch({CentreX(100.0f), 3.0f, 100.0f}, kIdentity, Vec3(0.1f + 0.01f * static_cast<float>(i % 5)),
                        0.5f, {3.0f * std::cos(a), 4.0f, 3.0f * std::sin(a)}, {1.0f, 2.0f, 0.5f});
    }
    for (int frame = 0; frame < 60; ++frame) t.world.Step(kFrame);
    for (DebrisBody* piece : pieces) piece->Park();
  };
  cycle();  // Bullet's pools and lists grow to their size
  const std::int64_t allocationsBefore = AllocationCount();
  for (auto _ : state) cycle();
  const auto allocations = static_cast<double>(AllocationCount() - allocationsBefore);
  state.counters["allocs/cycle"] = allocations / static_cast<double>(state.iterations());
  state.counters["frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 60.0,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DebrisSmashFlyAndPark)->Unit(benchmark::kMillisecond);

}  // namespace
