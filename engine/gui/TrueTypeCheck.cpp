#include "gui/TrueTypeCheck.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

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

// The first table with the tag, as stb_truetype takes it: one at offset 0 (over the directory) counts
// as missing there, so it does here too (a maxp it misses would give it 65535 glyphs).
Table Find(std::string_view bytes, std::string_view tag) {
  const std::size_t count = U16(bytes, 4);
  for (std::size_t t = 0; t < count; ++t) {
    const std::size_t record = 12 + t * 16;
    if (bytes.substr(record, 4) == tag) {
      const std::size_t offset = U32(bytes, record + 8);
      return {offset, U32(bytes, record + 12), offset != 0};
    }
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

// Glyph outlines, read as stb_truetype reads them (it checks none of it). A simple glyph: contour
// ends, instructions, then a flag per point (a flag may repeat) and the x and y steps the flags
// call for; a composite glyph: components, each a glyph number, offsets and an optional scale.
// stb_truetype follows components recursively, so they may not loop or nest deeply, and what
// they add up to is bounded; it keeps each moved and scaled point in 16 bits, so a part may not be
// placed or scaled past that range.
constexpr int kMaxCompositeDepth = 8;                 // real fonts nest accents two or three deep
constexpr std::uint64_t kMaxGlyphVertices = 1 << 18;  // what one glyph's outline may come to

// A composite's part: the glyph and the transform stb_truetype applies to its points,
// x' = m (a x + c y + e), y' = n (b x + d y + f), where m and n are the lengths of (a, b) and (c, d).
struct Part {
  std::uint32_t glyph = 0;
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

struct Outline {
  std::uint64_t vertices = 0;  // what stb_truetype allocates for it
  double reach = 0;            // the largest coordinate (either axis, either sign) of its points
  std::vector<Part> parts;     // a composite's
  int height = 0;              // composites: how many levels of parts lie below
  int state = 0;               // composites: 0 not yet summed, 1 being summed, 2 summed
};

std::string ReadSimpleGlyph(std::string_view bytes, std::size_t g, std::size_t start, std::size_t end, int contours,
                            Outline& outline) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::string cut = Damaged("glyph " + std::to_string(g) + "'s outline runs past its end");
  const std::size_t ends = start + 10, count = static_cast<std::size_t>(contours);
  if (ends + 2 * count + 2 > end) return cut;
  const std::size_t points = U16(bytes, ends + 2 * count - 2) + std::size_t{1};
  std::size_t at = ends + 2 * count + 2 + U16(bytes, ends + 2 * count);
  if (at > end) return cut;
  std::vector<unsigned char> flags(points);
  unsigned char flag = 0, repeat = 0;
  for (std::size_t i = 0; i < points; ++i) {
    if (repeat == 0) {
      if (at >= end) return cut;
      flag = b[at++];
      if (flag & 8) {
        if (at >= end) return cut;
        repeat = b[at++];
      }
    } else {
      --repeat;
    }
    flags[i] = flag;
  }
  std::uint64_t steps = 0;
  for (unsigned char f : flags) steps += ((f & 2) ? 1 : (f & 16) ? 0 : 2) + ((f & 4) ? 1 : (f & 32) ? 0 : 2);
  if (at + steps > end) return cut;
  // The points themselves: x steps for every point, then y steps, each kept in 16 bits.
  for (const auto& [shortBit, sameBit] : {std::pair{2, 16}, std::pair{4, 32}}) {
    std::int32_t value = 0;
    for (unsigned char f : flags) {
      if (f & shortBit) {
        value += (f & sameBit) ? b[at] : -b[at];
        at += 1;
      } else if (!(f & sameBit)) {
        value += static_cast<std::int16_t>(U16(bytes, at));
        at += 2;
      }
      outline.reach = std::max(outline.reach, std::abs(static_cast<double>(static_cast<std::int16_t>(value))));
    }
  }
  // Where contours start, as stb_truetype finds them: a contour that starts off the curve looks at
  // the point after its first, which the last point does not have.
  std::size_t next = 0, contour = 0;
  for (std::size_t i = 0; i < points; ++i) {
    if (i != next) continue;
    if (!(flags[i] & 1)) {
      if (i + 1 == points)
        return Damaged("glyph " + std::to_string(g) + " ends with a contour of one point off the curve");
      if (flags[i + 1] & 1) ++i;
    }
    next = U16(bytes, ends + 2 * contour) + std::size_t{1};
    ++contour;
  }
  outline.vertices = points + 2 * count;
  return "";
}

std::string ReadCompositeGlyph(std::string_view bytes, std::size_t g, std::size_t start, std::size_t end,
                               Outline& outline) {
  const std::string cut = Damaged("composite glyph " + std::to_string(g) + " runs past its end");
  std::size_t at = start + 10;
  for (bool more = true; more;) {
    if (at + 4 > end) return cut;
    const std::uint32_t flags = U16(bytes, at);
    Part part;
    part.glyph = U16(bytes, at + 2);
    at += 4;
    if (!(flags & 2))
      return Damaged("composite glyph " + std::to_string(g) + " places a part by matching points, which is not read");
    if (at + ((flags & 1) ? 4 : 2) + ((flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0) > end) return cut;
    const auto word = [&] {
      const auto value = static_cast<std::int16_t>(U16(bytes, at));
      at += 2;
      return static_cast<double>(value);
    };
    const auto byte = [&] { return static_cast<double>(static_cast<signed char>(bytes[at++])); };
    if (flags & 1) {
      part.e = word();
      part.f = word();
    } else {
      part.e = byte();
      part.f = byte();
    }
    constexpr double kUnit = 16384.0;  // scales are 2.14 fixed point
    if (flags & 8) {
      part.a = part.d = word() / kUnit;
    } else if (flags & 0x40) {
      part.a = word() / kUnit;
      part.d = word() / kUnit;
    } else if (flags & 0x80) {
      part.a = word() / kUnit;
      part.b = word() / kUnit;
      part.c = word() / kUnit;
      part.d = word() / kUnit;
    }
    outline.parts.push_back(part);
    more = flags & 0x20;
  }
  return "";
}

// A composite's total, summing its parts (which may be composites too); depth is how far below the
// glyph the check started from this one lies.
std::string SumComposite(std::vector<Outline>& outlines, std::size_t g, int depth) {
  if (outlines[g].state == 2) return "";
  if (outlines[g].state == 1) return Damaged("composite glyph " + std::to_string(g) + " contains itself");
  const std::string tooDeep =
      Damaged("composite glyphs nest more than " + std::to_string(kMaxCompositeDepth) + " deep");
  if (depth > kMaxCompositeDepth) return tooDeep;
  outlines[g].state = 1;
  std::uint64_t total = 0;
  int height = 0;
  double reach = 0;
  for (const Part& part : outlines[g].parts) {
    if (part.glyph >= outlines.size()) continue;  // stb_truetype draws nothing for it
    if (std::string problem = SumComposite(outlines, part.glyph, depth + 1); !problem.empty()) return problem;
    const Outline& drawn = outlines[part.glyph];
    total += drawn.vertices;
    height = std::max(height, drawn.height);
    if (total > kMaxGlyphVertices)
      return Damaged("composite glyph " + std::to_string(g) + " adds up to too many points");
    // The furthest a moved and scaled point can land, on either axis.
    const double m = std::hypot(part.a, part.b), n = std::hypot(part.c, part.d), r = drawn.reach;
    reach = std::max({reach, m * ((std::abs(part.a) + std::abs(part.c)) * r + std::abs(part.e)),
                      n * ((std::abs(part.b) + std::abs(part.d)) * r + std::abs(part.f))});
    if (reach > 32767.0)
      return Damaged("composite glyph " + std::to_string(g) + " moves or scales a part past the 16-bit coordinates");
  }
  if (height + 1 > kMaxCompositeDepth) return tooDeep;
  outlines[g].reach = reach;
  outlines[g].vertices = total;
  outlines[g].height = height + 1;
  outlines[g].state = 2;
  return "";
}

std::string CheckOutlines(std::string_view bytes, const Table& loca, const Table& glyf, std::uint32_t format,
                          std::size_t glyphs) {
  const std::size_t entry = format == 0 ? 2 : 4;
  auto place = [&](std::size_t g) -> std::uint64_t {
    const std::size_t at = loca.offset + g * entry;
    return format == 0 ? std::uint64_t{U16(bytes, at)} * 2 : U32(bytes, at);
  };
  std::vector<Outline> outlines(glyphs);
  for (std::size_t g = 0; g < glyphs; ++g) {
    const std::uint64_t from = place(g), to = place(g + 1);
    if (from == to) {
      outlines[g].state = 2;  // no outline
      continue;
    }
    const std::size_t start = glyf.offset + static_cast<std::size_t>(from),
                      end = glyf.offset + static_cast<std::size_t>(to);
    const int contours = static_cast<std::int16_t>(U16(bytes, start));
    std::string problem;
    if (contours > 0) {
      problem = ReadSimpleGlyph(bytes, g, start, end, contours, outlines[g]);
      outlines[g].state = 2;
    } else if (contours < 0) {
      problem = ReadCompositeGlyph(bytes, g, start, end, outlines[g]);
    } else {
      outlines[g].state = 2;
    }
    if (!problem.empty()) return problem;
  }
  for (std::size_t g = 0; g < glyphs; ++g)
    if (std::string problem = SumComposite(outlines, g, 0); !problem.empty()) return problem;
  return "";
}

// The GPOS pair kerning stb_truetype looks up (lookups of type 2, pair formats 1 and 2), with the
// coverage and class tables they point to. Everything it can read must lie inside the table.
class GposCheck {
 public:
  GposCheck(std::string_view bytes, const Table& gpos)
      : m_bytes(bytes), m_start(gpos.offset), m_end(gpos.offset + gpos.length) {}

  std::string Check() {
    if (!Has(m_start, 4)) return Outside();
    if (U16(m_bytes, m_start) != 1 || U16(m_bytes, m_start + 2) != 0) return "";  // a version stb_truetype skips
    if (!Has(m_start, 10)) return Outside();
    const std::size_t list = m_start + U16(m_bytes, m_start + 8);
    if (!Has(list, 2)) return Outside();
    const std::size_t lookups = U16(m_bytes, list);
    if (!Has(list, 2 + 2 * lookups)) return Outside();
    for (std::size_t i = 0; i < lookups; ++i) {
      const std::size_t lookup = list + U16(m_bytes, list + 2 + 2 * i);
      if (!Has(lookup, 6)) return Outside();
      if (U16(m_bytes, lookup) != 2) continue;  // only pair adjustments are read
      const std::size_t subtables = U16(m_bytes, lookup + 4);
      if (!Has(lookup, 6 + 2 * subtables)) return Outside();
      for (std::size_t k = 0; k < subtables; ++k)
        if (std::string problem = CheckPairs(lookup + U16(m_bytes, lookup + 6 + 2 * k)); !problem.empty())
          return problem;
    }
    return "";
  }

 private:
  bool Has(std::size_t at, std::uint64_t length) const { return at >= m_start && at <= m_end && length <= m_end - at; }
  static std::string Outside() { return Damaged("the GPOS kerning lies outside its table"); }

  // The largest coverage index the table can give (-1 for none), or false when it does not fit.
  bool Coverage(std::size_t at, std::int64_t& largest) const {
    largest = -1;
    if (!Has(at, 2)) return false;
    const std::uint32_t format = U16(m_bytes, at);
    if (format != 1 && format != 2) return true;  // never matches
    if (!Has(at, 4)) return false;
    const std::size_t count = U16(m_bytes, at + 2);
    if (format == 1) {
      largest = static_cast<std::int64_t>(count) - 1;
      return Has(at, 4 + 2 * count);
    }
    if (!Has(at, 4 + 6 * count)) return false;
    for (std::size_t r = 0; r < count; ++r) {
      const std::size_t range = at + 4 + 6 * r;
      const std::int64_t first = U16(m_bytes, range), last = U16(m_bytes, range + 2), index = U16(m_bytes, range + 4);
      if (last >= first) largest = std::max(largest, index + last - first);
    }
    return true;
  }

  bool ClassTable(std::size_t at) const {
    if (!Has(at, 2)) return false;
    switch (U16(m_bytes, at)) {
      case 1: return Has(at, 6) && Has(at, 6 + 2 * std::uint64_t{U16(m_bytes, at + 4)});
      case 2: return Has(at, 4) && Has(at, 4 + 6 * std::uint64_t{U16(m_bytes, at + 2)});
      default: return true;  // never matches
    }
  }

  std::string CheckPairs(std::size_t table) const {
    if (!Has(table, 4)) return Outside();
    std::int64_t largest = -1;
    if (!Coverage(table + U16(m_bytes, table + 2), largest)) return Outside();
    if (largest < 0) return "";  // covers nothing, so nothing past it is read
    const std::uint32_t format = U16(m_bytes, table);
    if (format != 1 && format != 2) return "";
    if (!Has(table, 8)) return Outside();
    if (U16(m_bytes, table + 4) != 4 || U16(m_bytes, table + 6) != 0) return "";  // value formats it skips
    if (format == 1) {
      if (!Has(table, 10)) return Outside();
      const std::size_t sets = U16(m_bytes, table + 8);
      // stb_truetype reads a covered glyph's pair set before it compares the index with the count.
      if (static_cast<std::uint64_t>(largest) >= sets || !Has(table, 10 + 2 * sets)) return Outside();
      for (std::size_t s = 0; s < sets; ++s) {
        const std::size_t set = table + U16(m_bytes, table + 10 + 2 * s);
        if (!Has(set, 2) || !Has(set, 2 + 4 * std::uint64_t{U16(m_bytes, set)})) return Outside();
      }
      return "";
    }
    if (!Has(table, 16)) return Outside();
    if (!ClassTable(table + U16(m_bytes, table + 8)) || !ClassTable(table + U16(m_bytes, table + 10))) return Outside();
    const std::uint64_t classes1 = U16(m_bytes, table + 12), classes2 = U16(m_bytes, table + 14);
    return Has(table, 16 + 2 * classes1 * classes2) ? "" : Outside();
  }

  std::string_view m_bytes;
  std::size_t m_start, m_end;
};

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
  if (std::string problem = CheckOutlines(bytes, loca, glyf, U16(bytes, head.offset + 50), glyphs); !problem.empty())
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
  if (const Table gpos = Find(bytes, "GPOS"); gpos.found)
    if (std::string problem = GposCheck(bytes, gpos).Check(); !problem.empty()) return problem;
  return "";
}

}  // namespace qw
