#pragma once
// A TrueType font for labels. "fonts/DejaVuSans-Bold" reads assets/fonts/DejaVuSans-Bold.ttf (or
// the copy the build puts in generated/fonts). Glyphs are baked into an atlas per size bucket on
// first use (the UI's characters, tools/fonts/Glyphs.txt: printable ASCII, Latin-1 and a few
// typographic marks); a glyph the atlas lacks draws as '?'. The bytes are checked first (TrueTypeCheck.h): a damaged
// file is refused, not read past. Metrics are in em (multiply by the font size), y up from the baseline.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "render/Texture.h"
#include "scene/Resources.h"

namespace qw {

struct Glyph {
  char32_t codePoint = 0;
  int index = 0;   // the font's glyph number (for kerning)
  Vec2 min{0.0f};  // the quad around the glyph's pixels, in em from the pen at the baseline
  Vec2 max{0.0f};  // (equal to min for blank glyphs such as the space)
  Vec2 uvMin{0.0f};
  Vec2 uvMax{0.0f};
  float advance = 0.0f;  // em
  bool Blank() const { return max.x <= min.x || max.y <= min.y; }
};

// One size bucket's glyphs and their texture (white, coverage in alpha).
class FontAtlas {
 public:
  FontAtlas(int pixelsPerEm, std::vector<Glyph> glyphs, std::unique_ptr<Texture> texture);

  int PixelsPerEm() const { return m_pixelsPerEm; }
  const Texture& GetTexture() const { return *m_texture; }
  // The glyph for a code point, or the '?' glyph when the atlas has none.
  const Glyph& Find(char32_t codePoint) const;
  bool Has(char32_t codePoint) const { return Lookup(codePoint) != nullptr; }

 private:
  const Glyph* Lookup(char32_t codePoint) const;

  int m_pixelsPerEm;
  std::vector<Glyph> m_glyphs;  // by code point
  std::unique_ptr<Texture> m_texture;
  const Glyph* m_fallback = nullptr;
};

class Font {
 public:
  // The atlas sizes: a request is served by the smallest bucket at or above it (the largest above that).
  // Every bucket's atlas fits in 2048 x 2048, the largest texture OpenGL ES 3.0 and WebGL 2 promise.
  static constexpr int kBuckets[] = {12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128, 160, 192};

  // A font from a .ttf file's bytes; nullptr with error set when they are not a usable font.
  static std::unique_ptr<Font> FromBytes(std::string bytes, std::string name, std::string& error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Name() const { return m_name; }
  float Ascent() const { return m_ascent; }    // em above the baseline
  float Descent() const { return m_descent; }  // em, negative below it
  // Baseline to baseline, em.
  float LineHeight() const { return m_lineHeight; }
  // The pen's adjustment between two neighbouring glyphs, em (negative draws them closer).
  float Kerning(const Glyph& left, const Glyph& right) const;

  // The atlas for drawing at about pixelsPerEm screen pixels per em, baked on first request.
  const FontAtlas& Atlas(float pixelsPerEm);
  static int BucketFor(float pixelsPerEm);
  // False for a font nothing will draw (a headless run): atlases keep their glyphs and sizes and
  // drop their pixels once baked. Set from the asset store's KeepsPixels when loaded.
  void SetKeepsAtlasPixels(bool keeps) { m_keepsAtlasPixels = keeps; }

 private:
  struct Face;
  Font(std::string bytes, std::string name);
  std::unique_ptr<FontAtlas> Bake(int pixelsPerEm) const;

  std::string m_name;
  std::string m_bytes;  // the face reads from these
  std::unique_ptr<Face> m_face;
  float m_ascent = 0.0f, m_descent = 0.0f, m_lineHeight = 0.0f;
  std::unique_ptr<FontAtlas> m_atlases[std::size(kBuckets)];
  bool m_keepsAtlasPixels = true;
};

// "fonts/X" reads X.ttf from the assets (or a fallback root).
template <>
struct AssetLoader<Font> {
  static std::unique_ptr<Font> Load(Resources& resources, std::string_view path);
};

}  // namespace qw
