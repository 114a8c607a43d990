#include "gui/Font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/Files.h"
#include "scene/JsonAsset.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace qw {

namespace {

constexpr int kPadding = 2;  // clear pixels around each glyph, so linear filtering never reads a neighbour
constexpr int kMaxSide = 4096;

// What every atlas bakes: printable ASCII, Latin-1 and the marks game texts tend to use.
std::vector<char32_t> BakedCodePoints() {
  std::vector<char32_t> points;
  for (char32_t c = 0x20; c <= 0x7E; ++c) points.push_back(c);
  for (char32_t c = 0xA0; c <= 0xFF; ++c) points.push_back(c);
  for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122})
    points.push_back(c);
  return points;
}

std::uint32_t ReadU32(const std::string& bytes, std::size_t at) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// stb_truetype trusts the file; check the table directory lies inside it before handing it over.
bool TablesInside(const std::string& bytes) {
  if (bytes.size() < 12 || bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const std::uint32_t tables = ReadU32(bytes, 4) >> 16;
  if (tables == 0 || 12 + static_cast<std::size_t>(tables) * 16 > bytes.size()) return false;
  for (std::uint32_t t = 0; t < tables; ++t) {
    const std::size_t record = 12 + static_cast<std::size_t>(t) * 16;
    const std::uint64_t offset = ReadU32(bytes, record + 8), length = ReadU32(bytes, record + 12);
    if (offset + length > bytes.size()) return false;
  }
  return true;
}

}  // namespace

struct Font::Face {
  stbtt_fontinfo info{};
};

FontAtlas::FontAtlas(int pixelsPerEm, std::vector<Glyph> glyphs, std::unique_ptr<Texture> texture)
    : m_pixelsPerEm(pixelsPerEm), m_glyphs(std::move(glyphs)), m_texture(std::move(texture)) {
  m_fallback = Lookup(U'?');
  if (!m_fallback) m_fallback = &m_glyphs.front();  // the bake always puts the font's own "missing" box first
}

const Glyph* FontAtlas::Lookup(char32_t codePoint) const {
  auto it = std::lower_bound(m_glyphs.begin(), m_glyphs.end(), codePoint,
                             [](const Glyph& g, char32_t c) { return g.codePoint < c; });
  return it != m_glyphs.end() && it->codePoint == codePoint ? &*it : nullptr;
}

const Glyph& FontAtlas::Find(char32_t codePoint) const {
  const Glyph* glyph = Lookup(codePoint);
  return glyph ? *glyph : *m_fallback;
}

Font::Font(std::string bytes, std::string name)
    : m_name(std::move(name)), m_bytes(std::move(bytes)), m_face(std::make_unique<Face>()) {}

Font::~Font() = default;

std::unique_ptr<Font> Font::FromBytes(std::string bytes, std::string name, std::string& error) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (!TablesInside(bytes) || stbtt_GetFontOffsetForIndex(data, 0) != 0) {
    error = "not a TrueType font";
    return nullptr;
  }
  std::unique_ptr<Font> font(new Font(std::move(bytes), std::move(name)));
  stbtt_fontinfo& info = font->m_face->info;
  if (!stbtt_InitFont(&info, reinterpret_cast<const unsigned char*>(font->m_bytes.data()), 0)) {
    error = "not a TrueType font (tables missing)";
    return nullptr;
  }
  if (stbtt_FindGlyphIndex(&info, 'A') == 0) {
    error = "the font has no Latin letters";
    return nullptr;
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float perUnit = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
  font->m_ascent = static_cast<float>(ascent) * perUnit;
  font->m_descent = static_cast<float>(descent) * perUnit;
  font->m_lineHeight = static_cast<float>(ascent - descent + gap) * perUnit;
  return font;
}

float Font::Kerning(const Glyph& left, const Glyph& right) const {
  const int units = stbtt_GetGlyphKernAdvance(&m_face->info, left.index, right.index);
  return units == 0 ? 0.0f : static_cast<float>(units) * stbtt_ScaleForMappingEmToPixels(&m_face->info, 1.0f);
}

int Font::BucketFor(float pixelsPerEm) {
  for (int bucket : kBuckets)
    if (static_cast<float>(bucket) >= pixelsPerEm) return bucket;
  return kBuckets[std::size(kBuckets) - 1];
}

const FontAtlas& Font::Atlas(float pixelsPerEm) {
  const int bucket = BucketFor(pixelsPerEm);
  const auto slot =
      static_cast<std::size_t>(std::find(std::begin(kBuckets), std::end(kBuckets), bucket) - std::begin(kBuckets));
  if (!m_atlases[slot]) m_atlases[slot] = Bake(bucket);
  return *m_atlases[slot];
}

std::unique_ptr<FontAtlas> Font::Bake(int pixelsPerEm) const {
  const stbtt_fontinfo& info = m_face->info;
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelsPerEm));
  const float perUnit = scale / static_cast<float>(pixelsPerEm);

  // Which glyphs, and their pixel boxes (y down, as stb gives them).
  struct Box {
    Glyph glyph;
    int x0, y0, x1, y1;
    int atX = 0, atY = 0;
  };
  std::vector<Box> boxes;
  auto add = [&](char32_t codePoint, int index) {
    Box box{};
    box.glyph.codePoint = codePoint;
    box.glyph.index = index;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    box.glyph.advance = static_cast<float>(advance) * perUnit;
    stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &box.x0, &box.y0, &box.x1, &box.y1);
    if (stbtt_IsGlyphEmpty(&info, index) || box.x1 <= box.x0 || box.y1 <= box.y0) box.x1 = box.x0, box.y1 = box.y0;
    boxes.push_back(box);
  };
  add(0, 0);  // the font's own "missing" box, in case it has no '?'
  for (char32_t c : BakedCodePoints())
    if (int index = stbtt_FindGlyphIndex(&info, static_cast<int>(c))) add(c, index);

  // Shelves, left to right and top to bottom, in a width that keeps the atlas about square.
  long long area = 0;
  for (const Box& b : boxes) area += static_cast<long long>(b.x1 - b.x0 + 2 * kPadding) * (b.y1 - b.y0 + 2 * kPadding);
  int width = 64;
  while (width < kMaxSide && static_cast<long long>(width) * width < area * 5 / 4) width *= 2;
  int x = 0, y = 0, shelf = 0;
  for (Box& b : boxes) {
    if (b.x1 == b.x0) continue;
    const int w = b.x1 - b.x0 + 2 * kPadding, h = b.y1 - b.y0 + 2 * kPadding;
    if (x + w > width) x = 0, y += shelf, shelf = 0;
    b.atX = x + kPadding, b.atY = y + kPadding;
    x += w;
    shelf = std::max(shelf, h);
  }
  const int height = std::clamp(y + shelf, 1, kMaxSide);

  std::vector<unsigned char> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  std::vector<Glyph> glyphs;
  glyphs.reserve(boxes.size());
  for (Box& b : boxes) {
    Glyph g = b.glyph;
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (w > 0 && b.atY + h <= height) {
      stbtt_MakeGlyphBitmap(&info,
                            &coverage[static_cast<std::size_t>(b.atY) * static_cast<std::size_t>(width) +
                                      static_cast<std::size_t>(b.atX)],
                            w, h, width, scale, scale, g.index);
      // Flip to y up around the baseline; the quad keeps one pixel of the padding on every side
      // so the glyph's soft edge is not cut.
      const float em = static_cast<float>(pixelsPerEm);
      g.min = Vec2(static_cast<float>(b.x0 - 1), static_cast<float>(-b.y1 - 1)) / em;
      g.max = Vec2(static_cast<float>(b.x1 + 1), static_cast<float>(-b.y0 + 1)) / em;
      const float fw = static_cast<float>(width), fh = static_cast<float>(height);
      g.uvMin = Vec2(static_cast<float>(b.atX - 1) / fw, 1.0f - static_cast<float>(b.atY + h + 1) / fh);
      g.uvMax = Vec2(static_cast<float>(b.atX + w + 1) / fw, 1.0f - static_cast<float>(b.atY - 1) / fh);
    }
    glyphs.push_back(g);
  }
  // Code point order for the look-up; the "missing" box (code point 0) stays first.
  std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.codePoint < b.codePoint; });

  auto texture = std::make_unique<Texture>(width, height, m_name + "@" + std::to_string(pixelsPerEm));
  std::vector<RGBA32> pixels(coverage.size());
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      const unsigned char a =
          coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(col)];
      pixels[static_cast<std::size_t>(height - 1 - row) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(col)] = RGBA32{255, 255, 255, a};
    }
  texture->SetPixels(pixels);
  texture->SetWrap(Texture::Wrap::Clamp);
  texture->SetMipmaps(false);  // each bucket is drawn near its own size
  return std::make_unique<FontAtlas>(pixelsPerEm, std::move(glyphs), std::move(texture));
}

std::unique_ptr<Font> AssetLoader<Font>::Load(Resources& resources, std::string_view path) {
  std::filesystem::path file = resources.FileFor(path, ".ttf");
  std::string display = resources.DisplayName(path, ".ttf");
  std::optional<std::string> bytes = Files::ReadText(file);
  if (!bytes)
    throw AssetError(AssetError::Kind::Missing,
                     "missing asset \"" + std::string(path) + "\" (no file " + display + ")");
  std::string error;
  std::unique_ptr<Font> font = Font::FromBytes(std::move(*bytes), AssetName(path), error);
  if (!font) throw AssetError(AssetError::Kind::Invalid, display + ": " + error);
  return font;
}

}  // namespace qw
