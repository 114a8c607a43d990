/*
 * Turns text such as "0.5,0.7@1-1.2" into a list of timed touches, and checks touches added from
 * code. Parse cuts the text at semicolons, has ReadPiece pull four numbers out of each piece and
 * passes them to Problem, which Add uses too, so both ways in keep the same rules. The first bad
 * piece ends the parse with an error and no script.
 */
#include "input/TouchScript.h"

#include <charconv>
#include <cmath>

#include "core/FloatChars.h"
#include "core/Text.h"

namespace qw {

namespace {

using Strings::Trim;

enum class Read { Ok, Malformed, OutOfRange };

// One number making up the whole of text (from_chars: the same in every locale).
Read ReadWhole(std::string_view text, double& value) {
  text = Trim(text);
  const auto [end, ec] = FloatFromChars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that cannot belong to the number, so "1.2s" leaves end
  // short of the text and is malformed. This is tested before the range, which makes "1e999x"
  // malformed too.
  if (ec == std::errc::invalid_argument || end != text.data() + text.size()) return Read::Malformed;
  return ec == std::errc::result_out_of_range ? Read::OutOfRange : Read::Ok;
}

// "X,Y@START-END". The dash is looked for after the start's first character, so a negative start
// ("-1-2") is read as one and refused for that.
Read ReadPiece(std::string_view piece, double& x, double& y, double& start, double& end) {
  const std::size_t at = piece.find('@');
  if (at == std::string_view::npos) return Read::Malformed;
  const std::string_view where = piece.substr(0, at), when = Trim(piece.substr(at + 1));
  const std::size_t comma = where.find(',');
  const std::size_t dash = when.size() > 1 ? when.find('-', 1) : std::string_view::npos;
  if (comma == std::string_view::npos || dash == std::string_view::npos) return Read::Malformed;
  Read worst = Read::Ok;
  for (auto [text, value] : {std::pair{where.substr(0, comma), &x}, std::pair{where.substr(comma + 1), &y},
                             std::pair{when.substr(0, dash), &start}, std::pair{when.substr(dash + 1), &end}}) {
    const Read r = ReadWhole(text, *value);
    if (r == Read::Malformed) return r;
    // Remembered rather than returned, so a malformed number further on still wins.
    if (r == Read::OutOfRange) worst = r;
  }
  return worst;
}

}  // namespace

std::optional<TouchScript> TouchScript::Parse(std::string_view text, std::string& error) {
  TouchScript script;
  if (Trim(text).empty()) return script;
  int number = 0;
  for (std::size_t from = 0;;) {
    const std::size_t semicolon = text.find(';', from);
    // With no semicolon left the count is npos, which takes the rest of the text. A trailing
    // semicolon leaves an empty last piece, which is refused as malformed.
    const std::string_view piece =
        Trim(text.substr(from, semicolon == std::string_view::npos ? semicolon : semicolon - from));
    ++number;
    double x = 0, y = 0, start = 0, end = 0;
    std::string_view problem;
    switch (ReadPiece(piece, x, y, start, end)) {
      case Read::Malformed: problem = "expected X,Y@START-END, such as \"0.5,0.7@1-1.2\""; break;
      case Read::OutOfRange: problem = "a number is out of range"; break;
      case Read::Ok:
        problem = Problem(static_cast<float>(x), static_cast<float>(y), start, end);
        // Tested again as doubles because the cast can round a bad value into range: 1.00000001
        // becomes 1.0f and passes Problem.
        if (problem.empty() && !(x >= 0.0 && x <= 1.0 && y >= 0.0 && y <= 1.0))
          problem = "the position must lie on the screen (0 to 1 each way)";
        break;
    }
    if (!problem.empty()) {
      error = "piece " + std::to_string(number) + " (\"" + std::string(piece) + "\"): " + std::string(problem);
      return std::nullopt;
    }
    script.m_touches.push_back({static_cast<float>(x), static_cast<float>(y), start, end});
    if (semicolon == std::string_view::npos) return script;
    from = semicolon + 1;
  }
}

bool TouchScript::Add(float x, float y, double start, double end) {
  if (!Problem(x, y, start, end).empty()) return false;
  m_touches.push_back({x, y, start, end});
  return true;
}

// Returns the first rule broken, or an empty view when the touch is acceptable. The views point at
// string literals, so they outlive the call.
std::string_view TouchScript::Problem(float x, float y, double start, double end) {
  if (!std::isfinite(x) || !std::isfinite(y)) return "the position must be finite";
  if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f))
    return "the position must lie on the screen (0 to 1 each way)";
  if (!std::isfinite(start) || !std::isfinite(end)) return "the times must be finite";
  if (start < 0) return "the start must not be negative";
  // Equal times are refused as well: "1-1" would be a touch of no length.
  if (!(end > start)) return "the end must come after the start";
  return {};
}

}  // namespace qw
