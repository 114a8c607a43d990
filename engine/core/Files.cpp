/*
 * Reads files as unchanged bytes in binary mode; neither function throws for a missing file.
 */
#include "core/Files.h"

#include <fstream>
#include <sstream>

namespace qw::Files {

std::optional<std::string> ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file fails just the text stream, giving "".
  if (in.bad()) return std::nullopt;
  return text.str();
}

bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace qw::Files
