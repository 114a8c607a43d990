// Play allocates nothing from the heap, counted over ten thousand frames once the game has warmed
// up (every operator new counts, Bullet's blocks included: physics/BulletMemory.h): the demo race
// behind the home panel, the autoplay bot's real run with nine racers, coins, ducks, wakes, flips
// with their bonus labels and smoke, the panels at a level's end and the next levels, and the careless
// bot's run with its wrecks, sinkings, game overs and the way home to a new run. The
// frames that set a level up (Game::Setup: the run started, the next level built, the home panel's
// demo after a game over) are set-up, not play: they are the only ones left out, told by the game's
// level changing, and the test checks that there are no more of them than the levels' ends explain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "RaceSceneSupport.h"
#include "flow/AutoplayBot.h"
#include "flow/GameSettings.h"
#include "level/Level.h"
#include "physics/PhysicsWorld.h"
#include "support/AllocationCounter.h"

using namespace qw;

namespace {

constexpr int kCountedFrames = 10000;

// What a stretch of counted frames met.
struct Counted {
  std::int64_t allocations = 0;  // in every frame that set no level up
  int setUps = 0;                // frames that set a level up (left out of the count)
  int levelsCompleted = 0;       // level-complete panels opened
  int gameOvers = 0;             // game-over panels opened
  int frames = 0;
  int highestLevel = -1;  // the highest level number raced (ducks swim from the fourth, 3, on)
  int bonusFrames = 0;    // frames with a flip's bonus label showing
  int fewerRacers = 0;    // frames with fewer than nine racers
  int coinsEarned = 0;
  std::vector<int> allocatingFrames;  // the first few frames that allocated, for the message
  PhysicsWorld::PoolUse pools;        // Bullet's pools, the most in use over the whole run
};

class PlayAllocations : public test::RaceScene {
 protected:
  void SetUp() override {
    // The game is tuned at 30 frames a second, and the bot plays it as tuned.
    frameTime = 1.0f / 30.0f;
    seed = 20261225;
  }

  // Every level races nine boats: the user's and as many computer racers as the pool and the racer
  // colours allow.
  void NineRacersEverywhere() {
    GameSettings& settings = GameSettings::Instance(GetWorld());
    ASSERT_GE(settings.MaxAIPlayers, 8);
    ASSERT_GE(settings.PlayerColors.size(), 9u);
    for (LevelDetails& level : settings.Levels) level.AIPlayerCount = 8;
  }

  Counted Count(int frames) {
    Counted c;
    PanelType panel = Ui().ActivePanel();
    const std::vector<int> traced = TracedFrames();
    const int coins = main->PlayerData().Coins();
    for (int i = 0; i < frames; ++i) {
      const Level* level = TheGame().Level();
      const bool trace =
          std::find(traced.begin(), traced.end(), i) != traced.end() || (!traced.empty() && traced.front() < 0);
      if (trace) std::fprintf(stderr, "-- counted frame %d\n", i);
      PrintAllocationStacks(trace);
      const std::int64_t before = AllocationCount();
      Frames(1);
      const std::int64_t allocated = AllocationCount() - before;
      PrintAllocationStacks(false);
      if (TheGame().Level() != level) {
        ++c.setUps;
        if (trace) std::fprintf(stderr, "-- frame %d set a level up\n", i);
      } else if (allocated > 0) {
        c.allocations += allocated;
        if (c.allocatingFrames.size() < 32) c.allocatingFrames.push_back(i);
      }
      const PanelType now = Ui().ActivePanel();
      if (now != panel && now == PanelType::LevelComplete) ++c.levelsCompleted;
      if (now != panel && now == PanelType::GameOver) ++c.gameOvers;
      panel = now;
      ++c.frames;
      if (const Level* raced = TheGame().Level()) c.highestLevel = std::max(c.highestLevel, raced->Index());
      if (TheGame().IsShowingBonusEffect()) ++c.bonusFrames;
      if (TheGame().OrderedPlayers().size() < 9) ++c.fewerRacers;
    }
    c.coinsEarned = main->PlayerData().Coins() - coins;
    c.pools = PhysicsWorld::Of(GetWorld()).MostPoolUse();
    return c;
  }

  // QW_ALLOCATION_STACKS=4,63 prints the stack of every allocation in those counted frames (in the
  // sanitizer build; "all" for every frame), to find where they come from. Runs with one seed and
  // frame time repeat, so the frames a failure names are the frames traced the next time.
  static std::vector<int> TracedFrames() {
    std::vector<int> frames;
    const char* list = std::getenv("QW_ALLOCATION_STACKS");
    if (!list) return frames;
    if (std::string_view(list) == "all") return {-1};
    for (const char* at = list; *at;) {
      char* end = nullptr;
      frames.push_back(static_cast<int>(std::strtol(at, &end, 10)));
      at = *end ? end + 1 : end;
    }
    return frames;
  }

  static void Report(const char* what, const Counted& c) {
    std::printf(
        "%s: %d frames counted, %lld allocations; %d set-up frames left out, %d levels completed, %d game "
        "overs, levels up to %d, %d frames with a bonus label, %d coins earned; Bullet's pools: at most %d of %d "
        "manifolds, %d of %d algorithms in use\n",
        what, c.frames, static_cast<long long>(c.allocations), c.setUps, c.levelsCompleted, c.gameOvers, c.highestLevel,
        c.bonusFrames, c.coinsEarned, c.pools.manifolds, c.pools.manifoldRoom, c.pools.algorithms,
        c.pools.algorithmRoom);
  }

  // Bullet's pools never ran dry (one that did would have taken the rest from the heap in play).
  static void ExpectPoolsHeld(const Counted& c) {
    EXPECT_LT(c.pools.manifolds, c.pools.manifoldRoom);
    EXPECT_LT(c.pools.algorithms, c.pools.algorithmRoom);
  }

  static std::string Where(const Counted& c) {
    std::string text = "allocating frames (of the counted ones):";
    for (int frame : c.allocatingFrames) text += " " + std::to_string(frame);
    return text;
  }
};

TEST_F(PlayAllocations, TheDemoBehindTheHomePanelAllocatesNothingOverTenThousandFrames) {
  Launch();
  ASSERT_EQ(GameMode::Demo, TheGame().Mode());
  ASSERT_EQ(PanelType::Home, Ui().ActivePanel());
  Frames(300);  // ten seconds: every racer under way, the home panel in
  const Counted c = Count(kCountedFrames);
  Report("demo", c);
  ExpectPoolsHeld(c);
  EXPECT_EQ(0, c.setUps) << "the demo races on behind the home panel";
  EXPECT_EQ(PanelType::Home, Ui().ActivePanel());
  EXPECT_EQ(0, c.allocations) << Where(c);
}

TEST_F(PlayAllocations, TheBotsRunWithNineRacersAllocatesNothingOverTenThousandFrames) {
  Launch("", {{std::string(Main::kAutoplayFlag), ""}});
  ASSERT_NE(nullptr, GetWorld().FindComponent<AutoplayBot>());
  NineRacersEverywhere();
  // The bot taps play on the home panel; the countdown and the first seconds of racing warm up.
  ASSERT_TRUE(RunUntil([&] { return TheGame().Mode() == GameMode::GamePlay; }, 600));
  ASSERT_EQ(9u, TheGame().OrderedPlayers().size());
  Frames(150);
  const Counted c = Count(kCountedFrames);
  Report("the bot's run", c);
  ExpectPoolsHeld(c);
  EXPECT_EQ(0, c.allocations) << Where(c);
  // The run went through the ends of levels into the next ones, each level a set-up of its own.
  EXPECT_GE(c.levelsCompleted + c.gameOvers, 2);
  EXPECT_GE(c.setUps, 2);
  EXPECT_LE(c.setUps, 2 * (c.levelsCompleted + c.gameOvers));
  // What the frames met: nine racers all along, coins, flips, and levels with ducks.
  EXPECT_EQ(0, c.fewerRacers);
  EXPECT_GT(c.coinsEarned, 0);
  EXPECT_GT(c.bonusFrames, 0);
  EXPECT_GE(c.highestLevel, 3);
}

// The careless bot falls and hits ducks now and then: wrecked boats thrown as debris, sinking, the
// game-over panel, home and the demo, and a new run.
TEST_F(PlayAllocations, TheSloppyBotsRunWithItsFallsAndGameOversAllocatesNothingOverTenThousandFrames) {
  Launch("", {{std::string(Main::kSloppyAutoplayFlag), ""}});
  NineRacersEverywhere();
  ASSERT_TRUE(RunUntil([&] { return TheGame().Mode() == GameMode::GamePlay; }, 600));
  Frames(150);
  const Counted c = Count(kCountedFrames);
  Report("the sloppy bot's run", c);
  ExpectPoolsHeld(c);
  EXPECT_EQ(0, c.allocations) << Where(c);
  EXPECT_GE(c.gameOvers, 1) << "the run met the game-over panel";
  EXPECT_LE(c.setUps, 2 * (c.levelsCompleted + c.gameOvers));
}

}  // namespace
