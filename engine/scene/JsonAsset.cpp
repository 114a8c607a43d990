#include "scene/JsonAsset.h"

#include <new>

#include "core/Files.h"
#include "core/JsonDepth.h"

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

// The library's message without its "[json.exception.out_of_range.406] " preamble.
std::string Problem(const Json::exception& e) {
  std::string what = e.what();
  if (auto bracket = what.find("] "); what.starts_with("[json.exception.") && bracket != std::string::npos)
    return what.substr(bracket + 2);
  return what;
}

// Reads the text again without building anything, to learn where the parser gave up: the library
// throws some failures (a number too large for a double) without their place.
class FailurePlace final : public Json::json_sax_t {
 public:
  std::optional<std::size_t> byte;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string& token, const Json::exception&) override {
    byte = position >= token.size() ? position - token.size() : 0;  // the start of the bad token
    return false;
  }
};

std::string FailurePosition(const std::string& text) {
  FailurePlace place;
  try {
    Json::sax_parse(text, &place);
  } catch (const std::exception&) {
    // Only the place is wanted here; the first read already has the failure to report.
  }
  return place.byte ? Position(text, *place.byte) + ": " : "";
}

}  // namespace

Json ReadJsonAsset(const Resources& resources, std::string_view path) {
  const std::string display = resources.DisplayName(path, ".json");
  const std::string text = resources.ReadAssetBytes(path, ".json", kMaxJsonAssetBytes, "a designer file");
  if (auto deep = JsonDepth::FindTooDeep(text))
    throw AssetError(AssetError::Kind::Invalid, display + ": " + Position(text, *deep) + ": nested deeper than " +
                                                    std::to_string(JsonDepth::kMax) + " arrays and objects");
  // Whatever the library throws (a syntax error, a number too large for a double, memory running
  // out) leaves the file unreadable: one asset error naming it, never an exception of its own.
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    std::string what = e.what();  // "... parse error at line 1, column 2: syntax error ..."
    if (auto colon = what.rfind(": "); colon != std::string::npos) what = what.substr(colon + 2);
    throw AssetError(AssetError::Kind::Invalid,
                     display + ": " + Position(text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON (" + what + ")");
  } catch (const Json::exception& e) {
    throw AssetError(AssetError::Kind::Invalid,
                     display + ": " + FailurePosition(text) + "cannot be read (" + Problem(e) + ")");
  } catch (const std::bad_alloc&) {
    throw AssetError(AssetError::Kind::Invalid, display + ": too large to read");
  }
}

std::string AssetName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace qw
