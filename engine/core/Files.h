#pragma once
// The one entry point through which the engine reads files (in the browser build, a preloaded package).

#include <filesystem>
#include <optional>
#include <string>

namespace qw::Files {

// Whole file as text, or nothing when it cannot be opened or read.
std::optional<std::string> ReadText(const std::filesystem::path& path);
bool Exists(const std::filesystem::path& path);

}  // namespace qw::Files
