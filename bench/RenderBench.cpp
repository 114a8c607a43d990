// What drawing costs: a frame of 500 lit meshes (five primitive kinds, spinning, under a camera and
// a light) drawn through the real GL renderer on the offscreen driver, and the same scene with the
// null platform for the scene-side share. Mesa's llvmpipe renders on the CPU, so the numbers are a
// ceiling for a phone's GPU, not a prediction.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/AllocationCounter.h"
#include "app/App.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"
#include "scene/Spinner.h"

namespace {

using namespace qw;

struct MeshField {
  std::unique_ptr<App> app;
  std::vector<std::unique_ptr<Mesh>> meshes;
  std::vector<std::unique_ptr<Material>> materials;
};

// 500 meshes on a 25 x 20 grid in front of the camera, each with its own spinner.
void Build(MeshField& field) {
  World& world = field.app->GetWorld();
  Node& camera = world.CreateNode("Camera");
  camera.SetLocalPosition({0, 14, -18});
  camera.SetLocalRotation(Math::Euler(35, 0, 0));
  camera.AddComponent<Camera>();
  world.CreateNode("Sun").AddComponent<Light>();
  void (*kinds[])(Mesh&) = {&Primitives::Box, &Primitives::Wedge, [](Mesh& m) { Primitives::Cylinder(m); },
                            [](Mesh& m) { Primitives::Sphere(m); }, [](Mesh& m) { Primitives::Torus(m); }};
  for (auto kind : kinds) {
    field.meshes.push_back(std::make_unique<Mesh>());
    kind(*field.meshes.back());
  }
  for (int i = 0; i < 5; ++i) {
    field.materials.push_back(std::make_unique<Material>("Lit"));
    field.materials.back()->SetColor(
        RGBA{0.3f + 0.15f * static_cast<float>(i), 0.6f, 0.9f - 0.1f * static_cast<float>(i)});
  }
  for (int i = 0; i < 500; ++i) {
    Node& node = world.CreateNode("Prop");
    node.SetLocalPosition({static_cast<float>(i % 25 - 12) * 1.2f, 0.5f, static_cast<float>(i / 25) * 1.2f});
    node.AddComponent<MeshFilter>().SetMesh(field.meshes[static_cast<std::size_t>(i % 5)].get());
    node.AddComponent<MeshRenderer>().SetSharedMaterial(0, field.materials[static_cast<std::size_t>(i % 5)].get());
    node.AddComponent<Spinner>().DegreesPerSecond = 40.0f + static_cast<float>(i % 7) * 10.0f;
  }
}

void RunFrames(benchmark::State& state, bool draw, int width = 540, int height = 960) {
  AppOptions options;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/Empty";
  options.fixedDt = 1.0f / 60.0f;
  std::unique_ptr<Platform> platform;
  if (draw) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions window;
    window.width = width;
    window.height = height;
    window.vsync = false;
    window.hidden = true;
    std::string error;
    platform = CreateSdlPlatform(window, error);
    if (!platform) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  MeshField field;
  field.app =
      std::make_unique<App>(options, std::vector<App::Registration>{&RegisterSceneComponents}, std::move(platform));
  Build(field);
  for (int i = 0; i < 30; ++i) field.app->RunOneFrame();  // uploads and lists settle
  const std::int64_t before = AllocationCount();
  for (auto _ : state) field.app->RunOneFrame();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations()));
  field.app.reset();
}

void BM_Frame500MeshesOffscreen(benchmark::State& state) { RunFrames(state, true); }
void BM_Frame500MeshesHeadless(benchmark::State& state) { RunFrames(state, false); }
// The same draws into a 64 x 64 window: what the draw calls cost with almost no pixels to fill.
void BM_Frame500MeshesTinyWindow(benchmark::State& state) { RunFrames(state, true, 64, 64); }

BENCHMARK(BM_Frame500MeshesOffscreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame500MeshesTinyWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame500MeshesHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
