/*
 * Checks how a player's record goes to and from the preference store as comma-separated text, and
 * what happens when that text is damaged. PlayerData reads its record while it is being
 * constructed, so each test that needs a stored value or a captured log line sets up the store and
 * the LogCapture first. The early tests use a store in memory and compare text directly. The
 * fixture tests give the store a folder on disk, where a damaged value must be copied aside before
 * a save replaces it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Files.h"
#include "core/Log.h"
#include "flow/PlayerData.h"
#include "prefs/PreferenceStore.h"

using namespace qw;

namespace {

const std::string kKey(PlayerData::PreferenceKey);

// The fields stand in the order of the stored text. The expected values below are filled in by
// position, so swapping two fields of the same type would still compile and compare the wrong
// pieces.
struct Stored {
  int coins, best, level;
  bool sound, haptic, shown;
};

Stored Read(const PlayerData& d) {
  return {d.Coins(), d.BestScore(), d.LevelProgress(), d.SoundOn(), d.HapticOn(), d.ShownHoldFlip()};
}

void ExpectStored(const Stored& want, const PlayerData& got) {
  const Stored s = Read(got);
  EXPECT_EQ(want.coins, s.coins);
  EXPECT_EQ(want.best, s.best);
  EXPECT_EQ(want.level, s.level);
  EXPECT_EQ(want.sound, s.sound);
  EXPECT_EQ(want.haptic, s.haptic);
  EXPECT_EQ(want.shown, s.shown);
}

}  // namespace

TEST(PlayerData, AFreshRecordAndItsStoredForm) {
  PreferenceStore store;
  PlayerData data(store);
  ExpectStored({0, 0, 0, true, true, false}, data);
  EXPECT_FALSE(data.IsDirty());
  // Serialize writes even a record that is not dirty, while Tick skips one.
  data.Serialize();
  EXPECT_EQ("0,0,0,True,True,False,", store.GetString(kKey));
}

TEST(PlayerData, StoringAndLoadingGivesBackTheSameValues) {
  PreferenceStore store;
  {
    // The writer is gone before the second PlayerData is built, so the loaded values can come only
    // from the store.
    PlayerData data(store);
    data.SetCoins(-17);
    data.SetBestScore(2147483647);
    data.SetLevelProgress(12);
    data.SetSoundOn(false);
    data.SetHapticOn(false);
    data.SetShownHoldFlip(true);
    data.Serialize();
  }
  EXPECT_EQ("-17,2147483647,12,False,False,True,", store.GetString(kKey));
  PlayerData loaded(store);
  ExpectStored({-17, 2147483647, 12, false, false, true}, loaded);
  EXPECT_FALSE(loaded.IsDirty()) << "reading never marks the record changed";
}

TEST(PlayerData, OnlyARealChangeMarksTheRecordAndTickWritesItOnce) {
  PreferenceStore store;
  PlayerData data(store);
  // Both setters are given the values a fresh record already holds, so neither counts as a change.
  data.SetCoins(0);
  data.SetSoundOn(true);
  EXPECT_FALSE(data.IsDirty());
  data.Tick();
  EXPECT_FALSE(store.HasKey(kKey)) << "an unchanged record is not written";
  data.SetCoins(3);
  EXPECT_TRUE(data.IsDirty());
  data.Tick();
  EXPECT_FALSE(data.IsDirty());
  EXPECT_EQ("3,0,0,True,True,False,", store.GetString(kKey));
}

// Whatever the stored text, every piece that reads is kept, the rest keep a fresh record's values,
// and a damaged text says so once.
TEST(PlayerData, StoredTextsAreReadPieceByPiece) {
  struct Case {
    const char* text;
    Stored want;
    bool damaged;
  };
  // Spaces, a plus sign, any letter case and a missing last comma are accepted, and pieces after
  // the sixth are ignored. In "x,9,2,yes,False,True," the coins stay 0 and the sound stays on,
  // while the other four pieces are read; two bad pieces still give one error. 99999999999 does
  // not fit an int and 1.5 is not whole, so both fall back to 0.
  const Case cases[] = {
      {"5,9,2,False,True,True,", {5, 9, 2, false, true, true}, false},
      {" 5 , +9,2, false ,TRUE, tRuE", {5, 9, 2, false, true, true}, false},
      {"5,9,2,False,True,True,extra,7,", {5, 9, 2, false, true, true}, false},
      {"5,9", {5, 9, 0, true, true, false}, true},
      {"", {0, 0, 0, true, true, false}, true},
      {"x,9,2,yes,False,True,", {0, 9, 2, true, false, true}, true},
      {"99999999999,1,1.5,True,True,False,", {0, 1, 0, true, true, false}, true},
      {"garbage", {0, 0, 0, true, true, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PreferenceStore store;
    store.SetString(kKey, c.text);
    LogCapture log;
    PlayerData data(store);
    ExpectStored(c.want, data);
    EXPECT_EQ(c.damaged ? 1 : 0, log.Count(LogLevel::Error));
    // Falling back to fresh values is not a change, so loading alone does not mark the repair for
    // writing.
    EXPECT_FALSE(data.IsDirty());
  }
}

namespace {

namespace fs = std::filesystem;

// A data folder of its own (several build folders may run the tests at once).
class StoredPlayerData : public ::testing::Test {
 protected:
  // The folder is only named and cleared of leftovers here, not created; a test or the store's
  // save has to do that.
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() / ("qw-playerdata-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // directory_iterator throws when the folder does not exist, so call this only once something has
  // created it.
  std::vector<fs::path> Kept() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with("prefs.json.damaged-")) found.push_back(entry.path());
    return found;
  }
  // The fallback text is not valid JSON, so an unreadable file makes parse throw instead of
  // comparing as some value.
  static nlohmann::json ReadJson(const fs::path& path) {
    return nlohmann::json::parse(Files::ReadText(path).value_or("<missing>"));
  }

  fs::path folder;
};

struct DamagedCase {
  const char* name;
  nlohmann::json stored;  // the value under the record's key
  Stored want;
  const char* said;  // in the error line
};

// A damaged record is kept aside exactly before anything replaces it; each launch that finds it
// damaged keeps its own copy, the readable pieces stay, and the next save writes the repaired record.
TEST_F(StoredPlayerData, ADamagedRecordIsKeptAsideBeforeTheRepairIsSaved) {
  const DamagedCase cases[] = {
      {"a letter in a number", "5O0,900,7,True,True,False,", {0, 900, 7, true, true, false}, R"(coins "5O0")"},
      {"cut short", "120,9", {120, 9, 0, true, true, false}, "level progress missing"},
      {"a number, not text", 5, {0, 0, 0, true, true, false}, "is the number 5, not text"},
      {"a negative number", -2147483648, {0, 0, 0, true, true, false}, "is the number -2147483648, not text"},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Copies from the previous case would upset the counts, which start from an empty list.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The second key shows that a copy holds the damaged value alone and that a save leaves its
    // neighbours untouched.
    const nlohmann::json file = {{kKey, c.stored}, {"Other", 1}};
    std::vector<fs::path> kept;
    for (int launch = 0; launch < 2; ++launch) {
      SCOPED_TRACE(launch);
      // The temporary stream closes at the end of this statement, so the whole file is on disk
      // before the store opens it. The second launch needs it written again, because the first one
      // saved a repaired record over it.
      std::ofstream(folder / "prefs.json") << file.dump();
      PreferenceStore store(folder);
      LogCapture log;
      PlayerData data(store);
      ExpectStored(c.want, data);
      ASSERT_EQ(1, log.Count(LogLevel::Error));
      const std::string line = log.Lines()[0].text;
      EXPECT_NE(line.find(c.said), std::string::npos) << line;
      // A value that is not text must be reported as what it is, not as an empty coins piece.
      EXPECT_EQ(line.find(R"(coins "")"), std::string::npos) << line;

      // One more copy each launch, naming the key and holding the value exactly; earlier ones stay.
      std::vector<fs::path> now = Kept();
      ASSERT_EQ(now.size(), kept.size() + 1);
      for (const fs::path& earlier : kept) {
        EXPECT_NE(std::find(now.begin(), now.end(), earlier), now.end()) << earlier;
        EXPECT_EQ(ReadJson(earlier), nlohmann::json({{kKey, c.stored}}));
      }
      // There is one more path than before, so at least one is not in kept and the search cannot
      // come back empty.
      const fs::path added = *std::find_if(now.begin(), now.end(), [&](const fs::path& p) {
        return std::find(kept.begin(), kept.end(), p) == kept.end();
      });
      EXPECT_EQ(ReadJson(added), nlohmann::json({{kKey, c.stored}}));
      EXPECT_NE(line.find(added.string()), std::string::npos) << line;
      kept.push_back(added);

      // The save writes the repaired record; the copy stays as it was.
      EXPECT_TRUE(data.Serialize());
      const nlohmann::json saved = ReadJson(folder / "prefs.json");
      EXPECT_EQ(saved.at(kKey), data.ToStoredText());
      EXPECT_EQ(saved.at("Other"), 1);
      EXPECT_EQ(ReadJson(added), nlohmann::json({{kKey, c.stored}}));
      // kept already includes this launch's copy, so equal sizes mean the save added none.
      EXPECT_EQ(Kept().size(), kept.size()) << "the repaired record is not kept aside";
    }
  }
}

TEST_F(StoredPlayerData, AGoodRecordKeepsNothingAside) {
  {
    // This store goes out of scope before the next one opens the same folder, so the 40 coins must
    // come back from disk.
    PreferenceStore store(folder);
    PlayerData data(store);
    data.SetCoins(40);
    ASSERT_TRUE(data.Serialize());
  }
  PreferenceStore store(folder);
  LogCapture log;
  PlayerData data(store);
  EXPECT_EQ(40, data.Coins());
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(Kept().empty());
}

TEST(PlayerData, ADamagedRecordInAStoreInMemorySaysNoCopyWasKept) {
  // Without a folder there is nowhere to put a copy, and the error line must say so; the readable
  // pieces are still kept, so 900 survives the bad coins.
  PreferenceStore store;
  store.SetString(kKey, "5O0,900,7,True,True,False,");
  LogCapture log;
  PlayerData data(store);
  ASSERT_EQ(1, log.Count(LogLevel::Error));
  EXPECT_NE(log.Lines()[0].text.find("no copy of it could be kept (the preferences are kept in memory only)"),
            std::string::npos)
      << log.Lines()[0].text;
  EXPECT_EQ(900, data.BestScore());
}

}  // namespace
