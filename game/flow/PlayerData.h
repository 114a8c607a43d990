#pragma once
// The player's persistent record: coin balance, best score, level reached, the sound and vibration
// options and whether the hold-to-flip hint has been shown. Stored as one text value in the
// preference store: the six values in that order, each followed by ",", integers in decimal and
// flags as "True"/"False" ("0,0,0,True,True,False," for a fresh record).
//
// A stored text that is short or has a piece that does not read is not thrown away: every piece
// that reads is kept, the others keep a fresh record's values, and one error line says what was
// ignored. Before that, the damaged value is kept aside exactly as it was stored
// (PreferenceStore::KeepAside, prefs.json.damaged-<UTC time>[-N]) and the error line names the copy,
// so the next save, which writes the repaired record, loses nothing. A number stored in place of the
// text is reported as that number and kept aside the same way.

#include <span>
#include <string>
#include <string_view>

namespace qw {

class PreferenceStore;

class PlayerData {
 public:
  static constexpr std::string_view Delimeter = ",";
  static constexpr std::string_view PreferenceKey = "Quillwave::PlayerPrefs";

  // Reads the stored record at once. The store must outlive the record.
  explicit PlayerData(PreferenceStore& store);

  int Coins() const { return m_coins; }
  int BestScore() const { return m_bestScore; }
  int LevelProgress() const { return m_levelProgress; }
  bool SoundOn() const { return m_soundOn; }
  bool HapticOn() const { return m_hapticOn; }
  bool ShownHoldFlip() const { return m_shownHoldFlip; }
  // Each setter marks the record changed only when the value differs.
  void SetCoins(int value);
  void SetBestScore(int value);
  void SetLevelProgress(int value);
  void SetSoundOn(bool value);
  void SetHapticOn(bool value);
  void SetShownHoldFlip(bool value);
  bool IsDirty() const { return m_dirty; }

  // Writes the record under PreferenceKey and saves the store to the device at once; false when the
  // store could not save (it has logged why and keeps the record for the next save).
  bool Serialize();
  // Reads the record from the store; does not touch the changed flag.
  void Deserialize();
  // Writes the record if it changed since the last Tick.
  void Tick();

  // The stored form of this record.
  std::string ToStoredText() const;
  // The same, written into text (which holds kMaxStoredText characters); nothing is allocated.
  static constexpr std::size_t kMaxStoredText = 3 * 12 + 3 * 6;  // three ints and three flags, each with its ","
  std::string_view WriteStoredText(std::span<char, kMaxStoredText> text) const;

 private:
  template <class T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    m_dirty = true;
  }

  // Keeps the damaged stored value aside; the end of the error line that says where (or why not).
  std::string KeepDamagedAside();

  PreferenceStore& m_store;
  bool m_dirty = false;
  int m_coins = 0;
  int m_bestScore = 0;
  int m_levelProgress = 0;
  bool m_soundOn = true;
  bool m_hapticOn = true;
  bool m_shownHoldFlip = false;
};

}  // namespace qw
