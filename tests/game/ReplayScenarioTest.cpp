// The shipped game driven by scripted touches, recorded and replayed headless: the README's touch
// example taps play on the home panel and holds through the race, and a recorded run replays to
// the same state hash while a run with one event changed does not.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "GameComponents.h"
#include "app/App.h"
#include "core/Log.h"
#include "flow/Game.h"
#include "flow/Main.h"
#include "input/InputRecording.h"
#include "players/Player.h"
#include "support/TempFolder.h"

using namespace qw;

namespace {

// The README's example: a tap on the home panel's play button, then a hold from the end of the
// countdown (3 s after the tap) through the race.
constexpr const char* kReadmeTouches = "0.5,0.77@1-1.1;0.5,0.5@4.5-60";

constexpr float kFrame = 1.0f / 60.0f;

AppOptions GameOptions(const test::TempFolder& data) {
  AppOptions options;
  options.headless = true;
  options.fixedDt = kFrame;
  options.seed = 7;
  options.seedGiven = true;
  options.assetsDir = QW_ASSETS_DIR;
  options.dataDir = data.Path().string();
  options.noServices = true;
  return options;
}

struct Launched {
  std::unique_ptr<App> app;
  Main* main = nullptr;
  Game& TheGame() { return *main->Game(); }
  // Frames until game time reaches seconds.
  void RunTo(double seconds) {
    while (app->GetWorld().GetTime().GameTime() < seconds - 1e-6 && app->RunOneFrame()) {
    }
  }
  void RunToTheEnd() {
    while (app->RunOneFrame()) {
    }
  }
};

Launched Launch(const AppOptions& options) {
  Launched launched;
  launched.app = std::make_unique<App>(options, std::vector<App::Registration>{&RegisterGameComponents});
  if (!launched.app->Start()) return launched;
  if (Node* node = launched.app->GetWorld().Find("Main")) launched.main = node->GetComponent<Main>();
  return launched;
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(ReplayScenario, TheReadmeTouchesTapPlayAndHoldThroughTheRace) {
  EXPECT_NE(std::string::npos, ReadAll(std::filesystem::path(QW_ASSETS_DIR) / ".." / "README.md").find(kReadmeTouches))
      << "the README shows this example";
  test::TempFolder data("replay-readme-touches");
  AppOptions options = GameOptions(data);
  options.touch = kReadmeTouches;
  Launched run = Launch(options);
  ASSERT_NE(nullptr, run.main);
  run.RunTo(0.95);
  EXPECT_EQ(GameMode::Demo, run.TheGame().Mode());
  run.RunTo(1.2);
  EXPECT_EQ(GameMode::LevelStart, run.TheGame().Mode()) << "the tap landed on play";
  run.RunTo(4.45);
  ASSERT_EQ(GameMode::GamePlay, run.TheGame().Mode());
  const float startDist = run.TheGame().Player()->TravelDist;
  run.RunTo(6.5);
  EXPECT_EQ(GameMode::GamePlay, run.TheGame().Mode());
  EXPECT_GT(run.TheGame().Player()->TravelDist, startDist + 5.0f) << "the hold drives the boat";

  // The same moments as a hold, which has no place: it presses nothing and the demo plays on.
  test::TempFolder otherData("replay-readme-holds");
  AppOptions holds = GameOptions(otherData);
  holds.hold = "1-1.1,4.5-60";
  Launched held = Launch(holds);
  ASSERT_NE(nullptr, held.main);
  held.RunTo(4.5);
  EXPECT_EQ(GameMode::Demo, held.TheGame().Mode());
}

TEST(ReplayScenario, ARecordedRaceReplaysToTheSameStateHashAndAChangedOneDoesNot) {
  test::TempFolder data("replay-race");
  const std::filesystem::path file = data / "race.qwr";
  AppOptions options = GameOptions(data);
  options.frames = 540;  // 9 s: the tap on play, the countdown, then holds and releases on the water
  options.touch = "0.5,0.77@1-1.1;0.5,0.5@4.5-5.5;0.5,0.5@5.8-6.4;0.4,0.6@6.6-7.5;0.5,0.5@7.7-9";
  options.record = file.string();
  std::uint64_t recorded = 0;
  {
    Launched run = Launch(options);
    ASSERT_NE(nullptr, run.main);
    run.RunToTheEnd();
    EXPECT_EQ(GameMode::GamePlay, run.TheGame().Mode());
    ASSERT_TRUE(run.app->ExitStateHash());
    recorded = *run.app->ExitStateHash();
    EXPECT_EQ(0, run.app->Status());
  }

  AppOptions replay = GameOptions(data);
  replay.seedGiven = false;  // taken from the recording
  replay.fixedDt = 0.05f;    // ignored: the recorded frame times count
  replay.replay = file.string();
  {
    Launched run = Launch(replay);
    ASSERT_NE(nullptr, run.main);
    run.RunToTheEnd();
    EXPECT_EQ(540, run.app->GetWorld().GetTime().FrameCount());
    EXPECT_EQ(GameMode::GamePlay, run.TheGame().Mode());
    ASSERT_TRUE(run.app->ExitStateHash());
    EXPECT_EQ(recorded, *run.app->ExitStateHash());
  }

  // The finger of the first hold on the water never lifts: a different race.
  std::string error;
  std::optional<InputRecording> changed = InputRecording::ReadFile(file, error);
  ASSERT_TRUE(changed) << error;
  int fingerUps = 0;
  for (InputEvent& event : changed->Events)
    if (event.Kind == InputEventKind::FingerUp && ++fingerUps == 2) event.Kind = InputEventKind::FingerMove;
  ASSERT_GE(fingerUps, 2);
  const std::filesystem::path changedFile = data / "changed.qwr";
  ASSERT_TRUE(changed->WriteFile(changedFile, error)) << error;
  replay.replay = changedFile.string();
  Launched run = Launch(replay);
  ASSERT_NE(nullptr, run.main);
  run.RunToTheEnd();
  ASSERT_TRUE(run.app->ExitStateHash());
  EXPECT_NE(recorded, *run.app->ExitStateHash());
}
