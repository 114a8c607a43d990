/*
 * Checks delayed callbacks and named operations that belong to a component, and that they end with
 * their owner. Time moves only through World::Step, so the tests count steps against a delay
 * measured in game time or real time.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "core/Log.h"

using namespace qw;
using namespace qw::test;

namespace {

// No JournalScope is installed here, so the Recorder writes nothing and serves only as an owner.
// The world comes first because the two references are made from it.
struct Timed : ::testing::Test {
  World world;
  Node& node = world.CreateNode("Main");
  Recorder& owner = AddRecorder(node, "M");
};

}  // namespace

TEST_F(Timed, RealTimeWaitsRunWhileTheGameStandsStill) {
  // The hold-to-flip hint: stop the game for one second of real time.
  int realFired = 0, gameFired = 0;
  world.GetTime().SetTimeScale(0.0f);
  owner.StartRoutine(1.0f, TimeBase::Real, [&] {
    ++realFired;
    world.GetTime().SetTimeScale(1.0f);
  });
  owner.StartRoutine(0.5f, TimeBase::Game, [&] { ++gameFired; });
  for (int i = 0; i < 9; ++i) world.Step(0.1f);
  EXPECT_EQ(0, realFired);
  // Nine steps made 0.9 s of real time; this tenth one reaches the 1 s delay.
  world.Step(0.1f);
  EXPECT_EQ(1, realFired);
  EXPECT_EQ(1.0f, world.GetTime().TimeScale());
  EXPECT_EQ(0, gameFired) << "no game time has passed yet";
  // The scale is 1 again, so five steps of 0.1 s make up the 0.5 s of game time.
  for (int i = 0; i < 5; ++i) world.Step(0.1f);
  EXPECT_EQ(1, gameFired);
  for (int i = 0; i < 20; ++i) world.Step(0.1f);
  EXPECT_EQ(1, realFired);
  EXPECT_EQ(1, gameFired);
  EXPECT_EQ(0u, world.GetRoutines().Pending());
}

TEST_F(Timed, RoutinesEndWithTheirOwnerAndNeedAnActiveOne) {
  int fired = 0;
  owner.StartRoutine(0.1f, TimeBase::Game, [&] { ++fired; });
  node.SetActive(false);
  node.SetActive(true);
  world.Step(1.0f);
  EXPECT_EQ(0, fired) << "disabling cancels";

  owner.StartRoutine(1.5f, TimeBase::Game, [&] { ++fired; });
  owner.Destroy();
  // Together the two steps make 2 s, well past the 1.5 s delay.
  world.Step(1.0f);
  world.Step(1.0f);
  EXPECT_EQ(0, fired) << "destroying cancels";

  LogCapture log;
  Node& hidden = world.CreateNode("Hidden");
  hidden.SetActive(false);
  AddRecorder(hidden, "H").StartRoutine(0.0f, TimeBase::Real, [&] { ++fired; });
  world.Step(1.0f);
  EXPECT_EQ(0, fired);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "is not active"));
}

TEST_F(Timed, OperationsAreCalledByNameUntilTheirOwnerGoes) {
  int plays = 0;
  world.GetOperations().Register("Main.PlayGame", owner, [&] { ++plays; });
  EXPECT_TRUE(world.GetOperations().Invoke("Main.PlayGame"));
  EXPECT_EQ(1, plays);
  LogCapture log;
  EXPECT_FALSE(world.GetOperations().Invoke("Main.PlayGames"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Main.PlayGames\""));
  node.Destroy();
  world.Step(0.0f);
  EXPECT_FALSE(world.GetOperations().Has("Main.PlayGame"));
}
