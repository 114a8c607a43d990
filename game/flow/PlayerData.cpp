/*
 * Turns six player values into one delimited text in the preference store and back. Construction
 * reserves room in the store and reads the record; the setters then only change fields and raise
 * the changed flag, and nothing reaches the store until Tick or Serialize runs. Reading judges
 * each piece by itself, so a bad piece costs one value and not the record. Writer and reader share
 * a fixed order, three integers and then three flags, so a change to that order must be made in
 * both.
 */
#include "flow/PlayerData.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/Log.h"
#include "core/Text.h"
#include "prefs/PreferenceStore.h"

namespace qw {

namespace {

using Strings::Trim;

// The whole trimmed piece must be a number that fits an int: "12x", an empty piece and
// "2147483648" all give nullopt.
std::optional<int> ParseInt(std::string_view piece) {
  piece = Trim(piece);
  // std::from_chars accepts a minus sign but no plus, so "+5" reads as 5 only because the sign is
  // dropped first.
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  int value = 0;
  auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

// Only the piece is lowered for the comparison, so the words given to equals must be lowercase
// themselves.
std::optional<bool> ParseBool(std::string_view piece) {
  piece = Trim(piece);
  auto equals = [piece](std::string_view word) {
    if (piece.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(piece[i])) != word[i]) return false;
    return true;
  };
  if (equals("true")) return true;
  if (equals("false")) return false;
  return std::nullopt;
}

const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

PlayerData::PlayerData(PreferenceStore& store) : m_store(store) {
  m_store.ReserveText(PreferenceKey, kMaxStoredText);  // so saving a changed record allocates nothing
  Deserialize();
}

void PlayerData::SetCoins(int value) { Set(m_coins, value); }
void PlayerData::SetBestScore(int value) { Set(m_bestScore, value); }
void PlayerData::SetLevelProgress(int value) { Set(m_levelProgress, value); }
void PlayerData::SetSoundOn(bool value) { Set(m_soundOn, value); }
void PlayerData::SetHapticOn(bool value) { Set(m_hapticOn, value); }
void PlayerData::SetShownHoldFlip(bool value) { Set(m_shownHoldFlip, value); }

// No step checks for room because the longest text fits exactly: -2147483648 is 11 characters and
// False is 5, each plus a comma, so 3 * 12 + 3 * 6 = 54. Another field or a longer delimiter needs
// a larger kMaxStoredText. The view points into the caller's buffer and is good only as long as
// that is.
std::string_view PlayerData::WriteStoredText(std::span<char, kMaxStoredText> text) const {
  char* out = text.data();
  char* const end = text.data() + text.size();
  const auto put = [&](std::string_view piece) {
    out = std::copy(piece.begin(), piece.end(), out);
    out = std::copy(Delimeter.begin(), Delimeter.end(), out);
  };
  for (int value : {m_coins, m_bestScore, m_levelProgress}) {
    out = std::to_chars(out, end, value).ptr;
    out = std::copy(Delimeter.begin(), Delimeter.end(), out);
  }
  for (bool flag : {m_soundOn, m_hapticOn, m_shownHoldFlip}) put(BoolText(flag));
  return std::string_view(text.data(), static_cast<std::size_t>(out - text.data()));
}

std::string PlayerData::ToStoredText() const {
  std::array<char, kMaxStoredText> text;
  return std::string(WriteStoredText(text));
}

// Leaves the changed flag as it is, so after a direct call with the flag raised the next Tick
// writes the record once more.
bool PlayerData::Serialize() {
  std::array<char, kMaxStoredText> text;
  m_store.SetString(PreferenceKey, WriteStoredText(text));
  return m_store.Save();
}

std::string PlayerData::KeepDamagedAside() {
  std::string why;
  const std::filesystem::path kept = m_store.KeepAside(PreferenceKey, why);
  if (kept.empty()) return "; no copy of it could be kept (" + why + ")";
  return "; the stored value is kept in " + kept.string();
}

// Fills the fields directly instead of through the setters, so a repaired record reaches the store
// only with the next change or a direct Serialize.
void PlayerData::Deserialize() {
  if (!m_store.HasKey(PreferenceKey)) {
    m_soundOn = true;
    m_hapticOn = true;
    return;
  }
  if (!m_store.HoldsText(PreferenceKey)) {
    // The store holds text or a 32-bit integer, so this is a number.
    m_coins = m_bestScore = m_levelProgress = 0;
    m_soundOn = m_hapticOn = true;
    m_shownHoldFlip = false;
    Log::Error("PlayerData: the stored record \"", PreferenceKey, "\" is the number ", m_store.GetInt(PreferenceKey),
               ", not text; the record starts fresh", KeepDamagedAside());
    return;
  }
  const std::string text = m_store.GetString(PreferenceKey, "");
  std::vector<std::string_view> pieces;
  // The closing delimiter yields one more, empty piece: "0,0,0,True,True,False," splits into
  // seven, and the loop over six values ignores the last. The pieces are views into text, which
  // must stay unchanged while they are used.
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(Delimeter, start);
    pieces.push_back(std::string_view(text).substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + Delimeter.size();
  }

  static constexpr const char* kNames[] = {"coins",        "best score",       "level progress",
                                           "sound option", "vibration option", "hold-to-flip hint"};
  std::string ignored;
  auto reject = [&](std::size_t index, std::string_view why) {
    ignored += ignored.empty() ? "" : "; ";
    ignored += std::string(kNames[index]) + " " + std::string(why);
  };
  // Both tables follow the order of kNames, flags starting at index 3: piece 4 goes to flags[1],
  // the vibration option.
  int* ints[] = {&m_coins, &m_bestScore, &m_levelProgress};
  bool* flags[] = {&m_soundOn, &m_hapticOn, &m_shownHoldFlip};
  for (std::size_t i = 0; i < 6; ++i) {
    if (i >= pieces.size()) {
      reject(i, "missing");
      continue;
    }
    if (i < 3) {
      if (auto value = ParseInt(pieces[i]))
        *ints[i] = *value;
      else
        reject(i, "\"" + std::string(pieces[i]) + "\" is not a whole number");
    } else {
      if (auto value = ParseBool(pieces[i]))
        *flags[i - 3] = *value;
      else
        reject(i, "\"" + std::string(pieces[i]) + "\" is not True or False");
    }
  }
  if (!ignored.empty())
    Log::Error("PlayerData: the stored record \"", PreferenceKey, "\" is damaged (", ignored,
               "); those values start fresh and the rest is kept", KeepDamagedAside());
}

void PlayerData::Tick() {
  if (!m_dirty) return;
  m_dirty = false;
  Serialize();
}

}  // namespace qw
