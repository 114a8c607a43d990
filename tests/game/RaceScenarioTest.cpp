// Races on the shipped game, headless at 60 frames a second, driven only by the screen held: a level
// raced to its end and the jump onto the next one, a fall from a sharp bend, a duck, and flips.

#include <gtest/gtest.h>

#include <optional>

#include "RaceSceneSupport.h"
#include "core/Log.h"
#include "flow/Game.h"
#include "flow/GameSettings.h"
#include "gui/Button.h"
#include "gui/ButtonFinder.h"
#include "input/Input.h"
#include "level/DuckEnemy.h"
#include "level/Level.h"
#include "level/LevelJumpRampProp.h"
#include "players/FlipJumpPlayerAction.h"
#include "players/HumanPlayer.h"
#include "scene/World.h"

using namespace qw;

namespace {

using RaceScenario = test::RaceScene;

TEST_F(RaceScenario, HeldThroughTheFirstLevelTheBoatFinishesAndJumpsOntoTheNextLevel) {
  Race(0);
  Hold(true);
  ASSERT_TRUE(RunUntil([&] { return TheGame().Mode() == GameMode::LevelComplete; }, 60 * 120));
  EXPECT_FALSE(User().IsDead()) << "levels 0 and 1 never throw the boat off";
  const Vec3 landing = TheGame().NextLevel()->StartLinePos();
  bool jumped = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        jumped = jumped || User().Action() == PlayerActionType::LevelJump;
        return !User().GetNode().ActiveSelf();
      },
      60 * 30));
  EXPECT_TRUE(jumped) << "the level-jump ramp threw the boat";
  EXPECT_LT(Math::Distance(landing, User().GetNode().Position()), 0.01f) << "it lands on the next start line";
  EXPECT_TRUE(User().IsDead()) << "and waits there for the next level's set-up";
}

// The level-complete panel's continue tapped while the boat still rides the level-jump ramp once set
// the boat up on the next start line still holding that ramp: leaving it there launched a level
// jump, the boat landed dead and the next level could never be raced.
TEST_F(RaceScenario, ContinuingWhileTheBoatIsOnTheLevelJumpRampStartsTheNextLevelAfloat) {
  Race(0);
  Hold(true);
  ASSERT_TRUE(RunUntil([&] { return TheGame().Mode() == GameMode::LevelComplete; }, 60 * 120));
  ASSERT_TRUE(RunUntil([&] { return dynamic_cast<LevelJumpRampProp*>(User().ActiveRamp()) != nullptr; }, 60 * 10));
  // Bow and stern both on it: a boat length further up.
  const float bowOn = User().TravelDist;
  ASSERT_TRUE(RunUntil([&] { return User().TravelDist > bowOn + 1.3f; }, 60));
  ASSERT_NE(nullptr, dynamic_cast<LevelJumpRampProp*>(User().ActiveRamp()));
  Hold(false);
  // The continue control tapped as a finger does: the click comes in the middle of a frame, while
  // the level being left (and its ramp) is still there until the frame's end.
  const Button* next = ButtonFinder::ByOperation(GetWorld(), "Game.PlayNextLevel");
  ASSERT_NE(nullptr, next);
  const std::optional<Vec2> at = ButtonFinder::TapPoint(*next);
  ASSERT_TRUE(at);
  app->GetInput().FingerDown(1, *at);
  Frames(1);
  app->GetInput().FingerUp(1, *at);
  Frames(1);
  ASSERT_EQ(GameMode::LevelStart, TheGame().Mode());
  EXPECT_NE(PlayerActionType::LevelJump, User().Action());
  Frames(3 * 60 + 1);
  ASSERT_EQ(GameMode::GamePlay, TheGame().Mode());
  EXPECT_EQ(PlayerActionType::Drive, User().Action()) << "not thrown by the last level's ramp";
  Hold(true);
  Frames(120);
  EXPECT_GT(User().TravelDist, TheGame().Level()->StartLineDist() + 3) << "and races on";
}

TEST_F(RaceScenario, HeldFlatOutFromTheThirdLevelOnTheBoatLeavesTheFlumeInABend) {
  LogCapture log;
  Race(2);
  Hold(true);
  bool fell = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        fell = fell || User().IsFalling();
        return Ui().ActivePanel() == PanelType::GameOver;
      },
      60 * 120));
  EXPECT_TRUE(fell);
  EXPECT_TRUE(User().IsDead());
  EXPECT_EQ(GameMode::GamePlay, TheGame().Mode()) << "the game-over panel covers the level";
}

TEST_F(RaceScenario, ADuckInTheWaySinksTheBoatAndEndsTheRunOnce) {
  Race(3);
  ObjectPool& ducks = *TheGame().Level()->EnemyPool();
  ASSERT_FALSE(ducks.ActiveObjects.empty());
  // Wait for the first duck to show, then keep the boat on its place until they meet.
  DuckEnemy* duck = nullptr;
  ASSERT_TRUE(RunUntil(
      [&] {
        for (const Ref<Node>& d : ducks.ActiveObjects)
          if (auto* e = d ? d->GetComponentInChildren<DuckEnemy>() : nullptr;
              e && e->GetNode().ActiveInHierarchy() && e->LifeTime() > 0)
            duck = e;
        return duck != nullptr;
      },
      60 * 30));
  bool sank = false;
  int gameOvers = 0;
  PanelType last = Ui().ActivePanel();
  RunUntil(
      [&] {
        if (!sank) {
          User().TravelDist = duck->TravelDist();
          User().SetLateralAbs(duck->GetLateralAbs(duck->TravelDist()));
        }
        sank = sank || User().Action() == PlayerActionType::Sink;
        if (Ui().ActivePanel() == PanelType::GameOver && last != PanelType::GameOver) ++gameOvers;
        last = Ui().ActivePanel();
        return false;
      },
      60 * 4);
  EXPECT_TRUE(sank);
  EXPECT_TRUE(User().IsDead());
  EXPECT_EQ(1, gameOvers) << "a duck touching the sinking boat ends nothing more";
}

TEST_F(RaceScenario, FlipsEarnExactlyTheirAwards) {
  main->PlayerData().SetShownHoldFlip(true);
  Race(0);
  TheGame().Level()->PickupPool()->Reset();  // no coins on the water: only flips pay
  const int base = GameSettings::Instance(GetWorld()).FlipBonusBaseScore;
  const int start = main->PlayerData().Coins();
  Hold(true);
  int expected = 0;
  int flips = 0;                               // of the last jump seen
  const FlipJumpPlayerAction* jump = nullptr;  // the racer's one flip jump, which keeps its count after landing
  RunUntil(
      [&] {
        if (!jump) jump = dynamic_cast<const FlipJumpPlayerAction*>(User().CurrentAction());
        const int now = jump ? jump->FlipCount() : 0;
        if (now < flips) flips = 0;  // a new jump began
        for (int n = flips + 1; n <= now; ++n) expected += n * base;
        flips = now;
        return TheGame().Mode() != GameMode::GamePlay;
      },
      60 * 120);
  ASSERT_EQ(GameMode::LevelComplete, TheGame().Mode());
  ASSERT_GT(expected, 0) << "the boat flipped on its way";
  const int bonus = GameSettings::Instance(GetWorld()).PositionBonus(User().Position);
  EXPECT_EQ(start + expected + bonus, main->PlayerData().Coins());
}

}  // namespace
