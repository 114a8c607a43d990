// A frame of the track viewer on a shipped track (Canyon) at 1280x720, drawn through the real GL
// renderer on the offscreen driver: the flume, the sky and, where the viewer's scene has them,
// the ground, scenery and fog. Reports the frame's draw calls beside its time. Mesa's llvmpipe
// draws on the CPU, so the time is a ceiling for a phone's GPU, not a prediction; LP_NUM_THREADS=0
// gives the single-thread figure.
//
// Measured (release, LP_NUM_THREADS=0, Canyon at 1280x720, a shared machine, so +-10 %):
//   before, the full-screen sky drawn first with two matrix products per pixel, no world: 28.2 ms, 4 draw calls
//   the sky as a vertex-coloured grid after the opaque pass, no world (/0/0):            21.7 ms, 4 draw calls
//   with ground, scenery and fog (/0/1):                                                 35 ms,   9 draw calls
//   and 4x multisampling (/4/1), which llvmpipe pays per sample:                         84-103 ms, 9 draw calls
// With llvmpipe's threads: 3.0 ms, 4.4 ms and 8.6 ms. Building the Canyon's scenery: 2.0-2.3 ms.
// Lit and fogged per vertex, untextured programs, the sky's quads below the horizon dropped (one thread,
// both builds side by side on a loaded machine): /0/0 17.9 -> 11.1 ms, /0/1 30.1 -> 16.7 ms, /4/1 71 -> 35 ms;
// the level view at 1280x720 51.7 -> 25.6 ms, at 540x960 32.5 -> 19.0 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "GameComponents.h"
#include "app/App.h"
#include "level/Scenery.h"
#include "platform/Platform.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackViewer.h"

namespace {

using namespace qw;

// One viewer scene drawn frame after frame: scene is the viewer's, flag and value what it views.
void RunView(benchmark::State& state, int width, int height, const char* scene, const char* flag, const char* value) {
  const int multisample = static_cast<int>(state.range(0));
  const bool world = state.range(1) != 0;
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  AppOptions options;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = scene;
  options.fixedDt = 1.0f / 60.0f;
  options.gameValues = {{flag, value}};
  WindowOptions window;
  window.width = width;
  window.height = height;
  window.vsync = false;
  window.hidden = true;
  window.multisample = multisample;
  std::string error;
  std::unique_ptr<Platform> platform = CreateSdlPlatform(window, error);
  if (!platform) {
    state.SkipWithError(error.c_str());
    return;
  }
  App app(options, {&RegisterGameComponents}, std::move(platform));
  if (!app.Start()) {
    state.SkipWithError("the viewer did not start");
    return;
  }
  if (!world)
    if (Node* ground = app.GetWorld().Find("Ground")) ground->SetActive(false);
  for (int i = 0; i < 60; ++i) app.RunOneFrame();  // uploads settle, the camera is under way
  double drawCalls = 0;
  for (auto _ : state) {
    app.RunOneFrame();
    drawCalls += app.GetPlatform().DrawCalls();
  }
  state.counters["draw calls"] = benchmark::Counter(drawCalls / static_cast<double>(state.iterations()));
}

// Arguments: multisample samples asked for (0: none; 4: what the game asks for), and whether the
// ground and scenery are shown (0: the flume under the sky alone, as before there was a world).
void BM_TrackView1280x720(benchmark::State& state) {
  RunView(state, 1280, 720, "scenes/TrackViewer", "--view-track", "tracks/Canyon");
}
void BM_TrackView540x960(benchmark::State& state) {
  RunView(state, 540, 960, "scenes/TrackViewer", "--view-track", "tracks/Canyon");
}
// Level 0 and the level after it with all their content (ramps, posts, coins) in their scenery.
void BM_LevelView1280x720(benchmark::State& state) {
  RunView(state, 1280, 720, "scenes/LevelViewer", "--view-level", "0");
}
void BM_LevelView540x960(benchmark::State& state) {
  RunView(state, 540, 960, "scenes/LevelViewer", "--view-level", "0");
}

// Making the ground and scenery around the Canyon track (what a level's set-up adds), no window.
void BM_SceneryBuildCanyon(benchmark::State& state) {
  AppOptions options;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/TrackViewer";
  options.fixedDt = 1.0f / 60.0f;
  options.gameValues = {{"--view-track", "tracks/Canyon"}};
  App app(options, {&RegisterGameComponents}, std::make_unique<NullPlatform>(540, 960));
  if (!app.Start() || !app.RunOneFrame()) {
    state.SkipWithError("the track viewer did not start");
    return;
  }
  auto* viewer = app.GetWorld().Root().GetComponentInChildren<TrackViewer>();
  const Track* track = viewer ? viewer->ViewedTrack() : nullptr;
  if (!track) {
    state.SkipWithError("no track");
    return;
  }
  for (auto _ : state) {
    Node& node = app.GetWorld().CreateNode("Ground");
    benchmark::DoNotOptimize(node.AddComponent<Scenery>().Build(*track));
    state.PauseTiming();
    app.GetWorld().Destroy(node);
    app.RunOneFrame();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_SceneryBuildCanyon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackView1280x720)->Args({0, 0})->Args({0, 1})->Args({4, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackView540x960)->Args({0, 0})->Args({0, 1})->Args({4, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelView1280x720)->Args({0, 1})->Args({4, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelView540x960)->Args({0, 1})->Args({4, 1})->Unit(benchmark::kMillisecond);

}  // namespace
