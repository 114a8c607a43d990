// What the scene runtime costs per frame and per copy. Levels are built by copying templates and play
// runs a World::Step per frame, so these are the numbers a phone's frame budget has to absorb.
// Benchmarks only report; they never decide whether a number is good enough.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "core/Math.h"
#include "core/Time.h"
#include "scene/Component.h"
#include "scene/Node.h"
#include "scene/Spinner.h"
#include "scene/World.h"

namespace {

using qw::Node;
using qw::Vec3;
using qw::World;

constexpr float kFrame = 1.0f / 60.0f;

// A floating prop: bobs on the water around where it was placed. Carries the handful of designer
// values a typical game component has, so copying a template pays for realistic field lists.
class Bobber : public qw::Component {
  QW_COMPONENT(Bobber)

 public:
  float Amplitude = 0.15f;
  float Frequency = 1.3f;
  float Phase = 0.0f;
  Vec3 Drift{0.0f, 0.0f, 0.2f};
  int Lane = 0;
  bool FollowsWater = true;
  std::string Tag = "prop";
  qw::RGBA Tint{1.0f, 1.0f, 1.0f, 1.0f};

  void VisitFields(qw::FieldVisitor& v) override {
    v("Amplitude", Amplitude);
    v("Frequency", Frequency);
    v("Phase", Phase);
    v("Drift", Drift);
    v("Lane", Lane);
    v("FollowsWater", FollowsWater);
    v("Tag", Tag);
    v("Tint", Tint);
  }
  void Start() override { m_base = GetNode().LocalPosition(); }
  void Update() override {
    const float t = static_cast<float>(GetTime().GameTime());
    Vec3 p = m_base + Drift * std::sin(t * 0.1f + Phase);
    p.y += Amplitude * std::sin(t * Frequency + Phase);
    GetNode().SetLocalPosition(p);
  }

 private:
  Vec3 m_base{0.0f};
};

// A boat-sized template of 50 nodes: a root, seven parts with six pieces each, a few spinners (flags,
// propeller, lights) and bobbers on the loose pieces.
std::unique_ptr<Node> MakeBoatTemplate() {
  static const char* const kParts[] = {"Hull", "Deck", "Mast", "Wake", "Crew", "Lights", "Cargo"};
  std::unique_ptr<Node> root = Node::NewTemplate("Boat");
  root->AddComponent<Bobber>().Amplitude = 0.05f;
  int index = 0;
  for (const char* part : kParts) {
    Node& branch = root->AddChild(Node::NewTemplate(part));
    branch.SetLocalPosition({0.0f, 0.2f * static_cast<float>(index), 0.0f});
    if (index % 2 == 0) branch.AddComponent<qw::Spinner>().DegreesPerSecond = 45.0f;
    for (int i = 0; i < 6; ++i) {
      Node& piece = branch.AddChild(Node::NewTemplate(std::string(part) + "Piece" + std::to_string(i)));
      piece.SetLocalPosition({0.1f * static_cast<float>(i), 0.0f, 0.0f});
      if (i % 3 == 0) {
        Bobber& b = piece.AddComponent<Bobber>();
        b.Phase = static_cast<float>(i);
        b.Lane = index;
        b.Tag = part;
      }
    }
    ++index;
  }
  return root;
}

std::size_t CountNodes(const Node& node) {
  std::size_t n = 1;
  for (std::size_t i = 0; i < node.ChildCount(); ++i) n += CountNodes(*node.Child(i));
  return n;
}

void BM_InstantiateBoat(benchmark::State& state) {
  World world(7);
  const std::unique_ptr<Node> boat = MakeBoatTemplate();
  const std::size_t nodes = CountNodes(*boat);
  // Copies are destroyed in batches outside the timed region; a destroyed copy is deleted at the end
  // of the next frame, so memory stays flat however many iterations run.
  constexpr int kBatch = 32;
  std::vector<Node*> copies;
  copies.reserve(kBatch);
  for (auto _ : state) {
    copies.push_back(&world.Instantiate(*boat));
    if (copies.size() == kBatch) {
      state.PauseTiming();
      for (Node* copy : copies) world.Destroy(*copy);
      copies.clear();
      world.Step(kFrame);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nodes));
  state.counters["copies/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(std::to_string(nodes) + " nodes per copy; items = nodes");
}
BENCHMARK(BM_InstantiateBoat);

// A level's worth of live props: ten segments of a hundred props, alternating spinners and bobbers.
void AddLiveProps(World& world, int count) {
  constexpr int kPerSegment = 100;
  Node* segment = nullptr;
  for (int i = 0; i < count; ++i) {
    if (i % kPerSegment == 0) segment = &world.CreateNode("Segment" + std::to_string(i / kPerSegment));
    Node& prop = world.CreateNode("Prop", segment);
    prop.SetLocalPosition({static_cast<float>(i % 7), 0.0f, static_cast<float>(i)});
    if (i % 2 == 0) {
      prop.AddComponent<qw::Spinner>().DegreesPerSecond = 30.0f + static_cast<float>(i % 60);
    } else {
      prop.AddComponent<Bobber>().Phase = static_cast<float>(i) * 0.37f;
    }
  }
}

// Pools keep their spare copies below an inactive node: they have awoken but receive no frame steps.
void AddInactivePool(World& world, int count) {
  Node& pool = world.CreateNode("Pool");
  pool.SetActive(false);
  for (int i = 0; i < count; ++i) {
    Node& spare = world.CreateNode("Spare", &pool);
    spare.AddComponent<Bobber>();
    spare.AddComponent<qw::Spinner>();
  }
}

void RunFrames(benchmark::State& state, World& world) {
  world.Step(kFrame);  // every component runs Start outside the measurement
  const std::size_t active = world.ActiveComponentCount();
  const std::int64_t allocationsBefore = AllocationCount();
  for (auto _ : state) world.Step(kFrame);
  const auto allocations = static_cast<double>(AllocationCount() - allocationsBefore);
  state.counters["allocs/frame"] = allocations / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(active));
  state.SetLabel(std::to_string(active) + " active components; items = component updates");
}

void BM_Step1000Active(benchmark::State& state) {
  World world(7);
  AddLiveProps(world, 1000);
  RunFrames(state, world);
}
BENCHMARK(BM_Step1000Active);

void BM_Step1000ActivePlus1000Pooled(benchmark::State& state) {
  World world(7);
  AddLiveProps(world, 1000);
  AddInactivePool(world, 1000);
  RunFrames(state, world);
}
BENCHMARK(BM_Step1000ActivePlus1000Pooled);

// What a pool pays to hand a copy out and take it back: a 50-node boat moved onto the flume and
// activated (enable hooks on every component), then moved back and deactivated.
void BM_ActivateAndDeactivateBoat(benchmark::State& state) {
  World world(7);
  const std::unique_ptr<Node> boat = MakeBoatTemplate();
  boat->SetActive(false);
  Node& shelf = world.CreateNode("Pool");
  Node& track = world.CreateNode("Track");
  Node& copy = world.Instantiate(*boat, &shelf);
  world.Step(kFrame);
  const std::int64_t allocationsBefore = AllocationCount();
  for (auto _ : state) {
    copy.SetParent(&track, false);
    copy.SetActive(true);
    copy.SetParent(&shelf, true);
    copy.SetActive(false);
    world.Step(kFrame);
  }
  const auto allocations = static_cast<double>(AllocationCount() - allocationsBefore);
  state.counters["allocs/cycle"] = allocations / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ActivateAndDeactivateBoat);

}  // namespace
