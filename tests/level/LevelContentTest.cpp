/*
 * Checks what a level places along its flume: ducks, side posts, celebration poles, ramps and
 * coins. A typical test writes a small track or scene, builds a level from it and then switches it
 * on. Content is placed at that switch, so a layout edited or a log capture started between the
 * two still counts. The tests read the placed objects back from the level's pools in the order of
 * placing, and hold their numbers against the upper bounds that Level computes for the pool sizes.
 * A test that builds several levels in turn destroys each before the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "LevelFixture.h"
#include "core/Log.h"
#include "core/Random.h"
#include "level/CoinPickup.h"
#include "level/DuckEnemy.h"
#include "level/JumpRampProp.h"
#include "level/LevelJumpRampProp.h"
#include "level/PostProp.h"
#include "support/ExpectMath.h"

using namespace qw;

namespace {

using LevelContent = test::LevelFixture;

// The groups hold 2, 3 and 4 ducks, so the running totals 2, 5 and 9 tell how many groups a level
// has taken.
const char* kThreeDuckGroups = R"("Enemies": [
    { "Type": "DuckEnemy", "Count": 2, "DistStart": 30, "ForwardSpeed": 0.5, "LateralTime": 2, "ActivateInterval": 0.4 },
    { "Type": "DuckEnemy", "Count": 3, "DistStart": 50 },
    { "Type": "DuckEnemy", "Count": 4, "DistStart": 70 } ])";

}  // namespace

TEST_F(LevelContent, DucksComeFromTheFourthLevelOnOneMoreGroupEveryThreeLevels) {
  WriteTrack("tracks/Straight", kThreeDuckGroups);
  // Levels count from 0, so the fourth is number 3. The number of groups is level / 3 rounded
  // down, capped at the three in the layout: level 8 gives 2 groups and 5 ducks, level 30 still 9.
  const struct {
    int level;
    std::size_t ducks;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 2}, {5, 2}, {6, 5}, {8, 5}, {9, 9}, {30, 9}};
  for (const auto& c : cases) {
    Level& level = Build(c.level);
    level.SetActive(true);
    EXPECT_EQ(c.ducks, level.EnemyPool()->ActiveObjects.size()) << "level " << c.level;
    EXPECT_EQ(int(c.ducks), Level::MostEnemies(level.Track()->TrackData, c.level)) << "level " << c.level;
    if (c.level == 3) {
      const auto ducks = Placed<DuckEnemy>(level.EnemyPool());
      ASSERT_EQ(2u, ducks.size());
      // The ducks of a group share one DistStart and differ in GroupIndex; the layout's
      // ActivateInterval reaches them as ActiveDelay and spaces the line out in time.
      for (int g = 0; g < 2; ++g) {
        const DuckEnemyInitialiser& init = ducks[std::size_t(g)]->Initialiser();
        EXPECT_EQ(g, init.GroupIndex);
        EXPECT_FLOAT_EQ(30, init.DistStart);
        EXPECT_FLOAT_EQ(0.5f, init.ForwardSpeed);
        EXPECT_FLOAT_EQ(2, init.LateralTime);
        EXPECT_FLOAT_EQ(0.4f, init.ActiveDelay);
      }
    }
    level.Destroy();
  }
}

TEST_F(LevelContent, AnEnemyOfAnotherKindStopsTheDucksWithOneError) {
  WriteTrack("tracks/Straight", kThreeDuckGroups);
  Level& level = Build(9);
  // Spoils the middle group, which tells stopping from skipping: passing over this group alone
  // would leave 2 + 4 = 6 ducks instead of 2. Level 9 is high enough for all three groups to be in
  // play.
  level.Track()->TrackData.Enemies[1].Type = static_cast<EnemyType>(5);
  LogCapture log;
  level.SetActive(true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "CreateEnemies did ont handle type 5"));
  EXPECT_EQ(2u, level.EnemyPool()->ActiveObjects.size()) << "the first group stays, the later ones are skipped";
}

TEST_F(LevelContent, SidePostsStandAtTheOddMultiplesOfOneOverPoleCount) {
  // A pair stands at i / poleCount for odd i while that is below 1. For 5 this gives 0.2 and 0.6,
  // as 5/5 is the end itself; for 1 the first multiple is already the end, so there is no pair.
  const struct {
    int poleCount;
    std::vector<float> fractions;  // of the track length, one pair each
  } cases[] = {{32, {}}, {1, {}}, {2, {0.5f}}, {5, {0.2f, 0.6f}}};
  // One track and level entry per case: level number i plays entry i.
  std::string levels = "[";
  for (const auto& c : cases) {
    const std::string track = "tracks/Poles" + std::to_string(c.poleCount);
    WriteTrack(track, "\"PoleCount\": " + std::to_string(c.poleCount));
    // The string starts as a lone bracket, so a length above 1 means an entry is already there and
    // a comma is due.
    levels += std::string(levels.size() > 1 ? ", " : "") + R"({ "TrackTemplate": ")" + track +
              R"(", "SceneTemplate": "levels/Plain" })";
  }
  WriteSettings(64, 32, 256, levels + "]");
  for (int n = 0; n < 4; ++n) {
    const auto& c = cases[n];
    std::vector<float> fractions = c.fractions;
    // The empty list for 32 is a placeholder, unlike the one for 1. It is filled with 1/32, 3/32
    // and so on to 31/32: 16 pairs, which makes 34 posts with the celebration poles.
    if (c.poleCount == 32)
      for (int i = 1; i < 32; i += 2) fractions.push_back(float(i) / 32);
    Level& level = Build(n);
    level.SetActive(true);
    const auto posts = Placed<PostProp>(level.PropPool());
    // The two extra posts are the celebration poles. The loop below indexes posts by pair, so a
    // wrong count has to end the test here.
    ASSERT_EQ(fractions.size() * 2 + 2, posts.size()) << "PoleCount " << c.poleCount;
    EXPECT_EQ(int(posts.size()), Level::MostProps(level.Track()->TrackData));
    const float length = level.Track()->TrackLength;
    for (std::size_t i = 0; i < fractions.size(); ++i) {
      for (int side = 0; side < 2; ++side) {
        const PostPropInitialiser& init = posts[2 * i + std::size_t(side)]->Initialiser();
        // Checked twice: against the step times an odd number, and against the table's fraction.
        // Pair 1 of 5 poles stands at length / 5 * 3, which is 0.6 of the length.
        EXPECT_FLOAT_EQ(length / float(c.poleCount) * float(2 * i + 1), init.Dist) << c.poleCount << " pair " << i;
        EXPECT_NEAR(fractions[i] * length, init.Dist, 1e-3f);
        EXPECT_EQ(side == 1, init.Left) << "right first, then left";
        EXPECT_FLOAT_EQ(level.GroundHeight(), init.GroundHeight);
      }
    }
    level.Destroy();
  }
}

TEST_F(LevelContent, TheCelebrationPolesStandJustBeforeTheEndWithTheFocalPointHalfwayBetween) {
  Level& level = Build(0);
  level.SetActive(true);
  PostProp* right = level.CelebrationPole(0);
  PostProp* left = level.CelebrationPole(1);
  ASSERT_NE(nullptr, right);
  ASSERT_NE(nullptr, left);
  const float length = level.Track()->TrackLength;
  // Near a length of 100 neighbouring floats lie less than 0.00001 apart, so the 0.0001 is not
  // rounded away and this comparison can still tell the pole from the end.
  EXPECT_FLOAT_EQ(length - 0.0001f, right->Initialiser().Dist);
  EXPECT_FLOAT_EQ(length - 0.0001f, left->Initialiser().Dist);
  EXPECT_FALSE(right->Initialiser().Left);
  EXPECT_TRUE(left->Initialiser().Left);
  const Vec3 a = right->GetNode().Position();
  const Vec3 b = left->GetNode().Position();
  EXPECT_GT(glm::length(a - b), 1.0f) << "on either side of the flume";
  test::ExpectVec((a + b) * 0.5f, level.LevelEndFocalPoint(), 1e-6f);
}

TEST_F(LevelContent, APoolTooSmallForThePolesSkipsThemWithOneErrorAndTheFocalPointFallsBackToTheEnd) {
  // Two ramps and two side posts fill a pool of four: neither celebration pole fits.
  WriteTrack("tracks/Straight", R"("PoleCount": 2, "Props": [ { "Type": "JumpRamp", "DistStart": 20 },
                                                             { "Type": "StaticJumpRamp", "DistStart": 40 } ])");
  WriteSettings(4);
  Level& level = Build(0);
  // Capturing starts after the build, so the error count below covers what is logged from the
  // switch-on onwards.
  LogCapture log;
  level.SetActive(true);
  EXPECT_EQ(nullptr, level.CelebrationPole(0));
  EXPECT_EQ(nullptr, level.CelebrationPole(1));
  Vec3 forward;
  test::ExpectVec(level.Track()->GetEndPos(forward), level.LevelEndFocalPoint(), 1e-6f);
  // Two poles are missing but one error reports both, with the number in its text.
  EXPECT_EQ(1, log.Count(LogLevel::Error));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Level 0: the pool \"Props\"")) << "names the level and the pool";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "2 not placed"));
  EXPECT_EQ(2, level.ContentShortfall().Props);
  level.OnLevelComplete();  // no poles, no confetti, no crash
  level.OnLevelStart();
}

TEST_F(LevelContent, LayoutRampsAreSetUpAsTheirKindAndAPostEntryIsRefused) {
  WriteTrack("tracks/Straight", R"("PoleCount": 0, "Props": [
      { "Type": "JumpRamp", "DistStart": 20 }, { "Type": "HighJumpRamp", "DistStart": 30 },
      { "Type": "StaticJumpRamp", "DistStart": 40 }, { "Type": "Post", "DistStart": 50 },
      { "Type": "LevelJumpRamp", "DistStart": 95 } ])");
  Level& level = Build(0);
  LogCapture log;
  level.SetActive(true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "CreateProp did ont handle type Post"));
  EXPECT_EQ(1, log.Count(LogLevel::Error));
  // The pool also holds the two celebration poles; asking for RampProp leaves them out. The fourth
  // ramp comes after the Post entry in the layout, so a refused prop does not stop the ones behind
  // it.
  const auto ramps = Placed<RampProp>(level.PropPool());
  ASSERT_EQ(4u, ramps.size()) << "the Post entry places nothing";
  const PropType types[] = {PropType::JumpRamp, PropType::HighJumpRamp, PropType::StaticJumpRamp,
                            PropType::LevelJumpRamp};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(types[i], ramps[i]->Type()) << i;
  // Type() reports just the kind, so the cast checks that the object is of the matching class as
  // well.
  EXPECT_NE(nullptr, dynamic_cast<LevelJumpRampProp*>(ramps[3]));
  EXPECT_EQ(6u, level.PropPool()->ActiveObjects.size()) << "four ramps and the two poles";
}

TEST_F(LevelContent, CoinRowsStartPastTheStartMarginAndNoneStartsInTheEndMargin) {
  // Start line 10, length 100, CoinIntervalRange (1, 16): the first coin at 26, no row from 84 on.
  std::set<int> rowSizes;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    // Seeding before the build gives each round its own repeatable draws.
    world.GetRandom().SetSeed(seed);
    Level& level = Build(0);
    level.SetActive(true);
    const auto coins = Placed<CoinPickup>(level.PickupPool());
    ASSERT_FALSE(coins.empty());
    EXPECT_FLOAT_EQ(26, coins.front()->Initialiser().DistStart) << "seed " << seed;
    int row = 1;
    // Runs one past the last coin on purpose: there step is 0, which is no row spacing, so the
    // final row is closed and counted like the others.
    for (std::size_t i = 1; i <= coins.size(); ++i) {
      const float step =
          i < coins.size() ? coins[i]->Initialiser().DistStart - coins[i - 1]->Initialiser().DistStart : 0;
      // Coins 0.25 apart belong to one row. A row of three from 26 ends at 26.5, and with the
      // smallest gap of 1 on top of the spacing the next can start at 27.75 at the earliest.
      if (i < coins.size() && std::abs(step - 0.25f) < 1e-4f) {
        ++row;
        continue;
      }
      rowSizes.insert(row);
      EXPECT_GE(row, 3) << "seed " << seed;
      EXPECT_LE(row, 5) << "seed " << seed;
      if (i < coins.size()) {
        EXPECT_GE(step, 1.25f - 1e-4f) << "a gap of at least 1 after the row's last coin";
        // The limit holds for a row's first coin; the coins after it may run on into the margin.
        EXPECT_LT(coins[i]->Initialiser().DistStart, 84.0f) << "a row starting in the end margin, seed " << seed;
      }
      row = 1;
    }
    for (const CoinPickup* coin : coins) {
      const CoinPickupInitialiser& init = coin->Initialiser();
      // Coins of a row are spread by DistStart, so unlike ducks they need no group index or delay.
      EXPECT_EQ(0, init.GroupIndex);
      EXPECT_FLOAT_EQ(0, init.ForwardSpeed);
      EXPECT_FLOAT_EQ(0, init.ActiveDelay);
      EXPECT_GE(init.LateralTime, 1.0f);
      EXPECT_LE(init.LateralTime, 2.0f);
    }
    EXPECT_LE(int(coins.size()),
              Level::MostCoins(10, level.Track()->TrackLength, level.CoinIntervalRange, level.CoinCountRange));
    level.Destroy();
  }
  EXPECT_EQ((std::set<int>{3, 4, 5}), rowSizes) << "every row size from 3 to 5 turns up, 5 included";
}

TEST_F(LevelContent, CoinCountRangeIsAWholeNumberRangeWithBothEndsIncluded) {
  const struct {
    Vec2 range;
    std::set<int> expected;
  } cases[] = {{{3, 5}, {3, 4, 5}}, {{3.9f, 5.9f}, {3, 4, 5}}, {{4, 4}, {4}}, {{0, 1}, {0, 1}}};
  // The fixed seed makes the 400 draws the same on each run. The fractions of a range are cut off,
  // so 3.9 to 5.9 draws like 3 to 5.
  Random random(7);
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) seen.insert(Level::DrawCoinCount(c.range, random));
    EXPECT_EQ(c.expected, seen) << c.range.x << ".." << c.range.y;
  }
}

// The bound the pool sizes are checked against holds whatever the draws, and is not loose: the
// tightest draws (every gap at its smallest, every row at its largest) come within one row of it.
TEST_F(LevelContent, TheMostCoinsBoundHoldsAndTheTightestDrawsComeWithinOneRowOfIt) {
  const float start = 10;
  const Vec2 interval(2, 2), count(5, 5);  // no randomness left
  WriteLevelScene("levels/Tight", R"("CoinIntervalRange": [2, 2], "CoinCountRange": [5, 5])");
  Level& level = Build(0, nullptr, "levels/Tight");
  level.SetActive(true);
  const int placed = int(level.PickupPool()->ActiveObjects.size());
  const int most = Level::MostCoins(start, level.Track()->TrackLength, interval, count);
  // The first row starts at 10 + 2 = 12. Its last coin is 1 further on, then come 0.25 and the gap
  // of 2, hence 3.25. Row 27 starts at 96.5; the next would be at 99.75, past 98.
  EXPECT_EQ(135, placed) << "27 rows of 5 from 12, 3.25 apart, while below 98";
  EXPECT_GE(most, placed);
  // A difference of 5 or more would mean the bound counts a whole row that cannot be placed.
  EXPECT_LT(most - placed, 5);
  // The margins meet here: the first row would start at 10 + 2 = 12, and rows must start below 14
  // - 2 = 12.
  EXPECT_EQ(0, Level::MostCoins(start, 14, interval, count)) << "no room between the margins";
  EXPECT_EQ(0, Level::MostCoins(start, 100, interval, Vec2(0, 0)));
}
