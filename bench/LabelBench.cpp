// What the flip-bonus labels cost: eight racers on water under the chase camera, with and without
// the shipped label (effects/BonusEffect) handed out above one of them every eighth frame, so eight
// are up at once, each going back to its pool after its second. Drawn through the real GL renderer
// on the offscreen driver, and headless for the scene-side share (layout, text and sprite refresh).
// Allocations per frame are reported, never checked.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GameComponents.h"
#include "app/App.h"
#include "flow/ObjectPool.h"
#include "players/Player.h"
#include "presentation/FlipBonus.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"
#include "support/AllocationCounter.h"

namespace {

using namespace qw;

class BenchRacer : public Player {
  QW_COMPONENT(BenchRacer)

 public:
  void OnBoatCollision() override {}
  void Update() override {}
};

struct RaceScene {
  std::unique_ptr<App> app;
  Mesh box{"Box"};
  Material water{"Unlit", "Water"};
  Material hull{"Lit", "Hull"};
  std::vector<BenchRacer*> racers;
  std::unique_ptr<ObjectPool> labels;
  Node* eye = nullptr;
};

void Build(RaceScene& scene) {
  World& world = scene.app->GetWorld();
  Primitives::Box(scene.box);
  scene.water.SetColor(RGBA{0.15f, 0.77f, 0.88f, 0.85f});
  scene.water.Blend = BlendMode::Alpha;
  scene.hull.SetColor(RGBA{1.0f, 0.35f, 0.37f, 1.0f});
  world.CreateNode("Sun").AddComponent<Light>();
  Node& waterNode = world.CreateNode("Water");
  waterNode.SetLocalPosition({0, -0.3f, 10});
  waterNode.SetLocalScale({8, 0.2f, 40});
  waterNode.AddComponent<MeshFilter>().SetMesh(&scene.box);
  waterNode.AddComponent<MeshRenderer>().SetSharedMaterial(0, &scene.water);
  for (int i = 0; i < 8; ++i) {
    Node& node = world.CreateNode("Racer");
    node.SetLocalPosition({static_cast<float>(i % 4) * 1.6f - 2.4f, 0, static_cast<float>(i / 4) * 3.0f});
    scene.racers.push_back(&node.AddComponent<BenchRacer>());
    Node& hull = world.CreateNode("Hull", &node);
    hull.SetLocalScale({1, 0.5f, 2});
    hull.AddComponent<MeshFilter>().SetMesh(&scene.box);
    hull.AddComponent<MeshRenderer>().SetSharedMaterial(0, &scene.hull);
  }
  scene.eye = &world.CreateNode("Main Camera");
  scene.eye->AddComponent<Camera>();
  Node& poolNode = world.CreateNode("BonusEffects");
  scene.labels = std::make_unique<ObjectPool>("BonusEffects", world.GetResources()->LoadTemplate("effects/BonusEffect"),
                                              poolNode, 8);
}

void RunFrames(benchmark::State& state, bool draw, bool labels) {
  AppOptions options;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/Empty";
  options.fixedDt = 1.0f / 60.0f;
  options.dataDir = "";
  std::unique_ptr<Platform> platform;
  if (draw) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions window;
    window.width = 540;
    window.height = 960;
    window.vsync = false;
    window.hidden = true;
    std::string error;
    platform = CreateSdlPlatform(window, error);
    if (!platform) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  RaceScene scene;
  scene.app =
      std::make_unique<App>(options, std::vector<App::Registration>{&RegisterGameComponents}, std::move(platform));
  if (!scene.app->Start()) {
    state.SkipWithError("the app did not start");
    return;
  }
  Build(scene);
  int frame = 0;
  auto step = [&] {
    // The camera sways behind the racers, so the labels turn and their text is seen at a few sizes.
    const float sway = static_cast<float>(frame % 120) / 120.0f;
    scene.eye->SetLocalPosition({4.0f * sway - 2.0f, 4.6f, -4.6f - 2.0f * sway});
    scene.eye->SetLocalRotation(Math::LookRotation(Vec3(0, 0, 3) - scene.eye->LocalPosition(), Dir::Up));
    if (labels && frame % 8 == 0)
      if (Node* label = scene.labels->AllocateObject()) {
        const int flips = 1 + frame / 8 % 4;
        label->GetComponent<FlipBonus>()->Setup(*scene.racers[static_cast<std::size_t>(frame / 8 % 8)], flips * 5,
                                                flips, *scene.labels);
      }
    scene.app->RunOneFrame();
    ++frame;
  };
  for (int i = 0; i < 240; ++i) step();  // uploads, atlases and lists settle
  const std::int64_t before = AllocationCount();
  for (auto _ : state) step();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations()));
  state.counters["labels"] = static_cast<double>(scene.labels->ActiveObjects.size());
  scene.labels.reset();
  scene.app.reset();
}

void BM_Frame8RacersOffscreen(benchmark::State& state) { RunFrames(state, true, false); }
void BM_Frame8RacersWith8LabelsOffscreen(benchmark::State& state) { RunFrames(state, true, true); }
void BM_Frame8RacersHeadless(benchmark::State& state) { RunFrames(state, false, false); }
void BM_Frame8RacersWith8LabelsHeadless(benchmark::State& state) { RunFrames(state, false, true); }

}  // namespace

BENCHMARK(BM_Frame8RacersOffscreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame8RacersWith8LabelsOffscreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame8RacersHeadless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame8RacersWith8LabelsHeadless)->Unit(benchmark::kMicrosecond);
