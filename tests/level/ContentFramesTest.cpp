// Coins and ducks move every frame of play, so a frame of them must allocate nothing.

#include "level/CoinPickup.h"
#include "level/DuckEnemy.h"
#include "level/Enemies.h"
#include "level/LevelContentSupport.h"
#include "level/Pickups.h"
#include "support/AllocationCounter.h"

using namespace qw;

namespace {
struct ContentFrames : test::ShippedTrackWorld {};
}  // namespace

TEST_F(ContentFrames, SwimmingDucksAndBobbingCoinsAllocateNothingFromFrameToFrame) {
  Track& track = BuildTrack("tracks/Cascade");
  for (int i = 0; i < 16; ++i) {
    Node& coins = Make("pickups/Pickups");
    coins.GetComponent<Pickups>()->Setup(PickupType::CoinPickup,
                                         CoinPickupInitialiser(&track, 0, 60 + 0.25f * i, 0, 1.5f, 0));
  }
  for (int g = 0; g < 4; ++g) {
    Node& ducks = Make("enemies/Enemies");
    ducks.GetComponent<Enemies>()->Setup(EnemyType::DuckEnemy, DuckEnemyInitialiser(&track, g, 58, 0.5f, 1.6f, 0.5f));
  }
  constexpr float kFrame = 1.0f / 60.0f;
  Frames(180, kFrame);  // every duckling is out and every contact with the flume has been met
  const std::int64_t before = AllocationCount();
  Frames(120, kFrame);
  EXPECT_EQ(0, AllocationCount() - before);
}
