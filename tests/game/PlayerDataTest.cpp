#include <gtest/gtest.h>

#include <string>

#include "core/Log.h"
#include "flow/PlayerData.h"
#include "prefs/PreferenceStore.h"

using namespace qw;

namespace {

const std::string kKey(PlayerData::PreferenceKey);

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
  data.Serialize();
  EXPECT_EQ("0,0,0,True,True,False,", store.GetString(kKey));
}

TEST(PlayerData, StoringAndLoadingGivesBackTheSameValues) {
  PreferenceStore store;
  {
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
    EXPECT_FALSE(data.IsDirty());
  }
}
