#pragma once
// A folder below the system's temporary folder that only this process uses ("qw-fuzz-<what>-<pid>"),
// made on first use and removed when the process ends normally.

#include <filesystem>
#include <string_view>

namespace qw::fuzz {

// The scratch folder for one target; emptied by the caller between inputs.
const std::filesystem::path& ScratchFolder(std::string_view what);
// Removes everything inside the folder, keeping the folder.
void EmptyFolder(const std::filesystem::path& folder);

}  // namespace qw::fuzz
