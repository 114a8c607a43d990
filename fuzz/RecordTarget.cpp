/*
 * Loads the bytes as a player's record from an in-memory store, then passes the record's own
 * stored text through a second store and compares the two. Damaged input has to survive this round
 * trip as well, with whatever values the record ended up holding.
 */
#include "core/Log.h"
#include "flow/PlayerData.h"
#include "fuzz/FuzzTargets.h"
#include "prefs/PreferenceStore.h"

namespace qw::fuzz {

Outcome StoredRecord(std::string_view bytes) {
  LogCapture log;
  PreferenceStore store;
  store.SetString(PlayerData::PreferenceKey, bytes);
  PlayerData record(store);
  // Taken before the log is cleared, because the same capture then has to show that the second
  // reading is free of errors.
  const bool damaged = log.Count(LogLevel::Error) > 0;

  // What the record writes back reads again as the same record, without complaint.
  log.Clear();
  PreferenceStore again;
  again.SetString(PlayerData::PreferenceKey, record.ToStoredText());
  PlayerData reread(again);
  Expect(log.Count(LogLevel::Error) == 0, "a record's own stored text reads without an error");
  Expect(reread.Coins() == record.Coins() && reread.BestScore() == record.BestScore() &&
             reread.LevelProgress() == record.LevelProgress() && reread.SoundOn() == record.SoundOn() &&
             reread.HapticOn() == record.HapticOn() && reread.ShownHoldFlip() == record.ShownHoldFlip(),
         "a record's own stored text reads back as the same record");
  return damaged ? Outcome::Refused : Outcome::Accepted;
}

}  // namespace qw::fuzz
