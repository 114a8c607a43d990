/*
 * Writes the bytes as a preference file, lets one store load and save it, then opens a second
 * store on the same folder to check the result. An error logged while loading marks the input as
 * refused, and then a copy of the original bytes must be found in the folder.
 */
#include <fstream>
#include <iterator>
#include <string>

#include "core/Log.h"
#include "fuzz/FuzzTargets.h"
#include "fuzz/ScratchFolder.h"
#include "prefs/PreferenceStore.h"

namespace qw::fuzz {

namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Outcome PreferenceFile(std::string_view bytes) {
  const std::filesystem::path& folder = ScratchFolder("prefs");
  EmptyFolder(folder);
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // store opens it.
  std::ofstream(folder / PreferenceStore::kFileName, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  LogCapture log;
  bool refused = false;
  {
    PreferenceStore store(folder);
    // Counted before the probe is set and saved, so only complaints from loading decide the
    // outcome.
    refused = log.Count(LogLevel::Error) > 0;
    store.SetInt("FuzzProbe", 7);
    Expect(store.Save(), "a store saves into a writable folder");
  }
  if (refused) {
    // Nothing the player had is dropped without a trace: the file was kept aside as it was.
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().starts_with("prefs.json.broken-") && ReadAll(entry.path()) == bytes)
        kept = true;
    Expect(kept, "an unreadable prefs.json is kept aside byte for byte");
  }

  // What the store wrote reads back without complaint.
  log.Clear();
  PreferenceStore reread(folder);
  Expect(log.Count(LogLevel::Error) == 0, "a saved prefs.json reads back without an error");
  Expect(reread.GetInt("FuzzProbe") == 7, "a saved value reads back");
  return refused ? Outcome::Refused : Outcome::Accepted;
}

}  // namespace qw::fuzz
