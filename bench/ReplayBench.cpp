// What recording and replay cost: a race frame recorded (the recorder's share of it and its
// allocations), the state hash of a race under way, and reading an hour's recording.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameComponents.h"
#include "app/App.h"
#include "core/Log.h"
#include "flow/Game.h"
#include "flow/Main.h"
#include "input/InputRecording.h"
#include "scene/StateHash.h"
#include "support/AllocationCounter.h"

namespace {

using namespace qw;

// The shipped game recording a race on level 0, past the countdown, the screen held by a touch.
struct RecordedRace {
  std::filesystem::path data;
  std::unique_ptr<App> app;
  Main* main = nullptr;

  RecordedRace() {
    Log::SetMinLevel(LogLevel::Warning);
    data = std::filesystem::temp_directory_path() / ("qw-bench-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    AppOptions options;
    options.headless = true;
    options.fixedDt = 1.0f / 60.0f;
    options.seed = 7;
    options.seedGiven = true;
    options.assetsDir = QW_ASSETS_DIR;
    options.dataDir = data.string();
    options.noServices = true;
    options.touch = "0.5,0.77@1-1.1;0.5,0.5@4.5-100000";
    options.record = (data / "bench.qwr").string();
    app = std::make_unique<App>(options, std::vector<App::Registration>{&RegisterGameComponents});
    if (!app->Start()) return;
    main = app->GetWorld().Find("Main")->GetComponent<Main>();
    for (int i = 0; i < 300; ++i) app->RunOneFrame();
    if (main->Game()->Mode() != GameMode::GamePlay) main = nullptr;
  }
  ~RecordedRace() {
    app.reset();
    std::filesystem::remove_all(data);
    Log::SetMinLevel(LogLevel::Info);
  }
};

// One recorded race frame, with a finger moved each frame as a bot might; compare BM_RaceFrame.
void BM_RecordedRaceFrame(benchmark::State& state) {
  RecordedRace race;
  if (!race.main) {
    state.SkipWithError("the race did not start");
    return;
  }
  const std::int64_t before = AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    race.app->GetInput().FingerMove(Input::ScriptFingerBase + 1, Vec2(270.0f, 480.0f + static_cast<float>(frames % 7)));
    race.app->RunOneFrame();
    ++frames;
  }
  state.counters["allocs/frame"] =
      frames > 0 ? static_cast<double>(AllocationCount() - before) / static_cast<double>(frames) : 0.0;
  state.counters["events"] = static_cast<double>(race.app->Recorder()->Recording().Events.size());
}
BENCHMARK(BM_RecordedRaceFrame)->Unit(benchmark::kMicrosecond);

// The state hash of the race's world: every node's name, flags and world transform.
void BM_StateHashOfARace(benchmark::State& state) {
  RecordedRace race;
  if (!race.main) {
    state.SkipWithError("the race did not start");
    return;
  }
  std::uint64_t hash = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hash ^= race.app->StateHash());
  std::int64_t nodes = 0;
  std::vector<const Node*> open{&race.app->GetWorld().Root()};
  while (!open.empty()) {
    const Node* node = open.back();
    open.pop_back();
    ++nodes;
    for (std::size_t i = 0; i < node->ChildCount(); ++i) open.push_back(node->Child(i));
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_StateHashOfARace)->Unit(benchmark::kMicrosecond);

// Reading an hour at 60 frames a second with an event every other frame (~1.3 MB).
void BM_ReadAnHoursRecording(benchmark::State& state) {
  InputRecording hour;
  hour.Header.Build = "0.1.0-abc123-Release";
  hour.Header.Width = 540;
  hour.Header.Height = 960;
  hour.Header.Scene = "scenes/Main";
  for (std::uint32_t f = 0; f < 60 * 60 * 60; ++f) {
    const std::uint32_t events = f % 2;
    hour.Frames.push_back({1.0f / 60.0f, PauseChange::None, static_cast<std::uint32_t>(hour.Events.size()), events});
    if (events)
      hour.Events.push_back({InputEventKind::FingerMove, false, 1, Vec2(static_cast<float>(f % 540), 400.0f)});
  }
  const std::string bytes = hour.ToBytes();
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(InputRecording::FromBytes(bytes, error));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadAnHoursRecording)->Unit(benchmark::kMillisecond);

}  // namespace
