// Every shipped level fits its pools: whatever a layout places at once, and whatever the coin rule
// draws, the pools made at set-up hold it, so play never runs short or creates anything.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "GameComponents.h"
#include "flow/GameSettings.h"
#include "level/Level.h"
#include "scene/ComponentRegistry.h"
#include "scene/Resources.h"
#include "scene/World.h"
#include "track/Track.h"

using namespace qw;

TEST(ShippedLevels, EveryLevelFitsItsPools) {
  ComponentRegistry registry;
  RegisterGameComponents(registry);
  Resources resources(QW_ASSETS_DIR, registry);
  resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  const auto& settings = *resources.LoadTemplate("GameSettings").GetComponent<GameSettings>();
  ASSERT_GE(settings.Levels.size(), 8u);

  World world;
  world.SetResources(&resources);
  int mostProps = 0, mostDucks = 0, mostCoins = 0;
  for (std::size_t i = 0; i < settings.Levels.size(); ++i) {
    const LevelDetails& details = settings.Levels[i];
    ASSERT_TRUE(details.TrackTemplate) << i;
    ASSERT_TRUE(details.SceneTemplate) << i;
    const Level* level = details.SceneTemplate->GetComponent<Level>();
    ASSERT_NE(nullptr, level) << i;
    Track* track = world.Instantiate(*details.TrackTemplate).GetComponent<Track>();
    ASSERT_NE(nullptr, track) << i;
    ASSERT_TRUE(track->Setup(nullptr)) << i;
    const TrackDetails& layout = track->TrackData;

    const int props = Level::MostProps(layout);
    // Levels repeat after the list's end, so some level number of this entry uses every duck group.
    const int ducks = Level::MostEnemies(layout, std::numeric_limits<int>::max());
    const int coins =
        Level::MostCoins(layout.StartLineDist, track->TrackLength, level->CoinIntervalRange, level->CoinCountRange);
    EXPECT_LE(props, settings.MaxProps) << "MaxProps, level " << i << " (" << details.TrackTemplate.Path() << ")";
    EXPECT_LE(ducks, settings.MaxEnemies) << "MaxEnemies, level " << i;
    EXPECT_LE(coins, settings.MaxPickups) << "MaxPickups, level " << i << ", track length " << track->TrackLength;
    std::printf("level %zu (%s): props %d, ducks %d, coins at most %d, track length %.1f\n", i,
                details.TrackTemplate.Path().c_str(), props, ducks, coins, double(track->TrackLength));
    mostProps = std::max(mostProps, props);
    mostDucks = std::max(mostDucks, ducks);
    mostCoins = std::max(mostCoins, coins);
    track->GetNode().Destroy();
  }
  // Sized from the layouts, not far beyond them: every pooled copy is made as a level is set up.
  EXPECT_EQ(mostProps, settings.MaxProps);
  EXPECT_EQ(mostDucks, settings.MaxEnemies);
  EXPECT_LE(settings.MaxPickups, mostCoins + 16) << "the largest bound is " << mostCoins;
}
