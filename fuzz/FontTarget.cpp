/*
 * Feeds arbitrary bytes to the font loader and reports whether it refused or accepted them. A
 * refusal must come with a message; an accepted font must yield an atlas of at most 2048 by 2048
 * whose checked glyphs lie within it.
 */
#include <string>

#include "fuzz/FuzzTargets.h"
#include "gui/Font.h"

namespace qw::fuzz {

Outcome TrueTypeFont(std::string_view bytes) {
  std::string error;
  std::unique_ptr<Font> font = Font::FromBytes(std::string(bytes), "Input", error);
  if (!font) {
    Expect(!error.empty(), "a refused font says why");
    return Outcome::Refused;
  }
  // The smallest bucket: every glyph's outline is read and drawn, at the least cost.
  const FontAtlas& atlas = font->Atlas(static_cast<float>(Font::kBuckets[0]));
  const Texture& texture = atlas.GetTexture();
  Expect(texture.Width() <= 2048 && texture.Height() <= 2048, "a font atlas fits the largest texture");
  const char32_t text[] = {U'A', U'V', U'a', U'?', U'\u00E9', U'\u20AC', U'\u4E2D'};
  // Seven characters make six neighbouring pairs, so i + 1 stays in range.
  for (std::size_t i = 0; i + 1 < std::size(text); ++i) {
    const Glyph& left = atlas.Find(text[i]);
    const Glyph& right = atlas.Find(text[i + 1]);
    Expect(left.uvMin.x >= 0.0f && left.uvMax.x <= 1.0f && left.uvMin.y >= 0.0f && left.uvMax.y <= 1.0f,
           "a glyph's place lies inside its atlas");
    (void)font->Kerning(left, right);
  }
  return Outcome::Accepted;
}

}  // namespace qw::fuzz
