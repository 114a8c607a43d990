/*
 * Pins down the text form of a touch script, pieces of X,Y@START-END joined by semicolons. Good
 * texts are compared touch by touch with what Parse hands back; bad ones must give no script and
 * an error that names the piece by number and text. The last test calls Add directly, which holds
 * touches to the same limits.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "input/TouchScript.h"

using namespace qw;

namespace {

using Touch = std::tuple<float, float, double, double>;

// Flattens the touches into tuples, whose == compares all four numbers exactly, with no tolerance.
std::vector<Touch> Touches(const TouchScript& script) {
  std::vector<Touch> out;
  for (const ScriptedTouch& t : script.Touches()) out.emplace_back(t.X, t.Y, t.Start, t.End);
  return out;
}

}  // namespace

TEST(TouchScript, ParsesGoodTouches) {
  struct Case {
    const char* text;
    std::vector<Touch> touches;
  };
  // Blank text is a valid script of no touches. Spaces may surround numbers and separators, 0 and
  // 1 themselves are on the screen, and .5 and 1e1 read as 0.5 and 10.
  const Case cases[] = {
      {"", {}},
      {" \t ", {}},
      {"0.5,0.77@1-1.1", {{0.5f, 0.77f, 1.0, 1.1}}},
      {" 0 , 1 @ 0 - 2 ; 1,0@.5-1e1 ", {{0.0f, 1.0f, 0.0, 2.0}, {1.0f, 0.0f, 0.5, 10.0}}},
      // Given out of order and overlapping: each is a finger of its own, kept as given.
      {"0.2,0.2@3-9;0.8,0.8@1-4", {{0.2f, 0.2f, 3.0, 9.0}, {0.8f, 0.8f, 1.0, 4.0}}},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<TouchScript> script = TouchScript::Parse(c.text, error);
    ASSERT_TRUE(script) << c.text << ": " << error;
    EXPECT_EQ(c.touches, Touches(*script)) << c.text;
    EXPECT_EQ(c.touches.empty(), script->Empty()) << c.text;
  }
}

TEST(TouchScript, RefusesBadTouchesNamingThePiece) {
  struct Case {
    const char* text;
    const char* error;
  };
  const char* malformed = "expected X,Y@START-END, such as \"0.5,0.7@1-1.2\"";
  // Pieces count from 1, and a closing semicolon opens an empty piece 2. The excess in 1.0000001
  // survives in a float, whose next value above 1 is about 1.00000012.
  const Case cases[] = {
      {"0.5,0.5@1-2;0.5,1.5@1-2", R"(piece 2 ("0.5,1.5@1-2"): the position must lie on the screen (0 to 1 each way))"},
      {"-0.1,0.5@1-2", R"(piece 1 ("-0.1,0.5@1-2"): the position must lie on the screen (0 to 1 each way))"},
      {"1.0000001,0.5@1-2", R"(piece 1 ("1.0000001,0.5@1-2"): the position must lie on the screen (0 to 1 each way))"},
      {"nan,0.5@1-2", R"(piece 1 ("nan,0.5@1-2"): the position must be finite)"},
      {"0.5,0.5@2-1", R"(piece 1 ("0.5,0.5@2-1"): the end must come after the start)"},
      {"0.5,0.5@1-1", R"(piece 1 ("0.5,0.5@1-1"): the end must come after the start)"},
      {"0.5,0.5@-1-2", R"(piece 1 ("0.5,0.5@-1-2"): the start must not be negative)"},
      {"0.5,0.5@0-inf", R"(piece 1 ("0.5,0.5@0-inf"): the times must be finite)"},
      {"0.5,0.5@0-1e999", R"(piece 1 ("0.5,0.5@0-1e999"): a number is out of range)"},
      {"0.5,0.5@1-2;", "piece 2 (\"\"): "},
      {"0.5,0.5", "piece 1 (\"0.5,0.5\"): "},
      {"0.5@1-2", "piece 1 (\"0.5@1-2\"): "},
      {"0.5,0.5@1", "piece 1 (\"0.5,0.5@1\"): "},
      {"0.5,0.5@1-2-3", "piece 1 (\"0.5,0.5@1-2-3\"): "},
      {"0.5,0.5,0.5@1-2", "piece 1 (\"0.5,0.5,0.5@1-2\"): "},
      {"a,b@1-2", "piece 1 (\"a,b@1-2\"): "},
      {"0.5,0.5@1-2,3-4", "piece 1 (\"0.5,0.5@1-2,3-4\"): "},  // a comma is not a touch separator
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(TouchScript::Parse(c.text, error)) << c.text;
    std::string expected = c.error;
    // A row that stops after the colon is a piece of the wrong shape and gets the shared message
    // appended.
    if (expected.ends_with(": ")) expected += malformed;
    EXPECT_EQ(expected, error) << c.text;
  }
}

TEST(TouchScript, AddRefusesWhatParseRefuses) {
  TouchScript script;
  EXPECT_TRUE(script.Add(0.5f, 0.5f, 0.0, 1.0));
  EXPECT_FALSE(script.Add(1.5f, 0.5f, 0.0, 1.0));
  EXPECT_FALSE(script.Add(0.5f, 0.5f, 2.0, 1.0));
  EXPECT_FALSE(script.Add(0.5f, 0.5f, -1.0, 1.0));
  // The three refusals leave the script as it was, with the first touch alone.
  EXPECT_EQ(1u, script.Touches().size());
}
