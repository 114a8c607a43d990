#pragma once
// The player's stored values: text and 32-bit integers by key, kept in <data folder>/prefs.json.
//
// The file is one JSON object of typed values, readable by hand:
//   { "BestLevel": 12, "PlayerName": "Ada" }
// Construction loads it (no file: an empty store). Set/Delete change memory only; Save writes the
// whole store atomically (prefs.json.tmp, flushed to disk, then renamed over prefs.json), so an
// interrupted save leaves the previous file as it was. A leftover prefs.json.tmp is never read.
//
// A file that cannot be read as a whole (not JSON, cut short, not an object, a number beyond a
// double, nested deeper than kMaxDepth, larger than kMaxFileBytes) is moved aside as
// prefs.json.broken-<UTC time>[-N] (never over an existing file) with one error line naming both
// files, and the store starts empty. Nothing the JSON library throws leaves Load. A file whose
// object holds some values that are neither text nor a 32-bit integer is moved aside the same way,
// and the store keeps its readable keys (written back by the next Save). Either way nothing the
// player had is dropped without a trace.
//
// A caller that finds one of its values damaged keeps it with KeepAside before its repaired value
// is saved over it: prefs.json.damaged-<UTC time>[-N] holds { key: value } exactly as stored.
//
// Keys and text are arbitrary (JSON escapes them); bytes that are not UTF-8 are saved as U+FFFD.
// A key holds one type: GetInt on a text key gives the fallback, and SetInt replaces the text.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "core/JsonDepth.h"

namespace qw {

class World;

class PreferenceStore {
 public:
  static constexpr std::string_view kFileName = "prefs.json";
  // Far beyond any real preference file; checked before the file is parsed.
  static constexpr int kMaxDepth = JsonDepth::kMax;
  static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

  // A store in memory only: Save writes nothing (bare tests, tools).
  PreferenceStore() = default;
  // Loads folder/prefs.json; the folder is made by the first Save that needs it. An empty folder
  // gives a store in memory, so nothing lands in the current folder by accident.
  explicit PreferenceStore(std::filesystem::path folder);
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // The world's store (set by the application), or an in-memory one owned by the world.
  static PreferenceStore& Of(World& world);

  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  void SetString(std::string_view key, std::string_view value);
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
  void SetInt(std::string_view key, std::int32_t value);
  // Makes room for a text of up to `bytes` under key (now, or when the key is first set), so that
  // setting such a text allocates nothing. Saving keeps room too: the file's text keeps its storage
  // from one save to the next, with space to grow, so saving a record that changes allocates nothing.
  void ReserveText(std::string_view key, std::size_t bytes);
  bool HasKey(std::string_view key) const;
  // Whether the key holds text (false for a number or no value).
  bool HoldsText(std::string_view key) const;
  void DeleteKey(std::string_view key);

  // Writes the store if anything changed since the last load or save; false (after one error
  // line) when it could not, and then the values stay in memory for the next try.
  bool Save();

  // Writes the key's current value, as the file would hold it, to a new file beside prefs.json
  // (prefs.json.damaged-<UTC time>[-N], never over another file; whole or not at all) at once, for a
  // caller about to replace a value it could not read. Returns that file, or empty with why (no
  // such key, a store in memory only, a folder that cannot be written). Keeping the same value
  // again from this store gives the same file.
  std::filesystem::path KeepAside(std::string_view key, std::string& why);

  bool IsInMemory() const { return m_folder.empty(); }
  std::filesystem::path FilePath() const { return m_folder / kFileName; }

 private:
  using Value = std::variant<std::string, std::int32_t>;

  void Load();
  // Moves the unreadable file aside; the new name, or empty (with why) when it could not.
  std::filesystem::path MoveAside(std::string& why);
  // The file's text for the values, as the JSON library would write it; false (text undefined) when
  // a key or text is not UTF-8, which the library writes with replacement characters.
  bool WriteText(std::string& text) const;
  bool WriteFile(const std::string& text, std::string& why) const;
  // Writes and flushes text to a new file at path (replacing a leftover one); false with why.
  static bool WriteSynced(const char* path, const std::string& text, std::string& why);
  // Flushes the folder's entries (renames, new names) to disk; best effort.
  void SyncFolder() const;

  std::filesystem::path m_folder;
  std::string m_file;                                          // the folder's prefs.json
  std::string m_temporary;                                     // and prefs.json.tmp beside it, written first
  std::string m_text;                                          // the last text saved, kept for its storage
  std::map<std::string, std::size_t, std::less<>> m_textRoom;  // ReserveText's, by key
  std::map<std::string, Value, std::less<>> m_values;
  bool m_dirty = false;
  bool m_brokenInPlace = false;  // an unreadable file that could not be moved aside yet
  struct Kept {
    Value value;
    std::filesystem::path file;
  };
  std::map<std::string, Kept, std::less<>> m_keptAside;  // by key: the last value KeepAside wrote
};

}  // namespace qw
