// What finding the main camera costs: during play it reads the list of enabled cameras; while a
// scene wakes (before its cameras are enabled) it searches the scene's active nodes. Both in a
// scene of 4,000 nodes with the UI camera listed first.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/World.h"

namespace {

using namespace qw;

constexpr int kNodes = 4000;

// Time spent in the look-ups from Seeker::Awake.
double ms_searchSeconds = 0;

// Asks for the main camera from its creation hook, as the game's start-up does, and times it.
class Seeker : public Component {
  QW_COMPONENT(Seeker)

 public:
  void Awake() override {
    RenderScene& scene = RenderScene::Of(GetWorld());
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(scene.MainCamera());
    ms_searchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

// A scene root with a UI camera, kNodes props in rows of 40, and the main camera last (the
// search's worst case).
std::unique_ptr<Node> Scene(bool seeker) {
  auto root = Node::NewTemplate("Main");
  if (seeker) root->AddComponent<Seeker>();
  root->AddChild(Node::NewTemplate("UICamera")).AddComponent<Camera>().IsMain = false;
  for (int row = 0; row < kNodes / 40; ++row) {
    Node& folder = root->AddChild(Node::NewTemplate("Row"));
    for (int i = 0; i < 39; ++i) folder.AddChild(Node::NewTemplate("Prop"));
  }
  root->AddChild(Node::NewTemplate("Main Camera")).AddComponent<Camera>();
  return root;
}

void BM_MainCameraDuringPlay(benchmark::State& state) {
  World world;
  world.Instantiate(*Scene(false));
  RenderScene& scene = RenderScene::Of(world);
  for (auto _ : state) benchmark::DoNotOptimize(scene.MainCamera());
}
BENCHMARK(BM_MainCameraDuringPlay);

// Making the whole scene with one look-up from the root's Awake; "search_us" is that look-up alone.
void BM_SceneCopyWithMainCameraLookupAtAwake(benchmark::State& state) {
  const auto scene = Scene(true);
  ms_searchSeconds = 0;
  for (auto _ : state) {
    World world;
    world.Instantiate(*scene);
  }
  state.counters["search_us"] = ms_searchSeconds * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SceneCopyWithMainCameraLookupAtAwake)->Unit(benchmark::kMicrosecond);

}  // namespace
