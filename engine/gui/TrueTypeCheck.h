#pragma once
// stb_truetype trusts the file it is given: it follows the offsets and counts a .ttf holds without
// checking them against the file's size. Before a font's bytes are handed over, CheckTrueType
// checks the parts it reads by offset: the table directory, the fixed-size headers (head, maxp,
// hhea), the metrics (hmtx), every glyph's place in glyf (loca, short or long), the one character
// map subtable stb_truetype will use (and that its binary search stays inside it), the old kern
// table, every glyph's outline (points, flags and steps inside the glyph; composite parts that
// neither loop nor nest more than 8 deep nor add up past 2^18 points) and the GPOS pair kerning it
// looks up (coverage, pair sets and class tables inside the table). Only TrueType outlines (glyf)
// are taken; CFF fonts are refused.

#include <string>
#include <string_view>

namespace qw {

// "" when the bytes may be handed to stb_truetype, else what is wrong with them, for an error line.
std::string CheckTrueType(std::string_view bytes);

}  // namespace qw
