/*
 * Covers the command line, frame pacing, frame timing and the app's main loop. ParseAppOptions
 * yields either options or an error text, and the App built from those options steps a world frame
 * by frame until a frame limit or a quit event stops it. Clock and pacer tests pass in made-up
 * times, so they neither wait nor depend on the machine. Loop tests run headless or on a scripted
 * platform whose events are listed in advance, with a fixed frame time so that game time can be
 * predicted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <sstream>

#include "app/App.h"
#include "app/AppOptions.h"
#include "core/Log.h"
#include "render/RenderScene.h"
#include "scene/Component.h"

using namespace qw;

TEST(AppOptions, ReadsEveryFlag) {
  ParsedOptions p = ParseAppOptions({"--headless", "--frames", "600", "--fixed-dt", "0.0166667", "--seed", "42",
                                     "--data-dir", "/tmp/qw", "--assets", "here", "--scene", "scenes/Test",
                                     "--dump-template", "boats/Dinghy", "--log-stats", "60"});
  // The options are there only if parsing succeeded, so this must stop the test before they are
  // read; on failure it prints the parser's error.
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_TRUE(p.options->headless);
  EXPECT_EQ(600, p.options->frames);
  EXPECT_FLOAT_EQ(0.0166667f, p.options->fixedDt);
  EXPECT_EQ(42u, p.options->seed);
  // Whether a seed was given is kept apart from its value, since the number alone cannot tell a
  // chosen seed from the default.
  EXPECT_TRUE(p.options->seedGiven);
  EXPECT_EQ("/tmp/qw", p.options->dataDir);
  EXPECT_EQ("here", p.options->assetsDir);
  EXPECT_EQ("scenes/Test", p.options->scene);
  EXPECT_EQ("boats/Dinghy", p.options->dumpTemplate);
  EXPECT_DOUBLE_EQ(60.0, p.options->logStats);

  ParsedOptions defaults = ParseAppOptions({});
  ASSERT_TRUE(defaults.options);
  EXPECT_EQ(-1, defaults.options->frames);
  EXPECT_FALSE(defaults.options->seedGiven);
  EXPECT_EQ("scenes/Main", defaults.options->scene);
  // Checks that there is a default folder, not which one.
  EXPECT_FALSE(defaults.options->dataDir.empty());
  EXPECT_DOUBLE_EQ(0.0, defaults.options->logStats) << "no stats lines";
}

TEST(AppOptions, BadValuesNameTheFlag) {
  struct Case {
    std::vector<std::string> args;
    const char* flag;
  };
  // Besides missing and malformed values, these pin the ranges: a frame time of 0 or 5 is refused,
  // and so is a stats interval of 0, infinity or a million. On the command line a fixed frame time
  // of 0 is an error, while FramePacer below takes 0 to mean measured time.
  const Case cases[] = {
      {{"--frames"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--frames", "-3"}, "--frames"},
      {{"--fixed-dt", "0"}, "--fixed-dt"},
      {{"--fixed-dt", "nan"}, "--fixed-dt"},
      {{"--fixed-dt", "5"}, "--fixed-dt"},
      {{"--seed", "1.5"}, "--seed"},
      {{"--data-dir"}, "--data-dir"},
      {{"--bogus"}, "--bogus"},
      {{"--log-stats"}, "--log-stats"},
      {{"--log-stats", "0"}, "--log-stats"},
      {{"--log-stats", "inf"}, "--log-stats"},
      {{"--log-stats", "1e6"}, "--log-stats"},
  };
  for (const Case& c : cases) {
    ParsedOptions p = ParseAppOptions(c.args);
    EXPECT_FALSE(p.options) << c.args[0];
    EXPECT_NE(std::string::npos, p.error.find(c.flag)) << p.error;
  }
}

// "--data-dir --frames 30" once took "--frames" as the folder and then refused "30". Every option
// that takes a value, the game's own included, names itself and the option found in its place;
// the options are read from --help, so a new one is covered as soon as it is listed.
TEST(AppOptions, AnOptionWhereAValueBelongsIsRefusedNamingBoth) {
  // A GameFlag holds the flag, the name of its value, the help text, the scene it starts (empty
  // keeps the usual one) and the values it accepts (an empty list sets no such limit).
  const std::vector<GameFlag> tools = {{"--view-track", "PATH", "view a track", "scenes/TrackViewer", {}},
                                       {"--panel", "NAME", "open a panel", "", {"Home", "GameOver"}}};
  std::vector<std::string> valueOptions;
  std::istringstream help(AppUsage(tools));
  // Matches help lines such as "  --view-track PATH  view a track": two spaces, the option, one
  // space, then a word in capitals. A switch has no such word after its name, so it is left out. A
  // change in the layout of the help text must be matched here.
  const std::regex takesValue(R"(^  (--[a-z-]+) [A-Z]+\b.*)");
  for (std::string line; std::getline(help, line);)
    if (std::smatch m; std::regex_match(line, m, takesValue)) valueOptions.push_back(m[1]);
  // Guards the loop below: if the pattern stopped matching, the list would be empty and the loop
  // would pass without testing anything.
  for (const char* expected : {"--frames", "--data-dir", "--screenshot-frame", "--view-track", "--panel"})
    EXPECT_NE(valueOptions.end(), std::find(valueOptions.begin(), valueOptions.end(), expected)) << expected;

  for (const std::string& option : valueOptions) {
    // The word in the value's place may be an option with a value, a switch, the help option or a
    // game flag. Even --help is refused here, not acted on.
    for (const char* next : {"--frames", "--headless", "--no-vsync", "--help", "--view-track"}) {
      ParsedOptions p = ParseAppOptions({option, next, "30"}, tools);
      EXPECT_FALSE(p.options) << option << " " << next;
      EXPECT_EQ(option + " needs a value, got the option " + next, p.error);
    }
  }
  // One dash is a value like any other, judged by the option itself.
  ParsedOptions negative = ParseAppOptions({"--frames", "-3", "--headless"});
  EXPECT_FALSE(negative.options);
  EXPECT_EQ("--frames needs a whole number of frames, 0 or more", negative.error);
  // The counterpart with proper values, to show that the check does not refuse ordinary input.
  ParsedOptions ordinary = ParseAppOptions({"--data-dir", "d", "--frames", "30"});
  ASSERT_TRUE(ordinary.options) << ordinary.error;
  EXPECT_EQ("d", ordinary.options->dataDir);
  EXPECT_EQ(30, ordinary.options->frames);
}

// The native loop sleeps to about 60 frames a second only when time is measured and vsync is on:
// --no-vsync and a fixed frame time run flat out.
TEST(FramePacer, PacesOnlyMeasuredTimeWithVsync) {
  using namespace std::chrono_literals;
  struct Case {
    std::vector<std::string> args;
    bool paces;
  };
  const Case cases[] = {
      {{}, true},
      {{"--no-vsync"}, false},
      {{"--fixed-dt", "0.25"}, false},
      {{"--fixed-dt", "0.25", "--no-vsync"}, false},
      {{"--headless", "--no-vsync"}, false},
  };
  // Any starting point would do, since the checks compare differences in time.
  const FramePacer::TimePoint t{};
  for (const Case& c : cases) {
    ParsedOptions p = ParseAppOptions(c.args);
    ASSERT_TRUE(p.options) << p.error;
    AppOptions options = *p.options;
    // Set for all cases so that no window is opened. It does not turn pacing off by itself: the
    // first case is headless too and still expects pacing.
    options.headless = true;
    options.assetsDir = QW_ASSETS_DIR;
    App app(options, {&RegisterSceneComponents});
    EXPECT_EQ(c.paces, app.Pacer().PacesFrames()) << c.args.size();

    // A second pacer from the same two options, driven by hand: After takes the time at which the
    // frame ended and returns the time to wait for, or nothing when the next frame should start at
    // once.
    FramePacer pacer(options.fixedDt, options.vsync);
    pacer.Begin(t);
    std::optional<FramePacer::TimePoint> until = pacer.After(t + 1ms);
    EXPECT_EQ(c.paces, until.has_value()) << "a quick frame waits only when paced";
    if (until) {
      // The wait is counted from the frame's start, not its end: the frame ended at 1 ms, yet the
      // next is due at about 16.7 ms.
      EXPECT_NEAR(1.0 / 60.0, std::chrono::duration<double>(*until - t).count(), 1e-6);
    }
  }

  // A frame that overran goes straight on, and the schedule starts again from its end.
  FramePacer paced(0.0f, true);
  paced.Begin(t);
  // 50 ms is past the due time of about 16.7 ms, so there is nothing to wait for.
  EXPECT_FALSE(paced.After(t + 50ms));
  std::optional<FramePacer::TimePoint> next = paced.After(t + 51ms);
  ASSERT_TRUE(next);
  // The late frame ended at 50 ms, so the next is due at about 66.7 ms. Had the old schedule been
  // kept, with steps at 16.7, 33.3 and 50 ms, the pacer would rush through frames to catch up.
  EXPECT_NEAR(0.05 + 1.0 / 60.0, std::chrono::duration<double>(*next - t).count(), 1e-6);
}

TEST(App, RunsTheStartSceneForTheFramesAskedWithTheGivenSeedAndFrameTime) {
  AppOptions options;
  options.headless = true;
  options.frames = 3;
  options.fixedDt = 0.25f;
  options.seed = 42;
  options.seedGiven = true;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/Showcase";  // engine components only; the game's start scene is run by game_tests
  App app(options, {&RegisterSceneComponents});
  ASSERT_TRUE(app.Start());
  EXPECT_EQ(42u, app.GetWorld().GetRandom().Seed());
  EXPECT_NE(nullptr, app.GetWorld().Find("Showcase"));
  EXPECT_EQ(0, app.Run());
  EXPECT_EQ(3, app.GetWorld().GetTime().FrameCount());
  // Three frames of 0.25 s. A quarter has an exact binary form, so the sum carries no rounding
  // error.
  EXPECT_DOUBLE_EQ(0.75, app.GetWorld().GetTime().GameTime());
  EXPECT_FALSE(app.RunOneFrame()) << "stays stopped";
}

// --log-stats: a line every so many seconds of game time and one at the end, with the frame, both
// times and the resident memory.
TEST(App, LogsStatsEverySoManySecondsOfGameTimeAndAtTheEnd) {
  AppOptions options;
  options.headless = true;
  options.frames = 10;
  options.fixedDt = 0.25f;
  // At 0.25 s a frame, one second of game time passes every four frames: lines are due at frames 4
  // and 8, and the run ends at frame 10 with the closing line.
  options.logStats = 1.0;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/Showcase";
  LogCapture log;
  App app(options, {&RegisterSceneComponents});
  ASSERT_TRUE(app.Start());
  EXPECT_EQ(0, app.Run());
  std::vector<std::string> stats;
  // The prefix is short enough to catch both the regular lines and the "Stats at the end" line.
  for (const LogCapture::Line& line : log.Lines())
    if (line.text.starts_with("Stats")) stats.push_back(line.text);
  ASSERT_EQ(3u, stats.size());
  EXPECT_TRUE(stats[0].starts_with("Stats: frame 4, game time 1 s, real time ")) << stats[0];
  EXPECT_TRUE(stats[1].starts_with("Stats: frame 8, game time 2 s, real time ")) << stats[1];
  EXPECT_TRUE(stats[2].starts_with("Stats at the end: frame 10, game time 2.5 s, real time ")) << stats[2];
  for (const std::string& line : stats) {
    // The real time in front of this text differs from run to run, so the line is searched from
    // here on and not compared whole.
    const std::size_t at = line.find(" s, resident ");
    ASSERT_NE(std::string::npos, at) << line;
#if defined(__linux__)
    // 13 is the length of " s, resident ", so the substring starts at the number; stoll stops
    // reading at the space before "kB".
    EXPECT_GT(std::stoll(line.substr(at + 13)), 0) << line;
    EXPECT_NE(std::string::npos, line.find(" kB, peak ")) << line;
#endif
  }
}

TEST(AppOptions, ReadsWindowInputAndScreenshotFlags) {
  ParsedOptions p = ParseAppOptions({"--window", "720x1280", "--no-vsync", "--gl", "core", "--hold", "0.0-2.5,3.0-6.0",
                                     "--screenshot", "out.png", "--screenshot-frame", "10", "--msaa", "0"});
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_EQ(720, p.options->windowWidth);
  EXPECT_EQ(1280, p.options->windowHeight);
  EXPECT_FALSE(p.options->vsync);
  EXPECT_EQ("core", p.options->gl);
  EXPECT_EQ("0.0-2.5,3.0-6.0", p.options->hold);
  EXPECT_EQ("out.png", p.options->screenshot);
  EXPECT_EQ(10, p.options->screenshotFrame);
  EXPECT_EQ(0, p.options->multisample);
  EXPECT_EQ(4, ParseAppOptions(std::vector<std::string>{}).options->multisample);

  // The first word of each case must be the option that the error names, because the loop searches
  // for args[0]. That is why the last case starts with --frames: two frames end before the
  // screenshot at frame 5. A screenshot also cannot be combined with --headless, and a hold must
  // not end before it starts.
  const std::vector<std::vector<std::string>> bad = {
      {"--window", "540"},
      {"--window", "10x10"},
      {"--window", "540x960x2"},
      {"--gl", "vulkan"},
      {"--msaa", "3"},
      {"--msaa", "16"},
      {"--msaa", "-4"},
      {"--hold", "2-1"},
      {"--screenshot-frame", "0"},
      {"--screenshot", "a.png", "--headless"},
      {"--frames", "2", "--screenshot", "a.png", "--screenshot-frame", "5"},
  };
  for (const auto& args : bad) {
    ParsedOptions q = ParseAppOptions(args);
    EXPECT_FALSE(q.options) << args[0] << " " << args[1];
    EXPECT_NE(std::string::npos, q.error.find(args[0])) << q.error;
  }
}

TEST(AppOptions, GameFlagsTakeTheirValueAndStartTheirToolsScene) {
  const std::vector<GameFlag> tools = {{"--view-track", "PATH", "view a track", "scenes/TrackViewer", {}},
                                       {"--panel", "NAME", "open a panel", "", {"Home", "GameOver"}}};
  struct Case {
    std::vector<std::string> args;
    std::string scene;
    std::vector<std::pair<std::string, std::string>> values;
  };
  // The --panel flag names no scene of its own, so the usual start scene stays while its value is
  // still passed on.
  for (const Case& c : {
           Case{{"--view-track", "tracks/A"}, "scenes/TrackViewer", {{"--view-track", "tracks/A"}}},
           // Given twice the later value counts; an explicit --scene wins wherever it stands.
           Case{{"--view-track", "tracks/A", "--view-track", "tracks/B"},
                "scenes/TrackViewer",
                {{"--view-track", "tracks/B"}}},
           Case{{"--view-track", "tracks/A", "--scene", "scenes/S"}, "scenes/S", {{"--view-track", "tracks/A"}}},
           Case{{"--scene", "scenes/S", "--view-track", "tracks/A"}, "scenes/S", {{"--view-track", "tracks/A"}}},
           Case{{"--panel", "GameOver"}, "scenes/Main", {{"--panel", "GameOver"}}},
       }) {
    ParsedOptions p = ParseAppOptions(c.args, tools);
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(c.scene, p.options->scene) << c.args[0];
    EXPECT_EQ(c.values, p.options->gameValues) << c.args[0];
  }
  // A flag with a list of accepted values refuses others, and the error lists the choices and
  // quotes the word it got.
  ParsedOptions wrong = ParseAppOptions({"--panel", "Shop"}, tools);
  EXPECT_FALSE(wrong.options);
  EXPECT_EQ("--panel needs Home or GameOver (not \"Shop\")", wrong.error);
  EXPECT_FALSE(ParseAppOptions({"--view-track"}, tools).options);
  EXPECT_FALSE(ParseAppOptions({"--view-track", "tracks/A"}).options) << "unknown without the game's flags";
  EXPECT_NE(std::string::npos, AppUsage(tools).find("designer tools:\n  --view-track PATH  view a track\n"));
}

// A game flag without a value name is a switch: it takes no value, keeps the usual scene (or its
// own, when it names one) and leaves the next word to be read as an option of its own.
TEST(AppOptions, AGameSwitchTakesNoValue) {
  const std::vector<GameFlag> tools = {{"--autoplay", "", "play by itself", "", {}},
                                       {"--view-track", "PATH", "view a track", "scenes/TrackViewer", {}}};
  struct Case {
    std::vector<std::string> args;
    std::string scene;
    std::vector<std::pair<std::string, std::string>> values;
    int frames;
  };
  // A switch is stored with an empty value, and giving it twice still leaves one entry. The cases
  // with --frames on either side show that the switch does not swallow the option after it.
  for (const Case& c : {
           Case{{"--autoplay"}, "scenes/Main", {{"--autoplay", ""}}, -1},
           Case{{"--autoplay", "--frames", "30"}, "scenes/Main", {{"--autoplay", ""}}, 30},
           Case{{"--frames", "30", "--autoplay"}, "scenes/Main", {{"--autoplay", ""}}, 30},
           Case{{"--autoplay", "--autoplay"}, "scenes/Main", {{"--autoplay", ""}}, -1},
           Case{{"--autoplay", "--view-track", "tracks/A"},
                "scenes/TrackViewer",
                {{"--autoplay", ""}, {"--view-track", "tracks/A"}},
                -1},
       }) {
    ParsedOptions p = ParseAppOptions(c.args, tools);
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(c.scene, p.options->scene) << c.args.back();
    EXPECT_EQ(c.values, p.options->gameValues) << c.args.back();
    EXPECT_EQ(c.frames, p.options->frames) << c.args.back();
  }
  // The word after a switch is not its value: a stray one is refused as an unknown option.
  ParsedOptions stray = ParseAppOptions({"--autoplay", "yes"}, tools);
  EXPECT_FALSE(stray.options);
  EXPECT_EQ("unknown option \"yes\" (see --help)", stray.error);
  // The help texts line up in one column: the switch is padded to the width of "--view-track PATH"
  // plus two spaces.
  EXPECT_NE(std::string::npos, AppUsage(tools).find("designer tools:\n  --autoplay         play by itself\n"))
      << AppUsage(tools);
}

TEST(FrameClock, MeasuresRealTimeClampedToATenthOfASecond) {
  using namespace std::chrono_literals;
  FrameClock clock;
  FrameClock::TimePoint t{};
  EXPECT_EQ(0.0f, clock.Next(t)) << "the first frame has no length";
  EXPECT_NEAR(0.016f, clock.Next(t + 16ms), 1e-6f);
  // The gap is 2 s, but the frame counts as 0.1 s.
  EXPECT_NEAR(0.1f, clock.Next(t + 16ms + 2s), 1e-6f) << "a stall counts as one slow frame";
  EXPECT_EQ(0.0f, clock.Next(t + 1s)) << "a clock going back gives an empty frame, never a negative one";
  // Only 50 ms after the time that went backwards. The clock therefore took that earlier time as
  // its new reference; had it kept the later one, about 2.016 s, this frame would be empty too.
  EXPECT_NEAR(0.05f, clock.Next(t + 1050ms), 1e-6f);
  // After Resume the next frame counts as a sixtieth of a second however long the gap was, here
  // about 59 s.
  clock.Resume();
  EXPECT_NEAR(1.0f / 60.0f, clock.Next(t + 60s), 1e-6f) << "the time away is not a frame";
  EXPECT_NEAR(0.02f, clock.Next(t + 60s + 20ms), 1e-6f) << "measured from the resumed frame on";

  // With a fixed frame time the clock ignores the times passed in, and the first frame has full
  // length too.
  FrameClock fixed(0.25f);
  EXPECT_EQ(0.25f, fixed.Next(t));
  EXPECT_EQ(0.25f, fixed.Next(t + 10s));
}

namespace {

// Records the app notifications it gets.
class AppEventsProbe : public Component {
  QW_COMPONENT(AppEventsProbe)
 public:
  // Not owned. The notifications write through it without a check, so it must be set before the
  // app runs.
  std::vector<std::string>* journal = nullptr;
  void OnApplicationPause(bool paused) override { journal->push_back(paused ? "pause" : "resume"); }
  void OnApplicationQuit() override { journal->push_back("quit"); }
};

// A platform whose events a test scripts frame by frame.
class ScriptedPlatform final : public Platform {
 public:
  // One entry for each poll, in order; once they are used up, a poll leaves the events as they
  // came.
  std::vector<PlatformEvents> frames;
  std::size_t next = 0;
  int rendered = 0;
  void Poll(Input& input, PlatformEvents& events) override {
    if (next < frames.size()) events = frames[next++];
    // True at the second poll, once its entry has been taken. The press is never released, so the
    // pointer is still down when a test looks at the end.
    if (next == 2) input.MouseDown({10, 20});
  }
  int Width() const override { return 300; }
  int Height() const override { return 600; }
  void Render(RenderScene&) override { ++rendered; }
  // There is no picture to read back, which is reported as a failure.
  bool ReadPixels(std::vector<RGBA32>&) override { return false; }
  void Present() override {}
  std::string Describe() const override { return "scripted"; }
};

}  // namespace

TEST(App, DeliversPauseResumeAndQuitFromThePlatformAndFeedsItsInput) {
  auto platform = std::make_unique<ScriptedPlatform>();
  // Ownership moves into the app below; this reference lets the test read the render count
  // afterwards, while the app is still alive.
  ScriptedPlatform& events = *platform;
  PlatformEvents pause, resume, quit;
  pause.pauseChanged = true;
  pause.paused = true;
  resume.pauseChanged = true;
  quit.quit = true;
  // Poll 1 steps and draws, poll 2 pauses and only draws, poll 3 resumes, steps and draws, and
  // poll 4 quits before either. That makes two steps and three drawings, and 2 * 0.1 s of game
  // time. No frame limit is set, so the quit entry is what ends the run.
  events.frames = {PlatformEvents{}, pause, resume, quit};

  AppOptions options;
  options.fixedDt = 0.1f;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/Showcase";  // engine components only; the game's start scene is run by game_tests
  App app(options, {&RegisterSceneComponents}, std::move(platform));
  ASSERT_TRUE(app.Start());
  std::vector<std::string> journal;
  app.GetWorld().CreateNode("Probe").AddComponent<AppEventsProbe>().journal = &journal;

  EXPECT_EQ(0, app.Run());
  EXPECT_EQ((std::vector<std::string>{"pause", "resume", "quit"}), journal);
  EXPECT_EQ(2, app.GetWorld().GetTime().FrameCount())
      << "the paused frame steps nothing, and the quit comes before another is stepped";
  EXPECT_NEAR(0.2, app.GetWorld().GetTime().GameTime(), 1e-6) << "game time stood still while paused";
  EXPECT_EQ(3, events.rendered) << "a paused frame still draws the still scene";
  EXPECT_TRUE(Input::Of(app.GetWorld()).IsScreenHeld()) << "the platform's pointer reaches the world's input";
  EXPECT_EQ(300, RenderScene::Of(app.GetWorld()).ScreenWidth());
}

TEST(App, TheHoldPatternFollowsGameTimeAndTheTimeScale) {
  AppOptions options;
  options.headless = true;
  options.fixedDt = 0.5f;
  options.hold = "1.0-2.0";
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/Showcase";  // engine components only; the game's start scene is run by game_tests
  App app(options, {&RegisterSceneComponents});
  ASSERT_TRUE(app.Start());
  std::vector<bool> held;
  for (int i = 0; i < 6; ++i) {
    // Set before the fourth frame, when game time has reached 1.5 s, inside the hold from 1 to 2
    // s. A pattern that followed real time would let go after 2 s, and the last frames would show
    // it.
    if (i == 3) app.GetWorld().GetTime().SetTimeScale(0.0f);  // game time stops at 1.5 s
    app.RunOneFrame();
    held.push_back(app.GetInput().IsScreenHeld());
  }
  // Game time per frame: 0.5, 1.0, 1.5, then stopped at 1.5.
  EXPECT_EQ((std::vector<bool>{false, true, true, true, true, true}), held);
  EXPECT_DOUBLE_EQ(1.5, app.GetWorld().GetTime().GameTime());
  EXPECT_DOUBLE_EQ(3.0, app.GetWorld().GetTime().RealTime()) << "real time runs on at time scale 0";
}

TEST(App, ARunThatEndsBeforeItsScreenshotFrameFails) {
  auto platform = std::make_unique<ScriptedPlatform>();
  PlatformEvents quit;
  quit.quit = true;
  // The quit comes at the second poll, well before the screenshot at frame 5.
  platform->frames = {PlatformEvents{}, quit};
  AppOptions options;
  options.fixedDt = 0.1f;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/Showcase";  // engine components only; the game's start scene is run by game_tests
  options.screenshot = "never-written.png";
  options.screenshotFrame = 5;
  App app(options, {&RegisterSceneComponents}, std::move(platform));
  ASSERT_TRUE(app.Start());
  LogCapture log;
  // Run returns the process's exit code: a missed screenshot must show as a failure even though
  // the run itself ended normally.
  EXPECT_EQ(1, app.Run()) << "the window closed at frame 2";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "nothing was written"));
}
