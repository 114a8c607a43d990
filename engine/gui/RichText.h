#pragma once
// The one rich-text tag labels understand: <sprite="NAME" index=N> (quotes optional, index
// optional and 0 when left out) draws sprite N of the sprite set named NAME inline. Anything else
// that looks like a tag, and any tag that is cut short or malformed, stays in the text as written:
// a label never drops what the game wrote, and never fails on it.
//
// Runs point into the parsed string, so they are valid while that string is unchanged.

#include <cstddef>
#include <string_view>
#include <vector>

namespace qw::RichText {

struct Run {
  enum class Kind { Text, Sprite };
  Kind kind = Kind::Text;
  std::string_view source;     // the bytes the run came from (for a sprite, the whole tag)
  std::string_view spriteSet;  // Sprite: the set's name as written
  int spriteIndex = 0;         // Sprite: 0 or more
};

// The largest index a tag may carry; a longer number is not a tag.
constexpr int kMaxSpriteIndex = 99999;

// Clears runs and fills them, reusing their storage. Neighbouring text is one run; an empty
// string gives no runs.
void Parse(std::string_view text, std::vector<Run>& runs);

// The code point at pos in UTF-8 text, moving pos past it. A byte that does not start a valid
// sequence (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short) gives
// U+FFFD and moves pos by one byte, so decoding always advances and always ends.
constexpr char32_t kReplacement = 0xFFFD;
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

}  // namespace qw::RichText
