/*
 * Turns text such as "0-1, 2-3" into time spans and tells whether a moment lies inside one. Parse
 * and Add take the same two steps: Problem compares a new span with the last one, then Append
 * stores it. That order keeps the list sorted, which the binary search in IsHeld relies on.
 */
#include "input/HoldScript.h"

#include <charconv>
#include <cmath>

#include "core/FloatChars.h"
#include "core/Text.h"

namespace qw {

namespace {

using Strings::Trim;

enum class Read { Ok, Malformed, OutOfRange };

// One number at the front of text, which is advanced past it. from_chars: the same in every locale.
Read ReadNumber(std::string_view& text, double& value) {
  const auto [end, ec] = FloatFromChars(text.data(), text.data() + text.size(), value);
  // This returns before text is advanced, so a malformed number leaves it untouched.
  if (ec == std::errc::invalid_argument) return Read::Malformed;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return ec == std::errc::result_out_of_range ? Read::OutOfRange : Read::Ok;
}

// "start-end", whitespace allowed around the dash. A leading minus belongs to the start, so "-1-2"
// reads as a negative start and is refused for that, not as a malformed piece.
Read ReadPiece(std::string_view piece, double& start, double& end) {
  if (Read r = ReadNumber(piece, start); r != Read::Ok) return r;
  piece = Trim(piece);
  // For "0.5-2" the first read stops at "-2", and the dash is dropped here so the end reads as 2.
  // In "1--2" the end reads as -2, which Problem then refuses.
  if (piece.empty() || piece.front() != '-') return Read::Malformed;
  piece = Trim(piece.substr(1));
  if (Read r = ReadNumber(piece, end); r != Read::Ok) return r;
  return piece.empty() ? Read::Ok : Read::Malformed;
}

}  // namespace

std::optional<HoldScript> HoldScript::Parse(std::string_view text, std::string& error) {
  HoldScript script;
  // Without this, blank text would count as one empty, malformed piece. The empty piece after a
  // trailing comma is still an error.
  if (Trim(text).empty()) return script;
  int number = 0;
  for (std::size_t from = 0;;) {
    const std::size_t comma = text.find(',', from);
    const std::string_view piece = Trim(text.substr(from, comma == std::string_view::npos ? comma : comma - from));
    ++number;
    double start = 0, end = 0;
    std::string_view problem;
    switch (ReadPiece(piece, start, end)) {
      case Read::Malformed: problem = "expected start-end in seconds, such as \"0.5-2\""; break;
      case Read::OutOfRange: problem = "a time is out of range"; break;
      case Read::Ok: problem = script.Problem(start, end); break;
    }
    if (!problem.empty()) {
      error = "piece " + std::to_string(number) + " (\"" + std::string(piece) + "\"): " + std::string(problem);
      return std::nullopt;
    }
    script.Append(start, end);
    if (comma == std::string_view::npos) return script;
    from = comma + 1;
  }
}

bool HoldScript::Add(double start, double end) {
  if (!Problem(start, end).empty()) return false;
  Append(start, end);
  return true;
}

bool HoldScript::IsHeld(double gameTime) const {
  // The last hold that starts at or before gameTime.
  auto it = std::upper_bound(m_holds.begin(), m_holds.end(), gameTime,
                             [](double t, const HoldSpan& hold) { return t < hold.Start; });
  // With holds 0-1 and 2-3, time 1 finds the first hold, whose end is excluded, and time 2 finds
  // the second.
  return it != m_holds.begin() && gameTime < std::prev(it)->End;
}

std::string_view HoldScript::Problem(double start, double end) const {
  if (!std::isfinite(start) || !std::isfinite(end)) return "the times must be finite";
  if (start < 0) return "the start must not be negative";
  if (!(end > start)) return "the end must come after the start";
  // Comparing with the last hold is enough because the list is sorted. An equal time passes, for
  // Append to join.
  if (!m_holds.empty() && start < m_holds.back().End) return "it starts before the previous piece ends";
  return {};
}

void HoldScript::Append(double start, double end) {
  // Expects times that Problem has accepted. Stored apart, 0-1 and 1-2 would make ForEachChange
  // report a release and a press at 1.
  if (!m_holds.empty() && start == m_holds.back().End) {
    m_holds.back().End = end;
  } else {
    m_holds.push_back({start, end});
  }
}

}  // namespace qw
