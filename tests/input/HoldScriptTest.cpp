/*
 * Checks hold scripts, lists of start-end times in seconds, both parsed from text and built in
 * code. Tables of good and bad patterns run through HoldScript::Parse, and Spans turns a result
 * into plain pairs so that a whole script compares in one expectation. Sampled times then pin down
 * which end of a hold counts, and the last test shows Add keeping the same rules on order and
 * merging as the parser.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "input/HoldScript.h"

using namespace qw;

namespace {

std::vector<std::pair<double, double>> Spans(const HoldScript& script) {
  std::vector<std::pair<double, double>> out;
  for (const HoldSpan& hold : script.Holds()) out.emplace_back(hold.Start, hold.End);
  return out;
}

}  // namespace

TEST(HoldScript, ParsesGoodPatterns) {
  struct Case {
    const char* text;
    std::vector<std::pair<double, double>> holds;
  };
  // An empty or blank text is a good pattern with no holds. In "1e-3-.5" the first dash belongs to
  // the exponent, so the split has to fall at the second one, giving 0.001 to 0.5.
  const Case cases[] = {
      {"", {}},
      {" \t ", {}},
      {"0.0-2.5,3.0-6.0", {{0.0, 2.5}, {3.0, 6.0}}},
      {"  0-1 ,\t2 - 3.25  ", {{0.0, 1.0}, {2.0, 3.25}}},
      {"1e-3-.5", {{0.001, 0.5}}},
      {"0-1,1-2,4-5", {{0.0, 2.0}, {4.0, 5.0}}},  // touching pieces are one hold
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<HoldScript> script = HoldScript::Parse(c.text, error);
    ASSERT_TRUE(script) << c.text << ": " << error;
    EXPECT_EQ(c.holds, Spans(*script)) << c.text;
    EXPECT_EQ(c.holds.empty(), script->Empty()) << c.text;
  }
}

TEST(HoldScript, RefusesBadPatternsNamingThePiece) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Pieces count from 1 and are quoted without the blanks around them. A trailing comma opens an
  // empty piece 2, which is refused even though a wholly empty text is accepted.
  const Case cases[] = {
      {"0-1, 3.0-2.0", R"(piece 2 ("3.0-2.0"): the end must come after the start)"},
      {"1-1", R"(piece 1 ("1-1"): the end must come after the start)"},
      {"0-2,1-3", R"(piece 2 ("1-3"): it starts before the previous piece ends)"},
      {"2-3,0-1", R"(piece 2 ("0-1"): it starts before the previous piece ends)"},
      {"-1-2", R"(piece 1 ("-1-2"): the start must not be negative)"},
      {"0-inf", R"(piece 1 ("0-inf"): the times must be finite)"},
      {"nan-1", R"(piece 1 ("nan-1"): the times must be finite)"},
      {"0-1e999", R"(piece 1 ("0-1e999"): a time is out of range)"},
      {"0-1,", R"(piece 2 (""): expected start-end in seconds, such as "0.5-2")"},
      {"0-1,,2-3", R"(piece 2 (""): expected start-end in seconds, such as "0.5-2")"},
      {"1.5", R"(piece 1 ("1.5"): expected start-end in seconds, such as "0.5-2")"},
      {"1-2-3", R"(piece 1 ("1-2-3"): expected start-end in seconds, such as "0.5-2")"},
      {"a-b", R"(piece 1 ("a-b"): expected start-end in seconds, such as "0.5-2")"},
      {"1s-2s", R"(piece 1 ("1s-2s"): expected start-end in seconds, such as "0.5-2")"},
      {"0-1 2-3", R"(piece 1 ("0-1 2-3"): expected start-end in seconds, such as "0.5-2")"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(HoldScript::Parse(c.text, error)) << c.text;
    EXPECT_EQ(c.error, error) << c.text;
  }
}

TEST(HoldScript, HeldFromStartUpToEnd) {
  std::string error;
  const HoldScript script = *HoldScript::Parse("0.0-2.5,3.0-6.0", error);
  // The samples sit on both ends and just beside them: 2.4999 is held and 2.5 is not, while 3.0
  // is. The start belongs to the hold and the end does not.
  const std::pair<double, bool> samples[] = {{-1.0, false},  {0.0, true},     {2.4999, true},
                                             {2.5, false},   {2.9999, false}, {3.0, true},
                                             {5.9999, true}, {6.0, false},    {1e9, false}};
  for (const auto& [t, held] : samples) EXPECT_EQ(held, script.IsHeld(t)) << t;
  EXPECT_FALSE(HoldScript().IsHeld(0.0));
}

TEST(HoldScript, BuiltFromCodeWithTheSameRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  HoldScript script;
  EXPECT_TRUE(script.Add(1.0, 2.0));
  // A refused Add has to leave the script as it was. Had 1.5-3.0 been kept, the later 2.0-2.5
  // would start before the last end and be refused as well.
  EXPECT_FALSE(script.Add(1.5, 3.0)) << "overlaps";
  EXPECT_FALSE(script.Add(0.0, 0.5)) << "out of order";
  EXPECT_FALSE(script.Add(3.0, 3.0));
  EXPECT_FALSE(script.Add(nan, 4.0));
  EXPECT_TRUE(script.Add(2.0, 2.5)) << "touching extends";
  EXPECT_TRUE(script.Add(4.0, 5.0));
  EXPECT_EQ((std::vector<std::pair<double, double>>{{1.0, 2.5}, {4.0, 5.0}}), Spans(script));
  EXPECT_TRUE(script.IsHeld(2.0)) << "no release where the pieces meet";
}
