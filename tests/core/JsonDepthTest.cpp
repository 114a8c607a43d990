// The nesting check that every JSON reader runs before it parses.

#include <gtest/gtest.h>

#include <string>

#include "core/JsonDepth.h"

using namespace qw;

namespace {

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

}  // namespace

TEST(JsonDepth, FindsTheFirstBracketBeyondTheLimit) {
  struct Case {
    std::string text;
    int maxDepth;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"", 1, std::nullopt},
      {"1", 0, std::nullopt},
      {"[]", 0, 0},
      {"[]", 1, std::nullopt},
      {"[[1]]", 1, 1},
      {R"({"a": {"b": [1]}})", 3, std::nullopt},
      {R"({"a": {"b": [1]}})", 2, 12},
      // Siblings do not add up: only what is open at once counts.
      {"[[], [], [[]], []]", 3, std::nullopt},
      {"[[], [], [[]], []]", 2, 10},
      // Brackets inside strings, escaped quotes and backslashes are text, not nesting.
      {R"(["[[[[", "{{{{"])", 1, std::nullopt},
      {R"(["\"[[[", "\\", [1]])", 1, 16},
      {R"(["\\\"[{"])", 1, std::nullopt},
      // Closers with nothing open (text the parser will refuse anyway) do not buy depth back.
      {"]]]][[", 1, 5},
      // An unterminated string hides the rest; the parser reports it.
      {R"(["[[[[)", 1, std::nullopt},
      {Repeat('[', JsonDepth::kMax) + Repeat(']', JsonDepth::kMax), JsonDepth::kMax, std::nullopt},
      {Repeat('[', JsonDepth::kMax + 1) + Repeat(']', JsonDepth::kMax + 1), JsonDepth::kMax, JsonDepth::kMax},
      {Repeat('{', 150000), JsonDepth::kMax, JsonDepth::kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40) + " (limit " + std::to_string(c.maxDepth) + ")");
    EXPECT_EQ(c.expected, JsonDepth::FindTooDeep(c.text, c.maxDepth));
  }
}

TEST(JsonDepth, TheDefaultLimitIsTheSharedOne) {
  EXPECT_EQ(std::nullopt, JsonDepth::FindTooDeep(Repeat('[', JsonDepth::kMax)));
  EXPECT_EQ(std::optional<std::size_t>(JsonDepth::kMax), JsonDepth::FindTooDeep(Repeat('[', JsonDepth::kMax + 1)));
}
