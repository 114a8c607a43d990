// One run end to end on the shipped game, headless: start-up and the demo, play, the countdown, a
// level raced to its finish, the level-complete panel's continue, and the next level, with the
// stored progress surviving a restart.

#include <gtest/gtest.h>

#include "UiSceneSupport.h"
#include "core/Log.h"
#include "flow/Game.h"
#include "level/Level.h"
#include "players/Player.h"
#include "scene/World.h"

using namespace qw;

namespace {

class GameScenario : public test::UiScene {
 protected:
  Game& TheGame() { return *main->Game(); }
};

TEST_F(GameScenario, ARunGoesFromTheHomePanelThroughALevelToTheNextOne) {
  LogCapture log;
  Game& game = TheGame();
  ASSERT_EQ(GameMode::Demo, game.Mode());
  ASSERT_EQ(PanelType::Home, Ui().ActivePanel());
  Frames(60);
  EXPECT_EQ(GameMode::Demo, game.Mode());

  // The home panel's play control.
  GetWorld().GetOperations().Invoke("Main.PlayGame");
  EXPECT_EQ(GameMode::LevelStart, game.Mode());
  EXPECT_EQ(0, game.LevelNumber());
  Frames(3 * 60 + 1);
  ASSERT_EQ(GameMode::GamePlay, game.Mode());

  // Race to the finish: the user's boat covers 6 units a second until it crosses the line.
  Player& user = *game.Player();
  const float finish = game.Level()->FinishLineDist();
  int frames = 0;
  while (game.Mode() == GameMode::GamePlay && frames < 60 * 120) {
    user.TravelDist += 0.1f;
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(GameMode::LevelComplete, game.Mode());
  EXPECT_GT(user.TravelDist, finish);
  EXPECT_EQ(PanelType::LevelComplete, Ui().ActivePanel());
  const int coins = main->PlayerData().Coins();
  EXPECT_GT(coins, 0) << "the finishing position pays a bonus";
  Frames(30);

  // The level-complete panel's continue control.
  game.SetScore(7);
  GetWorld().GetOperations().Invoke("Game.PlayNextLevel");
  EXPECT_EQ(1, main->PlayerData().LevelProgress());
  EXPECT_EQ(7, game.Score());
  EXPECT_EQ(GameMode::LevelStart, game.Mode());
  EXPECT_EQ(1, game.Level()->Index());
  EXPECT_EQ(2, game.NextLevel()->Index());
  EXPECT_FLOAT_EQ(game.Level()->StartLineDist(), user.TravelDist) << "the user's boat waits on the new start line";
  Frames(3 * 60 + 1);
  EXPECT_EQ(GameMode::GamePlay, game.Mode());
  EXPECT_EQ(coins, main->PlayerData().Coins());
  EXPECT_EQ(0, log.Count(LogLevel::Error));

  // What was stored comes back: a restart's demo plays the level reached.
  Restart();
  EXPECT_EQ(1, main->PlayerData().LevelProgress());
  EXPECT_EQ(coins, main->PlayerData().Coins());
  EXPECT_EQ(1, main->Game()->Level()->Index());
  EXPECT_EQ(GameMode::Demo, main->Game()->Mode());
}

}  // namespace
