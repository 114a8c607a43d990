/*
 * Keeps one folder per name in a process-wide map, which is filled by ScratchFolder and whose
 * destructor deletes the folders.
 */
#include "fuzz/ScratchFolder.h"

#include <unistd.h>

#include <map>
#include <string>

namespace qw::fuzz {

namespace {

struct Folders {
  std::map<std::string, std::filesystem::path, std::less<>> byName;
  ~Folders() {
    // With an error code passed in, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    for (const auto& [name, path] : byName) std::filesystem::remove_all(path, ec);
  }
};

Folders& AllFolders() {
  static Folders folders;
  return folders;
}

}  // namespace

const std::filesystem::path& ScratchFolder(std::string_view what) {
  Folders& folders = AllFolders();
  auto it = folders.byName.find(what);
  if (it == folders.byName.end()) {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qw-fuzz-" + std::string(what) + "-" + std::to_string(::getpid()));
    // An earlier process with the same id may have left this folder behind, so it is cleared
    // first.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    // Map entries stay in place as others are added, so references returned earlier remain valid.
    it = folders.byName.emplace(std::string(what), std::move(path)).first;
  }
  return it->second;
}

void EmptyFolder(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
}

}  // namespace qw::fuzz
