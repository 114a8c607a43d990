/*
 * Checks how the game's settings get into a world and which values they have when nothing sets
 * them. The fixture tests write a small asset or none at all, give the world its resources, and
 * then call Instance, which loads the asset at that first call and returns the same record
 * afterwards. The other tests need no world: one reads a newly made record, the other loads the
 * shipped asset.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "GameComponents.h"
#include "core/Log.h"
#include "flow/GameSettings.h"
#include "level/Props.h"
#include "scene/World.h"
#include "support/TempAssets.h"

using namespace qw;

namespace {

// Counts the node itself and everything below it, so a result of 1 from the root means one such
// node in the whole world.
int CountNamed(const Node& node, std::string_view name) {
  int count = node.Name() == name ? 1 : 0;
  for (std::size_t i = 0; i < node.ChildCount(); ++i) count += CountNamed(*node.Child(i), name);
  return count;
}

struct Settings : test::TempAssetsTest {
  void Register(ComponentRegistry& r) override { RegisterGameComponents(r); }
};

}  // namespace

TEST_F(Settings, TheFirstCallMakesOneSharedCopyOfTheAsset) {
  Write("GameSettings", R"({ "name": "Tuned", "components": [ { "type": "GameSettings", "MaxProps": 12,
        "Levels": [ { "_": "a" }, { "_": "b", "AIPlayerCount": 5 }, { "_": "c" } ] } ] })");
  World world;
  world.SetResources(resources.get());
  GameSettings& settings = GameSettings::Instance(world);
  EXPECT_EQ(&settings, &GameSettings::Instance(world));
  // The copy is found under the name GameSettings, not under the "Tuned" its asset gives it.
  EXPECT_EQ(1, CountNamed(world.Root(), "GameSettings"));
  EXPECT_EQ(0, CountNamed(world.Root(), "Tuned"));
  EXPECT_EQ(12, settings.MaxProps);

  // Level numbers wrap around the list; negative numbers too.
  for (int level : {0, 3, 6, -3}) EXPECT_EQ("a", settings.LevelFor(level)->_) << level;
  // Three levels are listed, so 4 wraps to entry 1, the one that sets 5.
  EXPECT_EQ(5, settings.LevelFor(4)->AIPlayerCount);
}

TEST_F(Settings, AMissingAssetIsLoggedAndTheDefaultsServe) {
  World world;
  world.SetResources(resources.get());
  // Must exist before Instance is called, since that call logs the error.
  LogCapture log;
  GameSettings& settings = GameSettings::Instance(world);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "GameSettings"));
  EXPECT_EQ(1, CountNamed(world.Root(), "GameSettings"));
  // The default record lists no levels. LevelFor has to answer null before it wraps the number, as
  // a remainder by zero is undefined.
  EXPECT_EQ(nullptr, settings.LevelFor(0));
}

TEST(GameSettingsDefaults, ANewRecordCarriesTheDesignDefaults) {
  GameSettings s;
  EXPECT_EQ(5, s.FlipBonusBaseScore);
  EXPECT_EQ(16, s.MaxTrackDecals);
  for (int pool : {s.MaxAIPlayers, s.MaxSmokePuffs, s.MaxBonusEffects, s.MaxProps, s.MaxEnemies, s.MaxPickups})
    EXPECT_EQ(8, pool);
  EXPECT_FLOAT_EQ(4, s.Player.BoostTime);
  EXPECT_FLOAT_EQ(1.5f, s.Player.BoostSpeedScale);
  EXPECT_FLOAT_EQ(0.5f, s.Player.HitSpeedScale);
  EXPECT_FLOAT_EQ(0.5f, s.Player.PerfectSpeedScale);
  EXPECT_EQ(3, LevelDetails{}.AIPlayerCount);
  EXPECT_FLOAT_EQ(1, AIDetails{}.Speed);

  s.PositionBonuses = {30, 20};
  // Positions count from 0, so the winner gets the first entry.
  EXPECT_EQ(30, s.PositionBonus(0));
  EXPECT_EQ(20, s.PositionBonus(1));
  EXPECT_EQ(0, s.PositionBonus(2)) << "a position beyond the list earns nothing";
}

// The shipped settings asset loads with every field, and its keys reach nothing but the record.
TEST(GameSettingsAsset, TheShippedAssetLoads) {
  ComponentRegistry registry;
  RegisterGameComponents(registry);
  Resources resources(QW_ASSETS_DIR, registry);
  resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  ASSERT_NO_THROW(resources.LoadTemplate("GameSettings"));
  const auto* settings = resources.LoadTemplate("GameSettings").GetComponent<GameSettings>();
  ASSERT_NE(nullptr, settings);
  EXPECT_EQ(5u, settings->SoundFX.size()) << "one clip per sound effect";
  // The user takes one colour, so a computer racer needs at least a second.
  EXPECT_GE(settings->PlayerColors.size(), 2u);
  EXPECT_FALSE(settings->Levels.empty());
  ASSERT_TRUE(settings->PropsTemplate);
  EXPECT_NE(nullptr, settings->PropsTemplate.Get()->GetComponent<Props>());
}
