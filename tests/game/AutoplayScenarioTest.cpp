// The autoplay bot playing the shipped game headless, as a player would, through the screen only:
// levels in a row from a fresh record, and a long session of a sloppy bot that sometimes
// flies off a bend or hits a duck, after which the stored record holds exactly what the game
// showed as earned.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "RaceSceneSupport.h"
#include "core/Log.h"
#include "flow/AutoplayBot.h"
#include "level/Level.h"
#include "scene/Resources.h"
#include "scene/World.h"

using namespace qw;

namespace {

// What a session showed, frame by frame: the runs and how each ended, the coin counter's rises.
struct Session {
  int runs = 0;         // real runs started (their countdowns)
  int completions = 0;  // level-complete panels opened
  int gameOvers = 0;    // game-over panels opened
  int falls = 0;
  int sinks = 0;
  int earned = 0;  // the coin counter's rises, summed
  int mostCoins = 0;
  std::vector<int> levelsCompleted;
};

// The error lines a capture holds, one a line.
std::string Errors(const LogCapture& log) {
  std::string text;
  for (const LogCapture::Line& line : log.Lines())
    if (line.level == LogLevel::Error) text += line.text + "\n";
  return text;
}

class Autoplay : public test::RaceScene {
 protected:
  void SetUp() override {
    // The game is tuned at 30 frames a second (the racers' turning numbers), so it plays the same.
    frameTime = 1.0f / 30.0f;
    seed = 20260101;
  }

  // The number the coin counter of the in-game panel shows (-1 when it shows none).
  int CoinsShown() {
    const std::string text = Shown(PanelType::Game, "Currency/Text");
    const std::size_t space = text.rfind(' ');
    int value = -1;
    const char* first = text.data() + (space == std::string::npos ? 0 : space + 1);
    std::from_chars(first, text.data() + text.size(), value);
    return value;
  }

  // Frames until done(session) or the limit, noting what the screen and the user's boat show.
  template <class Done>
  bool Play(Session& s, Done done, int limit) {
    GameMode mode = TheGame().Mode();
    PanelType panel = Ui().ActivePanel();
    PlayerActionType action = PlayerActionType::None;
    int shown = CoinsShown();
    for (int frame = 0; frame < limit; ++frame) {
      if (done(s)) return true;
      Frames(1);
      const GameMode nowMode = TheGame().Mode();
      const PanelType nowPanel = Ui().ActivePanel();
      if (nowMode == GameMode::LevelStart && mode != GameMode::LevelStart) ++s.runs;
      if (nowPanel != panel && nowPanel == PanelType::LevelComplete) {
        ++s.completions;
        s.levelsCompleted.push_back(TheGame().LevelNumber());
      }
      if (nowPanel != panel && nowPanel == PanelType::GameOver) ++s.gameOvers;
      const PlayerActionType nowAction = User().Action();
      if (nowAction != action && nowAction == PlayerActionType::Fall) ++s.falls;
      if (nowAction != action && nowAction == PlayerActionType::Sink) ++s.sinks;
      const int nowShown = CoinsShown();
      if (nowShown > shown) s.earned += nowShown - shown;
      if (nowShown > s.mostCoins) s.mostCoins = nowShown;
      mode = nowMode;
      panel = nowPanel;
      action = nowAction;
      shown = nowShown;
    }
    return done(s);
  }
};

// Levels 0 to 5 in a row, ducks and falling bends included, with no game over.
TEST_F(Autoplay, TheBotCompletesTheFirstSixLevelsInARowFromAFreshRecord) {
  LogCapture log;
  Launch("", {{std::string(Main::kAutoplayFlag), ""}});
  ASSERT_EQ(PanelType::Home, Ui().ActivePanel());
  const AutoplayBot* bot = GetWorld().FindComponent<AutoplayBot>();
  ASSERT_NE(nullptr, bot) << "--autoplay adds the bot";

  Session s;
  const bool done = Play(
      s, [](const Session& now) { return now.completions == 6; }, 6 * 150 * 30);
  ASSERT_TRUE(done) << "levels completed: " << s.completions << ", game overs: " << s.gameOvers
                    << ", level reached: " << main->PlayerData().LevelProgress();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), s.levelsCompleted);
  EXPECT_EQ(6, s.runs) << "one run, chained from level to level";
  EXPECT_EQ(0, s.gameOvers);
  EXPECT_EQ(0, s.falls + s.sinks);
  EXPECT_EQ(5, main->PlayerData().LevelProgress()) << "level 5's panel is open, not yet continued";
  EXPECT_GT(main->PlayerData().Coins(), 0);
  // The bot went through the screen: play, then five continues, each a tap.
  EXPECT_GE(bot->Taps(), 6) << "play and five continues, and a tap for each advert";
  EXPECT_EQ(0, bot->Mistakes());
  EXPECT_EQ(0.0f, bot->MistakeRate) << "--autoplay adds the careful bot";
  EXPECT_EQ(0, log.Count(LogLevel::Error)) << Errors(log);
}

TEST_F(Autoplay, ASloppySessionOfTwentyRacesKeepsWhatItEarned) {
  LogCapture log;
  Launch("", {{std::string(Main::kSloppyAutoplayFlag), ""}});
  const AutoplayBot* bot = GetWorld().FindComponent<AutoplayBot>();
  ASSERT_NE(nullptr, bot) << "--sloppy-autoplay adds the sloppy bot";
  ASSERT_GT(bot->MistakeRate, 0);

  Session s;
  // Twenty races ended and the next one counting down: nothing is in flight to the coin counter.
  const bool done = Play(
      s, [](const Session& now) { return now.runs == 21; }, 20 * 150 * 30);
  ASSERT_TRUE(done) << "runs: " << s.runs;
  EXPECT_EQ(20, s.completions + s.gameOvers);
  EXPECT_GE(s.falls, 1) << "a sloppy bot flies off a bend now and then";
  EXPECT_GE(s.sinks, 1) << "and hits a duck";
  EXPECT_EQ(s.falls + s.sinks, s.gameOvers) << "every game over was a fall or a duck";
  const int mistakes = bot->Mistakes();
  EXPECT_GT(mistakes, 0);
  EXPECT_EQ(0, log.Count(LogLevel::Error)) << Errors(log);

  // Reopened, the game has stored what it showed: the coins earned, a level for every level
  // completed, and the best balance shown as the best score.
  Restart();
  EXPECT_EQ(s.earned, main->PlayerData().Coins());
  EXPECT_EQ(s.completions, main->PlayerData().LevelProgress());
  EXPECT_EQ(s.mostCoins, main->PlayerData().BestScore());
  std::printf("session: %d completions, %d game overs (%d falls, %d ducks), %d coins, %d mistakes\n", s.completions,
              s.gameOvers, s.falls, s.sinks, s.earned, mistakes);
}

}  // namespace
