#pragma once
// Small text helpers shared by the log, the loaders and the game's labels.

#include <string>
#include <string_view>

namespace qw::Strings {

// Shortest text that reads back as the same float: "0.5", "1", "0.33333334", "2.5e-05".
std::string FormatFloat(float value);
// Integer in decimal.
std::string FormatInt(long long value);

bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
// Text without the white space (spaces, tabs, line ends) at either end.
std::string_view Trim(std::string_view text);

}  // namespace qw::Strings
