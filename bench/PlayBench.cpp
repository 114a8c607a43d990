// What a frame of the real game costs the CPU, headless: the shipped main scene run by the
// application at a fixed frame time (1/30 s, as the autoplay bot plays), either the demo behind the
// home panel or the bot's run through the levels (panels, level ends and the next levels, flips,
// coins, ducks), with N racers on every level (the user's and N - 1 computer racers). Each
// iteration is one frame, its CPU time measured on its own; besides the mean (Time) the counters give
// the median, the 99th percentile and the slowest frame (a level set-up), the 99th percentile of wall
// time, and the frames' allocations (those of the frames that set levels up). Pin it to cores of its
// own and repeat:
//   taskset -c 10,11 build/release/bench/quillwave_bench --benchmark_filter=BM_Play --benchmark_repetitions=5

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameComponents.h"
#include "app/App.h"
#include "core/Log.h"
#include "flow/Game.h"
#include "flow/GameSettings.h"
#include "flow/Main.h"
#include "scene/World.h"
#include "support/AllocationCounter.h"

namespace {

using namespace qw;

constexpr float kFrameTime = 1.0f / 30.0f;
constexpr int kFrames = 6000;  // 200 s of game time: the bot's run passes four or five levels' ends

struct PlayScene {
  std::filesystem::path data;
  std::unique_ptr<App> app;
  Main* main = nullptr;

  explicit PlayScene(bool autoplay) {
    Log::SetMinLevel(LogLevel::Warning);  // levels log their placement, racers their ramps, the bot its taps
    AppOptions options;
    options.headless = true;
    options.fixedDt = kFrameTime;
    options.seed = 20261225;
    options.seedGiven = true;
    options.assetsDir = QW_ASSETS_DIR;
    data = std::filesystem::temp_directory_path() / ("qw-bench-play-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    options.dataDir = data.string();
    options.noServices = true;
    if (autoplay) options.gameValues.emplace_back(std::string(Main::kAutoplayFlag), "");
    app = std::make_unique<App>(options, std::vector<App::Registration>{&RegisterGameComponents});
    if (!app->Start()) return;
    main = app->GetWorld().Find("Main")->GetComponent<Main>();
  }
  ~PlayScene() {
    app.reset();
    std::filesystem::remove_all(data);
    Log::SetMinLevel(LogLevel::Info);
  }

  // Every level races this many boats (and the demo already running is set up again with them).
  void SetRacers(int racers) {
    for (LevelDetails& level : GameSettings::Instance(app->GetWorld()).Levels) level.AIPlayerCount = racers - 1;
    main->ShowHomScreen();
  }
};

// The CPU time this thread has used, in seconds.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Each frame's CPU time is the iteration's time; its wall time is kept too (a frame that saves the
// record waits for the disk, which costs no CPU).
void TimeFrames(benchmark::State& state, PlayScene& scene) {
  std::vector<double> cpu, wall;
  cpu.reserve(kFrames);
  wall.reserve(kFrames);
  const std::int64_t allocations = AllocationCount();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = ThreadSeconds();
    scene.app->RunOneFrame();
    const double seconds = ThreadSeconds() - startCpu;
    wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.SetIterationTime(seconds);
    cpu.push_back(seconds);
  }
  // Before the counters below, whose names the benchmark library stores as they are set.
  const auto allocated = static_cast<double>(AllocationCount() - allocations);
  if (cpu.empty()) return;
  const auto at = [](std::vector<double>& times, double fraction) {
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(times.size())))] *
           1e3;
  };
  state.counters["median_ms"] = at(cpu, 0.5);
  state.counters["p99_ms"] = at(cpu, 0.99);
  state.counters["max_ms"] = cpu.back() * 1e3;
  state.counters["wall_p99_ms"] = at(wall, 0.99);
  state.counters["racers"] = static_cast<double>(scene.main->Game()->OrderedPlayers().size());
  state.counters["allocs"] = allocated;
}

// The demo behind the home panel with N racers.
void BM_PlayDemoFrame(benchmark::State& state) {
  PlayScene scene(false);
  if (!scene.main) {
    state.SkipWithError("the game did not start");
    return;
  }
  scene.SetRacers(static_cast<int>(state.range(0)));
  for (int i = 0; i < 300; ++i) scene.app->RunOneFrame();  // every racer under way
  TimeFrames(state, scene);
}
BENCHMARK(BM_PlayDemoFrame)->DenseRange(1, 9)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The bot's run with N racers: it taps play, races, and goes on level after level.
void BM_PlayRaceFrame(benchmark::State& state) {
  PlayScene scene(true);
  if (!scene.main) {
    state.SkipWithError("the game did not start");
    return;
  }
  scene.SetRacers(static_cast<int>(state.range(0)));
  for (int i = 0; i < 600 && scene.main->Game()->Mode() != GameMode::GamePlay; ++i) scene.app->RunOneFrame();
  for (int i = 0; i < 150; ++i) scene.app->RunOneFrame();
  TimeFrames(state, scene);
}
BENCHMARK(BM_PlayRaceFrame)->DenseRange(1, 9)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
