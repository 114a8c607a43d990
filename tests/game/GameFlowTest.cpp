// The game flow on the shipped main scene, headless: levels and their chain, the racers and their
// order, the modes and the countdown, coin awards and the hold-to-flip hint.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UiSceneSupport.h"
#include "core/Log.h"
#include "core/Time.h"
#include "flow/Game.h"
#include "flow/GameSettings.h"
#include "gui/Image.h"
#include "level/Level.h"
#include "level/Pickup.h"
#include "players/AIPlayer.h"
#include "players/HumanPlayer.h"
#include "presentation/CameraManager.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/World.h"
#include "support/AllocationCounter.h"
#include "track/Track.h"
#include "ui/CountUp.h"

using namespace qw;

namespace {

// Frames of a quarter second add up exactly, so the countdown's 3 s are exactly 12 frames.
class GameFlow : public test::UiScene {
 protected:
  GameFlow() { frameTime = 0.25f; }

  Game& TheGame() { return *main->Game(); }
  GameSettings& Settings() { return GameSettings::Instance(GetWorld()); }
  int LevelCount() { return static_cast<int>(Settings().Levels.size()); }
  std::string TemplateName(int entry) {
    return Settings().Levels[static_cast<std::size_t>(entry)].SceneTemplate->Name();
  }
  // The ordered list holds the user's racer as well; the cast gives null for it, so only computer
  // racers are counted.
  int AIPlayerCount() {
    const auto& racers = TheGame().OrderedPlayers();
    return static_cast<int>(
        std::count_if(racers.begin(), racers.end(), [](const Player* p) { return dynamic_cast<const AIPlayer*>(p); }));
  }
  float BarFill() { return Child(PanelType::Game, "LevelProgress/BarFill")->GetComponent<Image>()->FillAmount; }
  // Runs frames until the user's racer has passed the finish line.
  void FinishLevel() {
    // Puts the racer half a unit beyond the line and lets the next frame notice it. The tests that
    // use this first run the twelve countdown frames, so that the race is already on.
    Player& user = *TheGame().Player();
    user.TravelDist = TheGame().Level()->FinishLineDist() + 0.5f;
    Frames(1);
  }
};

TEST_F(GameFlow, StartUpRacesADemoOnTheFirstLevelWithTheChaseCameraOnTheUsersRacer) {
  Game& game = TheGame();
  EXPECT_EQ(GameMode::Demo, game.Mode());
  EXPECT_EQ(PanelType::Home, Ui().ActivePanel());
  ASSERT_NE(nullptr, game.Level());
  ASSERT_NE(nullptr, game.NextLevel());
  EXPECT_EQ(TemplateName(0), game.Level()->GetNode().Name());
  EXPECT_EQ(TemplateName(1), game.NextLevel()->GetNode().Name());
  EXPECT_TRUE(game.Level()->IsActive());
  EXPECT_FALSE(game.NextLevel()->IsActive());
  ASSERT_NE(nullptr, dynamic_cast<HumanPlayer*>(game.Player()));
  EXPECT_EQ("Player", game.Player()->GetNode().Name());

  // The camera was found while the scene was still waking, and already sits behind the boat.
  Camera* camera = RenderScene::Of(GetWorld()).MainCamera();
  ASSERT_NE(nullptr, camera);
  auto* chase = camera->GetComponent<CameraManager>();
  ASSERT_NE(nullptr, chase);
  EXPECT_EQ(game.Player(), chase->TrackedPlayer());
  EXPECT_NEAR(chase->TrackingDist, Math::Distance(camera->GetNode().Position(), game.Player()->GetNode().Position()),
              0.05f);

  const int racers = Settings().Levels[0].AIPlayerCount;
  EXPECT_EQ(racers, AIPlayerCount());
  const float userStart = game.Player()->TravelDist;
  EXPECT_FLOAT_EQ(game.Level()->StartLineDist(), userStart);

  Frames(20);  // 5 s
  EXPECT_EQ(GameMode::Demo, game.Mode()) << "a demo has no countdown and never ends by itself";
  EXPECT_EQ(PanelType::Home, Ui().ActivePanel());
  EXPECT_FLOAT_EQ(userStart, game.Player()->TravelDist) << "the user's boat takes no throttle in a demo";
  const std::vector<Player*>& order = game.OrderedPlayers();
  // Position is the index in the list, counted from 0 for the leader, and the list runs from the
  // greatest distance to the smallest. Equal distances are allowed.
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(static_cast<int>(i), order[i]->Position);
    if (i > 0) {
      EXPECT_GE(order[i - 1]->TravelDist, order[i]->TravelDist);
    }
  }
  EXPECT_NE(game.Player(), order.front()) << "the computer boats race off ahead";
}

TEST_F(GameFlow, TheCountdownLastsThreeSecondsOfGameTimeAndStandsStillWithTheClock) {
  main->PlayGame();
  Game& game = TheGame();
  EXPECT_EQ(GameMode::LevelStart, game.Mode());
  EXPECT_EQ(PanelType::Game, Ui().ActivePanel());
  EXPECT_TRUE(Child(PanelType::Game, "LevelStartPanel")->ActiveSelf());
  // Distances are stored by place in the order. Comparing them by index later works because nobody
  // moves in the countdown, so the order stays the same.
  const std::vector<float> start = [&] {
    std::vector<float> d;
    for (const Player* p : game.OrderedPlayers()) d.push_back(p->TravelDist);
    return d;
  }();

  // Four frames make 1 s of game time, and the eight with the clock stopped add nothing. On real
  // time these twelve frames would already have ended the countdown. Seven more bring it to 2.75
  // s, and the last one to 3 s.
  Frames(4);
  GetWorld().GetTime().SetTimeScale(0);
  Frames(8);
  EXPECT_EQ(GameMode::LevelStart, game.Mode()) << "the countdown runs on game time";
  GetWorld().GetTime().SetTimeScale(1);
  Frames(7);
  EXPECT_EQ(GameMode::LevelStart, game.Mode());
  for (std::size_t i = 0; i < start.size(); ++i)
    EXPECT_FLOAT_EQ(start[i], game.OrderedPlayers()[i]->TravelDist) << "no racer moves during the countdown";
  Frames(1);  // the twelfth frame of game time: exactly 3 s
  EXPECT_EQ(GameMode::GamePlay, game.Mode());
  EXPECT_FALSE(Child(PanelType::Game, "LevelStartPanel")->ActiveSelf());
}

TEST_F(GameFlow, LevelNumbersWrapRoundTheLevelList) {
  const int n = LevelCount();
  // The level number is taken modulo the list length n, and so is the one after it: n gives entry
  // 0, n + 2 gives entry 2, and 2n - 1 gives the last entry with entry 0 as its next. The middle
  // row needs a list of at least four levels, or its next would wrap as well.
  struct Case {
    int level, current, next;
  } cases[] = {{n, 0, 1}, {n + 2, 2, 3}, {2 * n - 1, n - 1, 0}};
  for (const Case& c : cases) {
    TheGame().Setup(*main, c.level, true, 0);
    Frames(1);  // the discarded levels go at the end of the frame
    EXPECT_EQ(TemplateName(c.current), TheGame().Level()->GetNode().Name()) << c.level;
    EXPECT_EQ(TemplateName(c.next), TheGame().NextLevel()->GetNode().Name()) << c.level;
    EXPECT_EQ(1u, TheGame().Level()->GetNode().Parent()->ChildCount()) << "the level before it is gone";
    EXPECT_EQ(1u, TheGame().NextLevel()->GetNode().Parent()->ChildCount());
  }
}

TEST_F(GameFlow, TheProgressBarShowsTheShareOfTheTrackTravelledWithinItsBounds) {
  main->PlayGame();
  // Past the finish the racer would end the level; here only the bar is watched.
  TheGame().Player()->SetEnabled(false);
  const float length = TheGame().Level()->Track()->TrackLength;
  // The fill is the distance divided by the track length and held between 0 and 1, so a racer
  // behind the start shows an empty bar and one beyond the end a full bar.
  struct Case {
    float dist, fill;
  } cases[] = {{-5.0f, 0.0f}, {length * 0.25f, 0.25f}, {length + 10.0f, 1.0f}};
  for (const Case& c : cases) {
    TheGame().Player()->TravelDist = c.dist;
    Frames(1);  // still in the countdown: nothing moves the racer
    EXPECT_NEAR(c.fill, BarFill(), 1e-5f) << c.dist;
  }
}

TEST_F(GameFlow, ComputerRacersAreLimitedByThePoolAndByTheColoursLeft) {
  GameSettings& settings = Settings();
  const int pool = settings.MaxAIPlayers;
  struct Case {
    // The expected number is the smallest of three: the racers asked for, the size of the pool,
    // and the colours less the one the user has. With 5 asked and 3 colours that is 3 - 1 = 2.
    int asked, colours, expected;
  } cases[] = {
      {pool + 4, pool + 6, pool},  // the pool runs dry
      {5, 3, 2},                   // the user's colour and two left
      {3, 9, 3},
  };
  const std::vector<RGBA> shipped = settings.PlayerColors;
  for (const Case& c : cases) {
    settings.Levels[0].AIPlayerCount = c.asked;
    // Makes a list of greys that differ only in red: 0, 0.1, 0.2 and so on. The red value then
    // tells which entry a racer was given.
    settings.PlayerColors.assign(static_cast<std::size_t>(c.colours), RGBA(0.5f, 0.5f, 0.5f, 1));
    for (int i = 0; i < c.colours; ++i) settings.PlayerColors[static_cast<std::size_t>(i)].r = 0.1f * float(i);
    LogCapture log;
    TheGame().Setup(*main, 0, true, 0);
    EXPECT_EQ(c.expected, AIPlayerCount()) << c.asked << " asked, " << c.colours << " colours";
    // A shortfall is logged once for the whole level, not once for each racer left out.
    EXPECT_EQ(c.expected < c.asked ? 1 : 0, log.Count(LogLevel::Error));
    // Every computer racer has a colour of its own, never the user's.
    std::vector<float> reds;
    for (const Player* p : TheGame().OrderedPlayers())
      if (p != TheGame().Player()) reds.push_back(p->PrimaryColor().r);
    // Sorting brings equal values side by side, which is the only place adjacent_find looks for
    // them.
    std::sort(reds.begin(), reds.end());
    EXPECT_EQ(reds.end(), std::adjacent_find(reds.begin(), reds.end()));
    // Red 0 marks the first entry, the user's. Comparing floats exactly is fine here, as 0.1 times
    // 0 is exactly 0.
    EXPECT_EQ(reds.end(), std::find(reds.begin(), reds.end(), 0.0f));
  }
  settings.PlayerColors = shipped;
}

TEST_F(GameFlow, ComputerRacersStartBehindTheLineAlternatingSides) {
  main->PlayGame();
  const float line = TheGame().Level()->StartLineDist();
  std::vector<const Player*> racers;
  for (const Player* p : TheGame().OrderedPlayers())
    if (p != TheGame().Player()) racers.push_back(p);
  // The list is sorted by distance here so that index 0 is the racer nearest to the line, whatever
  // order the game keeps.
  std::sort(racers.begin(), racers.end(),
            [](const Player* a, const Player* b) { return a->TravelDist > b->TravelDist; });
  ASSERT_GE(racers.size(), 2u);
  for (std::size_t i = 0; i < racers.size(); ++i) {
    // The racer at index i stands i + 1 units behind the line: the first 1 unit back at -0.5, the
    // second 2 units back at 0.5, the third 3 units back at -0.5 again.
    EXPECT_FLOAT_EQ(line - static_cast<float>(i + 1), racers[i]->TravelDist);
    EXPECT_FLOAT_EQ(i % 2 == 0 ? -0.5f : 0.5f, racers[i]->LateralPos());
  }
}

TEST_F(GameFlow, FinishingPaysThePositionBonusOfItsPlaceAndNothingBeyondTheList) {
  GameSettings& settings = Settings();
  // Only two places are paid, so the third row, with two boats ahead, falls off the end of the
  // list and must earn 0.
  settings.PositionBonuses = {50, 30};
  struct Case {
    int ahead;  // computer racers put ahead of the user
    int bonus;
    const char* suffix;
  } cases[] = {{0, 50, "st"}, {1, 30, "nd"}, {2, 0, "rd"}};
  for (const Case& c : cases) {
    main->PlayGame();
    Frames(12);
    ASSERT_EQ(GameMode::GamePlay, TheGame().Mode());
    int put = 0;
    for (Player* p : TheGame().OrderedPlayers())
      if (p != TheGame().Player() && put < c.ahead) {
        // 20 units past the line keeps these boats ahead of the user, who is put only half a unit
        // past it. Their own crossing must not end the level.
        p->TravelDist = TheGame().Level()->FinishLineDist() + 20.0f;
        ++put;
      }
    // The bonus goes by the user's place, so the new order has to be in force before the finish is
    // reported.
    Frames(1);  // the order is taken after the frame steps
    // Read just before the finish, so the difference afterwards is the position bonus alone.
    const int coins = main->PlayerData().Coins();
    FinishLevel();
    EXPECT_EQ(GameMode::LevelComplete, TheGame().Mode()) << c.ahead;
    EXPECT_EQ(c.ahead, TheGame().Player()->Position);
    EXPECT_EQ(coins + c.bonus, main->PlayerData().Coins()) << c.ahead;
    EXPECT_EQ(PanelType::LevelComplete, Ui().ActivePanel());
    // Places count from 0 inside the game and from 1 on the panel: Position 2 is shown as "3" with
    // "rd".
    EXPECT_EQ(std::to_string(c.ahead + 1), Shown(PanelType::LevelComplete, "Left"));
    EXPECT_EQ(c.suffix, Shown(PanelType::LevelComplete, "Right"));
    auto* chase = RenderScene::Of(GetWorld()).MainCamera()->GetComponent<CameraManager>();
    EXPECT_EQ(nullptr, chase->TrackedPlayer()) << "the camera stops and turns to the finish";
    EXPECT_TRUE(Math::Approximately(TheGame().Level()->LevelEndFocalPoint(), chase->LookPosition));
    EXPECT_FLOAT_EQ(0.5f, chase->RotateSpeed);

    // Passing the line again reports nothing more, and the bonus has counted up to what was paid.
    Frames(2 + static_cast<int>((CountUp::kDelay + CountUp::kDuration) * 60.0f));
    // The number of frames above is reckoned at sixty a second, but a frame here lasts a quarter
    // of a second, so the count-up has had about fifteen times the time it needs.
    EXPECT_EQ(coins + c.bonus, main->PlayerData().Coins());
    EXPECT_EQ(std::to_string(c.bonus), Shown(PanelType::LevelComplete, "Bonus/Value"));
  }
}

TEST_F(GameFlow, PlayNextLevelRaisesTheStoredProgressByOneAndKeepsTheScore) {
  main->PlayGame();
  Frames(12);
  TheGame().SetScore(42);
  // The level being raced is number 0, so a stored 3 shows where the next number comes from: it
  // must be the stored progress plus one, 4, and not the raced level plus one.
  main->PlayerData().SetLevelProgress(3);
  FinishLevel();
  ASSERT_EQ(GameMode::LevelComplete, TheGame().Mode());

  TheGame().PlayNextLevel();
  EXPECT_EQ(4, main->PlayerData().LevelProgress());
  EXPECT_EQ(42, TheGame().Score());
  EXPECT_EQ(GameMode::LevelStart, TheGame().Mode());
  EXPECT_EQ(4, TheGame().LevelNumber());
  EXPECT_EQ(TemplateName(4), TheGame().Level()->GetNode().Name());
  EXPECT_EQ(PanelType::Game, Ui().ActivePanel());
  Frames(1);
  EXPECT_EQ("42", Shown(PanelType::Game, "Score"));
  // Level number 4 is shown to the user as 5, counting from one.
  EXPECT_EQ("5", Shown(PanelType::Game, "LevelProgress/Left/Text"));
}

TEST_F(GameFlow, FlipsAwardTheirNumberTimesTheBaseScore) {
  main->PlayGame();
  Frames(12);
  const int coins = main->PlayerData().Coins();
  const int base = Settings().FlipBonusBaseScore;
  // Each flip pays its number times the base. With a base of 5 the three calls pay 5, 10 and 15,
  // together 30, which is 6 times the base.
  for (int flip = 1; flip <= 3; ++flip) TheGame().ApplyFlipBonus(TheGame().Player()->GetNode().Position(), flip);
  EXPECT_EQ(coins + 6 * base, main->PlayerData().Coins()) << "1 + 2 + 3 times the base";
  EXPECT_EQ(main->PlayerData().Coins(), main->PlayerData().BestScore());
  // The effect can be shown only if the settings name a template for it, so the expectation
  // follows the settings.
  EXPECT_EQ(Settings().BonusEffectTemplate ? true : false, TheGame().IsShowingBonusEffect());
}

TEST_F(GameFlow, TheHoldToFlipHintStopsTheGameForOneSecondOfRealTimeOncePerInstall) {
  main->PlayGame();
  Frames(12);
  Player& user = *TheGame().Player();
  Node& hint = *Child(PanelType::Game, "HoldFlipPanel");
  ASSERT_FALSE(main->PlayerData().ShownHoldFlip());

  // The first flip opens the hint and sets the time scale to 0. The hint must therefore count real
  // time: on game time its second would never pass and the game would stay stopped. The fourth
  // quarter-second frame ends it and starts the clock again.
  user.OnFlipped(1);
  EXPECT_TRUE(hint.ActiveSelf());
  EXPECT_EQ(0.0f, GetWorld().GetTime().TimeScale());
  const float dist = user.TravelDist;
  Frames(3);  // 0.75 s of real time
  EXPECT_TRUE(hint.ActiveSelf());
  EXPECT_EQ(0.0f, GetWorld().GetTime().TimeScale());
  EXPECT_FLOAT_EQ(dist, user.TravelDist) << "the game stands still";
  Frames(1);
  EXPECT_FALSE(hint.ActiveSelf());
  EXPECT_EQ(1.0f, GetWorld().GetTime().TimeScale());
  EXPECT_TRUE(main->PlayerData().ShownHoldFlip());

  // The stored flag now blocks the hint, so a second flip must leave the clock running too.
  user.OnFlipped(1);
  EXPECT_FALSE(hint.ActiveSelf()) << "shown once per install";
  EXPECT_EQ(1.0f, GetWorld().GetTime().TimeScale());
}

TEST_F(GameFlow, OnlyTheUsersDeathEndsTheRunAndTheLevelRunsOnBehindThePanel) {
  main->PlayGame();
  Frames(12);
  Player* computer = nullptr;
  for (Player* p : TheGame().OrderedPlayers())
    if (p != TheGame().Player()) computer = p;
  ASSERT_NE(nullptr, computer);
  // A computer racer's death is reported to the game in the same way but must leave the panel
  // alone.
  TheGame().OnPlayerDeath(*computer);
  EXPECT_EQ(PanelType::Game, Ui().ActivePanel());

  TheGame().Player()->OnDeath(false);
  EXPECT_EQ(PanelType::GameOver, Ui().ActivePanel());
  EXPECT_EQ(GameMode::GamePlay, TheGame().Mode()) << "the mode stays as it was";
  // The distance is taken after the panel has opened, so the boat has to gain ground in the
  // following second to pass.
  const float ahead = computer->TravelDist;
  Frames(4);
  EXPECT_GT(computer->TravelDist, ahead);
}

TEST_F(GameFlow, ACoinTouchedFliesToTheCounterAndGoesBackToItsPool) {
  main->PlayGame();
  Frames(12);
  ObjectPool& coins = *TheGame().Level()->PickupPool();
  ASSERT_FALSE(coins.ActiveObjects.empty());
  Node& coin = *coins.ActiveObjects.front();
  auto* pickup = coin.GetComponentInChildren<Pickup>(true);
  ASSERT_NE(nullptr, pickup);
  const std::size_t out = coins.ActiveObjects.size();
  const int balance = main->PlayerData().Coins();
  // The coin leaves the active list within this call, while the balance changes only when the
  // flight ends. The eight frames below give it 2 s to arrive.
  TheGame().OnPickupCollision(*pickup);
  EXPECT_EQ(out - 1, coins.ActiveObjects.size());
  EXPECT_EQ(balance, main->PlayerData().Coins()) << "credited when it reaches the counter";
  Frames(8);
  EXPECT_EQ(balance + 1, main->PlayerData().Coins());
}

TEST_F(GameFlow, AFrameOfARaceAllocatesNothing) {
  main->PlayGame();
  // Twelve frames of countdown and 2 s of racing come before the measurement, so that whatever is
  // allocated once at the start is not counted.
  Frames(12 + 8);  // racing, every racer under way
  ASSERT_EQ(GameMode::GamePlay, TheGame().Mode());
  // Read after the assertion, so that nothing the assertion does enters the count. The 40 frames
  // that follow are 10 s of racing.
  const std::int64_t before = AllocationCount();
  Frames(40);
  EXPECT_EQ(0, AllocationCount() - before);
}

}  // namespace
