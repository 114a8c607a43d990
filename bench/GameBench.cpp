// What the game flow costs: a run's set-up (both levels built, the current one filled, the user's
// racer and the computer racers set up on the start line) and one frame of a race with every racer
// driving, on the shipped main scene run headless by the application.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GameComponents.h"
#include "app/App.h"
#include "core/Log.h"
#include "flow/Game.h"
#include "flow/Main.h"
#include "scene/World.h"
#include "support/AllocationCounter.h"

namespace {

using namespace qw;

struct GameScene {
  std::filesystem::path data;
  std::unique_ptr<App> app;
  Main* main = nullptr;

  GameScene() {
    Log::SetMinLevel(LogLevel::Warning);  // levels log their placement, racers their ramps
    AppOptions options;
    options.headless = true;
    options.fixedDt = 1.0f / 60.0f;
    options.assetsDir = QW_ASSETS_DIR;
    data = std::filesystem::temp_directory_path() / ("qw-bench-game-" + std::to_string(::getpid()));
    options.dataDir = data.string();
    options.noServices = true;
    app = std::make_unique<App>(options, std::vector<App::Registration>{&RegisterGameComponents});
    if (!app->Start()) return;
    main = app->GetWorld().Find("Main")->GetComponent<Main>();
  }
  ~GameScene() {
    app.reset();
    std::filesystem::remove_all(data);
    Log::SetMinLevel(LogLevel::Info);
  }
};

// Game::Setup of level n as a real run (the discarded levels go at the end of the frame run after it).
void BM_GameSetup(benchmark::State& state) {
  GameScene scene;
  if (!scene.main) {
    state.SkipWithError("the game did not start");
    return;
  }
  const int level = static_cast<int>(state.range(0));
  for (auto _ : state) {
    scene.main->Game()->Setup(*scene.main, level, false, 0);
    state.PauseTiming();
    scene.app->RunOneFrame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GameSetup)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// One headless frame of a race on level n, the screen held: every racer placed, riding and driving,
// the order taken. The allocations counted are those of events, not of the frame itself: the coin
// counter's new text as coins come in, the record written once a second while it changes.
void BM_RaceFrame(benchmark::State& state) {
  GameScene scene;
  if (!scene.main) {
    state.SkipWithError("the game did not start");
    return;
  }
  scene.main->Game()->Setup(*scene.main, static_cast<int>(state.range(0)), false, 0);
  scene.app->GetInput().SetScriptedHold(true);
  for (int i = 0; i < 200; ++i) scene.app->RunOneFrame();  // past the countdown
  const std::int64_t before = AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    scene.app->RunOneFrame();
    ++frames;
  }
  state.counters["allocs/frame"] =
      frames > 0 ? static_cast<double>(AllocationCount() - before) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_RaceFrame)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace
