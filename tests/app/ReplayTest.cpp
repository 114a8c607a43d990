// The command line's scripted touches, recordings and replays, on the engine's showcase scene (the
// game's own runs are replayed in game_tests).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppOptions.h"
#include "app/BuildIdentity.h"
#include "core/Log.h"
#include "input/InputRecording.h"
#include "scene/Component.h"
#include "scene/StateHash.h"
#include "support/TempFolder.h"

using namespace qw;

namespace {

// Notes the app's pause and resume, and whether the screen was held each frame.
class Journal : public Component {
  QW_COMPONENT(Journal)
 public:
  // Not owned. It must be set before the first frame, since the methods below write through it
  // unchecked.
  std::vector<std::string>* lines = nullptr;
  // One line for each stepped frame. Paused frames add none, so the journal also shows how many
  // frames were stepped.
  void Update() override { lines->push_back(Input::Of(GetWorld()).IsScreenHeld() ? "held" : "up"); }
  void OnApplicationPause(bool paused) override { lines->push_back(paused ? "pause" : "resume"); }
};

// A window that pauses at frame 3, comes back at frame 5 and clicks at frames 2 and 6.
class WindowWithAFewEvents final : public Platform {
 public:
  int late = 0;  // every event this many frames later
  void Poll(Input& input, PlatformEvents& events) override {
    // With late = 1 the second poll counts as 1, so the first press comes at the third poll.
    const int polls = ++m_polls - late;
    const Vec2 click{10, 20};
    if (polls == 2 || polls == 6) input.MouseDown(click);
    // Each press is let go one poll later, so a click is held for one frame.
    if (polls == 3 || polls == 7) input.MouseUp(click);
    if (polls == 3 || polls == 5) {
      events.pauseChanged = true;
      events.paused = polls == 3;
      // A window that goes to the background lets go of the pointer, so that no press stays stuck
      // across the pause.
      if (events.paused) input.ReleaseAll();
    }
  }
  int Width() const override { return 300; }
  int Height() const override { return 600; }
  void Render(RenderScene&) override {}
  bool ReadPixels(std::vector<RGBA32>&) override { return false; }
  void Present() override {}
  std::string Describe() const override { return "a few events"; }

 private:
  int m_polls = 0;
};

// Recordings and replays both start from these options, so two runs differ only in what a test
// sets on top. The data folder is cleared and services are off.
AppOptions ShowcaseOptions() {
  AppOptions options;
  options.headless = true;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/Showcase";
  options.dataDir.clear();
  options.noServices = true;
  return options;
}

struct RunResult {
  std::vector<std::string> journal;
  std::optional<std::uint64_t> hash;
  std::int64_t frames = 0;
  bool started = false;
};

// Runs an app until it stops and gathers what a replay must reproduce: the journal, the frame
// count and the hash of the final state. With no platform given, the app makes do with the
// headless options. A refused start is reported through started, with the other fields left at
// their defaults.
RunResult RunToTheEnd(const AppOptions& options, std::unique_ptr<Platform> platform = nullptr) {
  // Declared before the app so that the journal is still there for as long as the component can
  // write to it.
  RunResult run;
  App app(options, {&RegisterSceneComponents}, std::move(platform));
  run.started = app.Start();
  if (!run.started) return run;
  app.GetWorld().CreateNode("Journal").AddComponent<Journal>().lines = &run.journal;
  while (app.RunOneFrame()) {
  }
  // Taken after the last frame but before the app and its world are destroyed.
  run.hash = app.ExitStateHash();
  run.frames = app.GetWorld().GetTime().FrameCount();
  return run;
}

}  // namespace

TEST(AppOptions, ReadsTouchRecordAndReplayFlags) {
  // Touches are written X,Y@START-END and separated by semicolons, with a space allowed after one.
  // The option keeps the text as it was typed.
  ParsedOptions p = ParseAppOptions({"--touch", "0.5,0.77@1-1.1; 0.5,0.5@4-60", "--record", "run.qwr"});
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_EQ("0.5,0.77@1-1.1; 0.5,0.5@4-60", p.options->touch);
  EXPECT_EQ("run.qwr", p.options->record);
  p = ParseAppOptions({"--replay", "run.qwr", "--headless"});
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_EQ("run.qwr", p.options->replay);

  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::string combined = "--replay plays the recorded input, so it takes no --hold, --touch or --record";
  // Pieces are counted from 1, and the error quotes the piece that failed: in the first case piece
  // 1 is fine and piece 2 has x = 2, off the screen. Clashes with --replay are refused in either
  // order of the options.
  const Case cases[] = {
      {{"--touch", "0.5,0.5@1-2;2,0.5@1-2"},
       R"(--touch: piece 2 ("2,0.5@1-2"): the position must lie on the screen (0 to 1 each way))"},
      {{"--touch", "0.5@1"}, R"(--touch: piece 1 ("0.5@1"): expected X,Y@START-END, such as "0.5,0.7@1-1.2")"},
      {{"--touch"}, R"(--touch needs touches such as "0.5,0.77@1-1.1")"},
      {{"--record"}, "--record needs a file name"},
      {{"--replay", ""}, "--replay needs a file name"},
      {{"--replay", "run.qwr", "--hold", "0-1"}, combined},
      {{"--touch", "0.5,0.5@0-1", "--replay", "run.qwr"}, combined},
      {{"--replay", "run.qwr", "--record", "again.qwr"}, combined},
  };
  for (const Case& c : cases) {
    ParsedOptions q = ParseAppOptions(c.args);
    EXPECT_FALSE(q.options) << c.args[0];
    EXPECT_EQ(c.error, q.error);
  }
}

TEST(App, ARecordedRunReplaysWithItsPausesInputAndEnd) {
  test::TempFolder folder("app-replay");
  AppOptions recording = ShowcaseOptions();
  recording.fixedDt = 0.1f;
  // The limit counts stepped frames. The window is paused for polls 3 and 4, so the run takes 14
  // polls to step 12 frames.
  recording.frames = 12;
  recording.hold = "0.85-0.95";  // held in frame 9
  recording.record = (folder / "run.qwr").string();
  LogCapture log;
  const RunResult original = RunToTheEnd(recording, std::make_unique<WindowWithAFewEvents>());
  ASSERT_TRUE(original.started);
  ASSERT_TRUE(original.hash);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "State hash: "));
  // The held entries in the journal below come from two sources: the first two are the window's
  // clicks at polls 2 and 6, and the third is the scripted hold, at game time 0.9 s in the ninth
  // stepped frame.
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Recording of 12 frames written to "));
  // What the journal shows came from the window and the script, so the replay has them to match.
  // The frames in the background step nothing, so the pause and its resume come before one frame.
  EXPECT_EQ((std::vector<std::string>{"up", "held", "pause", "resume", "up", "held", "up", "up", "up", "up", "held",
                                      "up", "up", "up"}),
            original.journal);

  // With no frame time or seed given, and a window of its own whose clicks and pauses come a frame
  // later: the recording's seed, frame times, pauses and input are what count.
  AppOptions replay = ShowcaseOptions();
  replay.replay = recording.record;
  auto window = std::make_unique<WindowWithAFewEvents>();
  // This window would press at polls 3 and 7 and pause at poll 4, which gives a different journal.
  // Equal journals thus show that its events did not reach the replay.
  window->late = 1;
  // Cleared so that the state hash found below must have been logged by the replay and not by the
  // recording run.
  log.Clear();
  const RunResult again = RunToTheEnd(replay, std::move(window));
  ASSERT_TRUE(again.started);
  EXPECT_EQ(original.journal, again.journal);
  EXPECT_EQ(original.frames, again.frames) << "the replay ends where the recording did";
  ASSERT_TRUE(again.hash);
  EXPECT_EQ(*original.hash, *again.hash);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "State hash: " + FormatStateHash(*original.hash)));
  // No temporary file is left beside the finished recording.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(recording.record + ".tmp")));
}

TEST(App, ReplaysFromAnotherBuildSeedOrFormatOrDamagedAreRefusedInOneLine) {
  test::TempFolder folder("app-replay-refused");
  AppOptions recording = ShowcaseOptions();
  recording.fixedDt = 0.1f;
  recording.frames = 5;
  recording.seed = 7;
  recording.seedGiven = true;
  recording.record = (folder / "good.qwr").string();
  ASSERT_TRUE(RunToTheEnd(recording).started);
  std::string error;
  const std::optional<InputRecording> good = InputRecording::ReadFile(recording.record, error);
  ASSERT_TRUE(good) << error;
  // The intact file's bytes, which the cases below alter or cut.
  const std::string bytes = good->ToBytes();
  const std::string build(BuildIdentity());

  struct Case {
    const char* name;
    std::function<std::string()> file;  // the bytes, or empty for no file at all
    std::function<void(AppOptions&)> flags;
    std::string why;
  };
  auto other = [&](std::function<void(InputRecording&)> change) {
    // The change is captured by copy because the returned function runs after this call has ended
    // and its parameter is gone; the outer recording is still alive and can be held by reference.
    return [&, change] {
      InputRecording r = *good;
      change(r);
      return r.ToBytes();
    };
  };
  auto none = [](AppOptions&) {};
  // The version case overwrites the four bytes after the eight-letter mark QWREPLAY with 7, lowest
  // byte first; the explicit length keeps the zeros in the string. The truncated case leaves the
  // claim of five frames in place but drops three bytes, so the claim no longer fits.
  const Case cases[] = {
      {"other-build.qwr", other([](InputRecording& r) { r.Header.Build = "0.0.9-0123456789ab-Release"; }), none,
       "made by build 0.0.9-0123456789ab-Release, this is " + build},
      {"seed.qwr", [&] { return bytes; },
       [](AppOptions& o) {
         o.seed = 8;
         // Without this the seed would count as not given, and a replay then takes the recorded
         // one.
         o.seedGiven = true;
       },
       "recorded with seed 7, the command line gives seed 8"},
      {"flags.qwr", [&] { return bytes; },
       [](AppOptions& o) {
         o.gameValues = {{"--race", "1"}};
       },
       "recorded with no game flags, the command line gives \"--race 1\""},
      {"version.qwr", [&] { return std::string(bytes).replace(8, 4, std::string("\x07\0\0\0", 4)); }, none,
       "made with replay format 7, this build reads format 1"},
      {"truncated.qwr", [&] { return bytes.substr(0, bytes.size() - 3); }, none,
       "it claims 5 frames, more than its 42 bytes can hold"},
      {"garbage.qwr", [] { return std::string(300, '\x5a'); }, none, "not a replay file (no QWREPLAY mark)"},
      {"missing.qwr", [] { return std::string(); }, none, "cannot be read (No such file or directory)"},
  };
  for (const Case& c : cases) {
    const std::string path = (folder / c.name).string();
    // Empty content leaves the file unmade, which is what the missing case needs. Binary mode
    // keeps line-end bytes as they are.
    if (const std::string content = c.file(); !content.empty()) std::ofstream(path, std::ios::binary) << content;
    AppOptions options = ShowcaseOptions();
    options.replay = path;
    c.flags(options);
    LogCapture log;
    const RunResult run = RunToTheEnd(options);
    EXPECT_FALSE(run.started) << c.name;
    // One error for each refusal: a bad file must not set off a string of follow-up messages.
    EXPECT_EQ(1, log.Count(LogLevel::Error)) << c.name;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "replay " + path + ": " + c.why + "; not replayed"))
        << c.name << ": " << (log.Lines().empty() ? "" : log.Lines().back().text);
  }
  // The good one still plays, to the same end.
  AppOptions options = ShowcaseOptions();
  options.replay = recording.record;
  // Shows that the refusals above come from the changes made and not from the way the recording
  // was written.
  EXPECT_TRUE(RunToTheEnd(options).started);
}
