#include "gui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Files.h"
#include "gui/TrueTypeCheck.h"
#include "scene/JsonAsset.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace qw {

namespace {

// A font file larger than this (fifty times the UI font) is refused before it is read.
constexpr std::uintmax_t kMaxFontBytes = 32u << 20;

constexpr int kPadding = 2;     // clear pixels around each glyph, so linear filtering never reads a neighbour
constexpr int kMaxSide = 2048;  // the largest texture OpenGL ES 3.0 and WebGL 2 promise

// What every atlas bakes: the UI's characters (tools/fonts/Glyphs.txt, the list the fonts are cut
// down to). A code point the font lacks is left out, and draws as '?'.
struct CodePointRange {
  char32_t first, last;
};
constexpr CodePointRange kBakedRanges[] = {
#include "BakedGlyphs.inc"
};

std::vector<char32_t> BakedCodePoints() {
  std::vector<char32_t> points;
  for (const CodePointRange& range : kBakedRanges)
    for (char32_t c = range.first; c <= range.last; ++c) points.push_back(c);
  // The look-up is a binary search by code point: sorted, each once, whatever order the list has.
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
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
  if (std::string problem = CheckTrueType(bytes); !problem.empty()) {
    error = std::move(problem);
    return nullptr;
  }
  if (stbtt_GetFontOffsetForIndex(data, 0) != 0) {
    error = "not a TrueType font";
    return nullptr;
  }
  std::unique_ptr<Font> font(new Font(std::move(bytes), std::move(name)));
  stbtt_fontinfo& info = font->m_face->info;
  if (!stbtt_InitFont(&info, reinterpret_cast<const unsigned char*>(font->m_bytes.data()), 0)) {
    error = "not a TrueType font (tables missing)";
    return nullptr;
  }
  if (const int a = stbtt_FindGlyphIndex(&info, 'A'); a <= 0 || a >= info.numGlyphs) {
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
    bool placed = false;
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
    // A glyph number past the font's glyphs (a damaged map) would be read past its metrics.
    if (int index = stbtt_FindGlyphIndex(&info, static_cast<int>(c)); index > 0 && index < info.numGlyphs)
      add(c, index);

  // Shelves, left to right and top to bottom, tallest glyphs first so a shelf wastes little, in a
  // width that keeps the atlas about square and takes the widest glyph. A glyph that still finds no
  // room (only a damaged font has one wider or taller than the largest atlas) is left out.
  const auto blank = [](const Box& b) { return b.x1 == b.x0; };
  long long area = 0;
  int widest = 0;
  for (const Box& b : boxes) {
    const int w = b.x1 - b.x0 + 2 * kPadding, h = b.y1 - b.y0 + 2 * kPadding;
    if (blank(b) || w > kMaxSide || h > kMaxSide) continue;  // no atlas takes it
    area += static_cast<long long>(w) * h;
    widest = std::max(widest, w);
  }
  int width = 64;
  while (width < kMaxSide && (static_cast<long long>(width) * width < area * 5 / 4 || width < widest)) width *= 2;
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
    const int ha = a.y1 - a.y0, hb = b.y1 - b.y0;
    return ha != hb ? ha > hb : a.glyph.codePoint < b.glyph.codePoint;
  });
  int x = 0, y = 0, shelf = 0;
  for (Box& b : boxes) {
    if (blank(b)) continue;
    const int w = b.x1 - b.x0 + 2 * kPadding, h = b.y1 - b.y0 + 2 * kPadding;
    if (w > width) continue;
    if (x + w > width) x = 0, y += shelf, shelf = 0;
    if (y + h > kMaxSide) continue;
    b.atX = x + kPadding, b.atY = y + kPadding;
    b.placed = true;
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
    // A glyph that found no room is left out, so it draws as '?'; the "missing" box stays (blank): it is
    // the fallback.
    if (!blank(b) && !b.placed && g.codePoint != 0) continue;
    if (b.placed) {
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
  texture->ReleasePixels();  // its blank image is replaced below: never two copies at once
  std::vector<RGBA32> pixels(coverage.size());
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      const unsigned char a =
          coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(col)];
      pixels[static_cast<std::size_t>(height - 1 - row) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(col)] = RGBA32{255, 255, 255, a};
    }
  texture->SetPixels(std::move(pixels));
  texture->SetWrap(Texture::Wrap::Clamp);
  texture->SetMipmaps(false);  // each bucket is drawn near its own size
  if (!m_keepsAtlasPixels) {
    texture->ReleasePixels();
  } else {
    // Drawn from the renderer's copy once uploaded; baked again only if the pixels are asked for.
    texture->SetPixelSource([this, pixelsPerEm]() -> std::vector<RGBA32> {
      const std::unique_ptr<FontAtlas> again = Bake(pixelsPerEm);
      const std::span<const RGBA32> image = again->GetTexture().Pixels();
      return {image.begin(), image.end()};
    });
  }
  return std::make_unique<FontAtlas>(pixelsPerEm, std::move(glyphs), std::move(texture));
}

std::unique_ptr<Font> AssetLoader<Font>::Load(Resources& resources, std::string_view path) {
  const std::string display = resources.DisplayName(path, ".ttf");
  std::string bytes = resources.ReadAssetBytes(path, ".ttf", kMaxFontBytes, "a font");
  std::string error;
  std::unique_ptr<Font> font = Font::FromBytes(std::move(bytes), AssetName(path), error);
  if (!font) throw AssetError(AssetError::Kind::Invalid, display + ": " + error);
  font->SetKeepsAtlasPixels(resources.KeepsPixels());
  return font;
}

}  // namespace qw
