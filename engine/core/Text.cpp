/*
 * Formats numbers as text, and compares and trims string views without copying them.
 */
#include "core/Text.h"

#include <charconv>

#include "core/FloatChars.h"

namespace qw::Strings {

std::string FormatFloat(float value) {
  char buffer[32];
  auto result = FloatToChars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FormatInt(long long value) { return std::to_string(value); }

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size test comes first: sizes are unsigned, so a longer suffix would wrap the start
  // position and substr would throw.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  // For "  ab " first is 2 and the last is 3, so two characters remain.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace qw::Strings
