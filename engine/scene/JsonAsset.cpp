#include "scene/JsonAsset.h"

#include "core/Files.h"

namespace qw {

namespace {

// "line 3, column 7" for a byte offset into text.
std::string Position(const std::string& text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Json ReadJsonAsset(const Resources& resources, std::string_view path) {
  const std::string display = resources.DisplayName(path, ".json");
  std::optional<std::string> text = Files::ReadText(resources.FileFor(path, ".json"));
  if (!text)
    throw AssetError(AssetError::Kind::Missing,
                     "missing asset \"" + std::string(path) + "\" (no file " + display + ")");
  try {
    return Json::parse(*text);
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    if (auto colon = what.rfind(": "); colon != std::string::npos) what = what.substr(colon + 2);
    throw AssetError(AssetError::Kind::Invalid,
                     display + ": " + Position(*text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON (" + what + ")");
  }
}

std::string AssetName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace qw
