#include "gui/TrueTypeCheck.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qw {

namespace {

// Big-endian reads; every caller has checked the range first.
std::uint32_t U16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 8 |
         static_cast<unsigned char>(bytes[at + 1]);
}
std::uint32_t U32(std::string_view bytes, std::size_t at) { return U16(bytes, at) << 16 | U16(bytes, at + 2); }

std::string Damaged(const std::string& what) { return "damaged font: " + what; }

struct Table {
  std::size_t offset = 0, length = 0;
  bool found = false;
};

// The first table with the tag, as stb_truetype takes it.
Table Find(std::string_view bytes, std::string_view tag) {
  const std::size_t count = U16(bytes, 4);
  for (std::size_t t = 0; t < count; ++t) {
    const std::size_t record = 12 + t * 16;
    if (bytes.substr(record, 4) == tag) return {U32(bytes, record + 8), U32(bytes, record + 12), true};
  }
  return {};
}

// Each glyph's start and end in glyf, read from loca (short: half the offset in 16 bits; long: 32 bits).
std::string CheckGlyphPlaces(std::string_view bytes, const Table& loca, const Table& glyf, std::uint32_t format,
                             std::size_t glyphs) {
  if (format > 1) return Damaged("unknown glyph offset format " + std::to_string(format));
  const std::size_t entry = format == 0 ? 2 : 4;
  if ((glyphs + 1) * entry > loca.length) return Damaged("the loca table is shorter than the glyph count");
  std::uint64_t previous = 0;
  for (std::size_t g = 0; g <= glyphs; ++g) {
    const std::size_t at = loca.offset + g * entry;
    const std::uint64_t offset = format == 0 ? std::uint64_t{U16(bytes, at)} * 2 : U32(bytes, at);
    // Entry g starts glyph g and ends glyph g - 1.
    if (offset > glyf.length)
      return Damaged("glyph " + std::to_string(g < glyphs ? g : g - 1) + " lies outside the glyf table");
    if (g > 0 && offset < previous)
      return Damaged("glyph " + std::to_string(g - 1) + " ends before it starts (loca goes backwards)");
    // A glyph with data starts with its contour count and box, read without a look at its length.
    if (g > 0 && offset > previous && offset - previous < 10)
      return Damaged("glyph " + std::to_string(g - 1) + " is cut short");
    previous = offset;
  }
  return "";
}

// The subtable stb_truetype maps characters with: the last Unicode one listed (the Unicode platform,
// or Windows' BMP or full repertoire). Everything its look-up can read must lie inside it.
std::string CheckCharacterMap(std::string_view bytes, const Table& cmap) {
  const std::string outside = Damaged("the character map lies outside the cmap table");
  if (cmap.length < 4) return outside;
  const std::size_t count = U16(bytes, cmap.offset + 2);
  if (4 + 8 * count > cmap.length) return outside;
  std::uint64_t sub = 0;
  bool found = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = cmap.offset + 4 + 8 * i;
    const std::uint32_t platform = U16(bytes, record), encoding = U16(bytes, record + 2);
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
      sub = U32(bytes, record + 4);
      found = true;
    }
  }
  if (!found) return Damaged("no Unicode character map");
  const std::uint64_t room = sub < cmap.length ? cmap.length - sub : 0;  // of the cmap table, from the subtable on
  if (room < 4) return outside;
  const std::size_t at = cmap.offset + static_cast<std::size_t>(sub);
  const std::uint32_t format = U16(bytes, at);
  const std::string overrun = Damaged("the character map (format " + std::to_string(format) + ") overruns itself");
  switch (format) {
    case 0:  // a byte per character code, up to its length
      return U16(bytes, at + 2) <= room ? "" : outside;
    case 6: {  // a run of glyph numbers from a first code
      if (room < 10) return outside;
      const std::uint64_t length = U16(bytes, at + 2);
      if (length > room) return outside;
      return 10 + 2 * std::uint64_t{U16(bytes, at + 8)} <= length ? "" : overrun;
    }
    case 4: {  // segments of codes, binary searched
      if (room < 14) return outside;
      const std::uint64_t length = U16(bytes, at + 2);
      if (length > room) return outside;
      const std::uint64_t segments = U16(bytes, at + 6) / 2;
      if (segments == 0 || 16 + 8 * segments > length) return overrun;
      // The search looks rangeShift entries in, then steps by halves of searchRange entrySelector times;
      // it trusts those three rather than the segment count.
      std::uint64_t reach = U16(bytes, at + 12) / 2, step = U16(bytes, at + 8) / 2;
      for (std::uint32_t e = U16(bytes, at + 10); e > 0 && step > 0; --e) {
        step /= 2;
        reach += step;
      }
      if (reach >= segments) return overrun;
      // A segment with a range offset reads its glyph numbers that far past the offset's own place.
      const std::size_t ends = at + 14, starts = ends + 2 * segments + 2, offsets = starts + 4 * segments;
      for (std::size_t k = 0; k < segments; ++k) {
        const std::uint32_t end = U16(bytes, ends + 2 * k), start = U16(bytes, starts + 2 * k);
        const std::uint32_t rangeOffset = U16(bytes, offsets + 2 * k);
        if (rangeOffset == 0 || end < start) continue;
        if ((offsets + 2 * k - at) + rangeOffset + 2 * std::uint64_t{end - start} + 2 > length) return overrun;
      }
      return "";
    }
    case 12:
    case 13: {  // groups of codes, binary searched
      if (room < 16) return outside;
      const std::uint64_t length = U32(bytes, at + 4);
      if (length > room) return outside;
      return 16 + 12 * std::uint64_t{U32(bytes, at + 12)} <= length ? "" : overrun;
    }
    default:  // stb_truetype stops on any other
      return Damaged("unsupported character map format " + std::to_string(format));
  }
}

}  // namespace

std::string CheckTrueType(std::string_view bytes) {
  const std::string notFont = "not a TrueType font";
  if (bytes.size() < 12 || bytes.size() > static_cast<std::size_t>(INT_MAX)) return notFont;
  const std::size_t tables = U16(bytes, 4);
  if (tables == 0 || 12 + tables * 16 > bytes.size()) return notFont;
  for (std::size_t t = 0; t < tables; ++t) {
    const std::size_t record = 12 + t * 16;
    if (std::uint64_t{U32(bytes, record + 8)} + U32(bytes, record + 12) > bytes.size()) return notFont;
  }

  const Table head = Find(bytes, "head"), maxp = Find(bytes, "maxp"), hhea = Find(bytes, "hhea");
  const Table hmtx = Find(bytes, "hmtx"), cmap = Find(bytes, "cmap"), loca = Find(bytes, "loca");
  const Table glyf = Find(bytes, "glyf"), kern = Find(bytes, "kern");
  if (!head.found || !maxp.found || !hhea.found || !hmtx.found || !cmap.found || !loca.found || !glyf.found)
    return notFont + " (tables missing)";

  // Fixed places in the headers: units per em and the glyph offset format (head), the glyph count
  // (maxp), the number of full metrics (hhea).
  if (head.length < 54 || maxp.length < 6 || hhea.length < 36) return Damaged("a header table is cut short");
  const std::uint32_t unitsPerEm = U16(bytes, head.offset + 18);
  if (unitsPerEm < 16 || unitsPerEm > 16384) return Damaged("units per em " + std::to_string(unitsPerEm));
  const std::size_t glyphs = U16(bytes, maxp.offset + 4), fullMetrics = U16(bytes, hhea.offset + 34);
  if (glyphs == 0 || fullMetrics == 0) return Damaged("no glyphs or no metrics");
  // Glyphs past the full metrics share the last advance and have a side bearing each.
  const std::size_t full = std::min(glyphs, fullMetrics);
  if (4 * full + 2 * (glyphs - full) > hmtx.length) return Damaged("the hmtx table is shorter than the glyph count");

  if (std::string problem = CheckGlyphPlaces(bytes, loca, glyf, U16(bytes, head.offset + 50), glyphs); !problem.empty())
    return problem;
  if (std::string problem = CheckCharacterMap(bytes, cmap); !problem.empty()) return problem;

  // The old kerning table: its first subtable's pairs, when it is a horizontal one.
  if (kern.found) {
    if (kern.length < 4) return Damaged("the kern table is cut short");
    if (U16(bytes, kern.offset + 2) >= 1 &&
        (kern.length < 10 ||
         (U16(bytes, kern.offset + 8) == 1 &&
          (kern.length < 12 || 18 + 6 * std::uint64_t{U16(bytes, kern.offset + 10)} > kern.length))))
      return Damaged("the kern table is cut short");
  }
  return "";
}

}  // namespace qw
