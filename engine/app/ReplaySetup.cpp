/*
 * Ties a run's options to a recording in both directions. One function fills a new recording's
 * header from the options, and the other reads a recording, refuses it if it does not fit this
 * run, and copies its header back into the options.
 */
#include "app/ReplaySetup.h"

#include <system_error>

#include "app/BuildIdentity.h"
#include "core/Files.h"
#include "prefs/PreferenceStore.h"

namespace qw {

namespace {

std::string FlagsText(const std::vector<std::pair<std::string, std::string>>& values) {
  std::string text;
  for (const auto& [name, value] : values) text += (text.empty() ? "" : " ") + name + " " + value;
  return text.empty() ? "no game flags" : "\"" + text + "\"";
}

}  // namespace

RecordingHeader RecordingHeaderFor(const AppOptions& options, int width, int height) {
  RecordingHeader header;
  header.Build = std::string(BuildIdentity());
  header.Seed = options.seed;
  header.Width = width;
  header.Height = height;
  header.Scene = options.scene;
  // Without a data folder the run is recorded as having no services, even if the flag was not
  // given.
  header.NoServices = options.noServices || options.dataDir.empty();
  header.GameValues = options.gameValues;
  if (!options.dataDir.empty()) {
    const std::filesystem::path file = std::filesystem::path(options.dataDir) / PreferenceStore::kFileName;
    std::error_code ec;
    // A missing file sets ec instead of throwing, and StoredRecord is then left as the header made
    // it.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // Past the store's own bound the store will not read it either: the run starts from nothing.
    if (!ec && size <= InputRecording::kMaxStoredRecord)
      if (std::optional<std::string> text = Files::ReadText(file)) header.StoredRecord = std::move(*text);
  }
  return header;
}

std::shared_ptr<const InputRecording> PrepareReplay(AppOptions& options, std::string& error) {
  const std::string name = "replay " + options.replay + ": ";
  std::string why;
  std::optional<InputRecording> recording = InputRecording::ReadFile(options.replay, why);
  if (!recording) {
    error = name + why + "; not replayed";
    return nullptr;
  }
  const RecordingHeader& header = recording->Header;
  if (header.Build != BuildIdentity()) {
    error = name + "made by build " + header.Build + ", this is " + std::string(BuildIdentity()) + "; not replayed";
    return nullptr;
  }
  // Only a seed that was typed can clash; one left at its default gives way to the recording's.
  if (options.seedGiven && options.seed != header.Seed) {
    error = name + "recorded with seed " + std::to_string(header.Seed) + ", the command line gives seed " +
            std::to_string(options.seed) + "; not replayed";
    return nullptr;
  }
  // The pairs must match in order as well as in content. Giving no game flags at all is accepted
  // and takes the recorded ones.
  if (!options.gameValues.empty() && options.gameValues != header.GameValues) {
    error = name + "recorded with " + FlagsText(header.GameValues) + ", the command line gives " +
            FlagsText(options.gameValues) + "; not replayed";
    return nullptr;
  }
  // Nothing in options changes before this point, so a refusal leaves them as they were. A
  // --window or --scene on the command line is replaced without an error.
  options.seed = header.Seed;
  options.seedGiven = true;
  options.windowWidth = header.Width;
  options.windowHeight = header.Height;
  options.scene = header.Scene;
  options.gameValues = header.GameValues;
  options.noServices = header.NoServices;
  // header refers into recording, so this move has to come after the last read of it. The options
  // and the caller then share one read-only recording.
  auto shared = std::make_shared<const InputRecording>(std::move(*recording));
  options.replayInput = shared;
  return shared;
}

}  // namespace qw
