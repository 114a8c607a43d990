/*
 * Checks how text with sprite tags is cut into runs, and how UTF-8 bytes become code points,
 * mostly with tables of input and expected result. Parse fills a vector of runs; Describe flattens
 * it to a short string that a table row can spell out, and Joined glues the sources back together
 * to show that no byte was lost or doubled. Decoding is tested apart from parsing, by walking a
 * position through the bytes until none are left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/RichText.h"

using namespace qw;

namespace {

// Runs as "T(text)" and "S(set,index)", joined by '|'.
std::string Describe(const std::vector<RichText::Run>& runs) {
  std::string out;
  for (const RichText::Run& run : runs) {
    if (!out.empty()) out += '|';
    if (run.kind == RichText::Run::Kind::Text) {
      out += "T(" + std::string(run.source) + ")";
    } else {
      out += "S(" + std::string(run.spriteSet) + "," + std::to_string(run.spriteIndex) + ")";
    }
  }
  return out;
}

// Relies on a sprite run keeping its whole tag as its source, so text and sprite runs together
// give back the input.
std::string Joined(const std::vector<RichText::Run>& runs) {
  std::string out;
  for (const RichText::Run& run : runs) out += run.source;
  return out;
}

}  // namespace

TEST(RichText, SplitsTextAndSpriteTagsAndKeepsAnythingMalformedAsText) {
  struct Case {
    std::string text;
    std::string runs;
  };
  // A missing index counts as 0. An index of 99999 is taken as it is, while one of 24 digits, too
  // long for a 64-bit integer, turns the whole tag into text.
  const Case cases[] = {
      {"<sprite=\"coin_icon\" index=0> 57", "S(coin_icon,0)|T( 57)"},
      {"<sprite=coin index=2>", "S(coin,2)"},
      {"<sprite=\"coin\">", "S(coin,0)"},
      {"<sprite=coin>", "S(coin,0)"},
      {"<sprite=\"a\"  index=3 >", "S(a,3)"},
      {"x<sprite=a>y", "T(x)|S(a,0)|T(y)"},
      {"<sprite=a><sprite=\"b\" index=1> and <sprite=c index=7>!", "S(a,0)|S(b,1)|T( and )|S(c,7)|T(!)"},
      {"<sprite=\"a\" index=99999>", "S(a,99999)"},
      {"", ""},
      // Not tags: all of it stays, merged with the text around it.
      {"<sprite=\"coin", "T(<sprite=\"coin)"},
      {"<sprite=\"coin\" index=4", "T(<sprite=\"coin\" index=4)"},
      {"<sprite=>", "T(<sprite=>)"},
      {"<sprite=\"\">", "T(<sprite=\"\">)"},
      {"<sprite>", "T(<sprite>)"},
      {"<b>bold</b>", "T(<b>bold</b>)"},
      {"<SPRITE=a>", "T(<SPRITE=a>)"},
      {"a <sprite=\"c\" index=-1> b", "T(a <sprite=\"c\" index=-1> b)"},
      {"<sprite=\"c\" index=999999999999999999999999>", "T(<sprite=\"c\" index=999999999999999999999999>)"},
      {"<sprite=\"c\" index=>", "T(<sprite=\"c\" index=>)"},
      {"<sprite=\"c\" index=1x>", "T(<sprite=\"c\" index=1x>)"},
      {"<sprite=\"c\"index=1>", "T(<sprite=\"c\"index=1>)"},
      {"<sprite=c size=1>", "T(<sprite=c size=1>)"},
      {"<sprite=\"a\nb\">", "T(<sprite=\"a\nb\">)"},
      // A broken tag does not swallow a good one after it.
      {"<sprite=\"a<sprite=b>", "T(<sprite=\"a)|S(b,0)"},
      {"<sprite=a><sprite=", "S(a,0)|T(<sprite=)"},
      {"<<sprite=a>>", "T(<)|S(a,0)|T(>)"},
      {"57 \xFF\xC3<sprite=a>", "T(57 \xFF\xC3)|S(a,0)"},
  };
  // One vector serves all rows, so Parse has to replace what the row before left in it; runs added
  // to the old ones would fail the next comparison.
  std::vector<RichText::Run> runs;
  for (const Case& c : cases) {
    RichText::Parse(c.text, runs);
    EXPECT_EQ(c.runs, Describe(runs)) << c.text;
    EXPECT_EQ(c.text, Joined(runs)) << "every byte belongs to one run: " << c.text;
  }
}

TEST(RichText, EveryCutOfATaggedStringParsesAndLosesNothing) {
  const std::string full = "Coins <sprite=\"coin_icon\" index=12> 57 <sprite=star>";
  std::vector<RichText::Run> runs;
  for (std::size_t length = 0; length <= full.size(); ++length) {
    const std::string cut = full.substr(0, length);
    RichText::Parse(cut, runs);
    EXPECT_EQ(cut, Joined(runs));
    int sprites = 0;
    for (const RichText::Run& run : runs) sprites += run.kind == RichText::Run::Kind::Sprite;
    // The first tag starts after the 6 bytes of "Coins " and is 29 bytes long, so it is whole from
    // length 35 on. The second closes with the last byte, so only the full string has two sprites.
    EXPECT_EQ(length >= 35 ? (length == full.size() ? 2 : 1) : 0, sprites) << cut;
  }
}

TEST(RichText, DecodesUtf8AndReplacesEveryBrokenByte) {
  constexpr char32_t X = RichText::kReplacement;
  struct Case {
    std::string bytes;
    std::u32string points;
  };
  // The last row gives its length because a plain literal would end at the zero byte and leave
  // only "a".
  const Case cases[] = {
      {"Az", U"Az"},
      {"\xC3\xA9\xC3\x9F", U"\u00E9\u00DF"},
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\x80", {X}},                       // a continuation byte alone
      {"\xC0\x80", {X, X}},                // overlong
      {"\xE0\x80\xAF", {X, X, X}},         // overlong
      {"\xED\xA0\x80", {X, X, X}},         // a surrogate
      {"\xF4\x90\x80\x80", {X, X, X, X}},  // above U+10FFFF
      {"\xF5\x41", {X, U'A'}},             // a lead byte no sequence uses
      {"\xE2\x82", {X, X}},                // cut short by the end
      {"\xE2\x41\xAC", {X, U'A', X}},      // cut short by a plain byte
      {std::string("a\0b", 3), {U'a', 0, U'b'}},
  };
  for (const Case& c : cases) {
    std::u32string decoded;
    std::size_t pos = 0;
    while (pos < c.bytes.size()) decoded += RichText::NextCodePoint(c.bytes, pos);
    // NextCodePoint moves pos itself. Ending exactly at the size shows that a sequence cut short
    // does not carry it past the end.
    EXPECT_EQ(c.bytes.size(), pos);
    EXPECT_EQ(c.points, decoded) << "case with " << c.bytes.size() << " bytes";
  }
}
