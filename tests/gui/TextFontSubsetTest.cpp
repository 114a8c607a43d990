// The fonts the build cuts down to the UI's characters (tools/fonts) against the whole fonts they
// come from: every character the labels bake is there, with the same metrics, kerning and pixels,
// so a label looks as it did before the cut. The cut fonts are also a small part of the whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Files.h"
#include "gui/Font.h"

using namespace qw;

namespace {

std::unique_ptr<Font> Read(const std::filesystem::path& file) {
  std::optional<std::string> bytes = Files::ReadText(file);
  if (!bytes) {
    ADD_FAILURE() << "cannot read " << file;
    return nullptr;
  }
  std::string error;
  std::unique_ptr<Font> font = Font::FromBytes(std::move(*bytes), file.stem().string(), error);
  EXPECT_NE(nullptr, font) << file << ": " << error;
  return font;
}

// Code points to look at: well past the baked list, so a character that went missing shows.
std::vector<char32_t> Candidates() {
  std::vector<char32_t> points;
  for (char32_t c = 0x20; c < 0x2200; ++c) points.push_back(c);
  return points;
}

}  // namespace

TEST(FontSubset, EveryBakedGlyphMeasuresKernsAndDrawsAsInTheWholeFont) {
  for (const char* name : {"DejaVuSans-Bold", "DejaVuSans"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path cutFile =
        std::filesystem::path(QW_GENERATED_ASSETS_DIR) / "fonts" / (std::string(name) + ".ttf");
    const std::filesystem::path wholeFile = std::filesystem::path(QW_FONT_SOURCE_DIR) / (std::string(name) + ".ttf");
    auto cut = Read(cutFile), whole = Read(wholeFile);
    ASSERT_TRUE(cut && whole);
    EXPECT_LT(std::filesystem::file_size(cutFile) * 10, std::filesystem::file_size(wholeFile)) << "cut down";
    EXPECT_FLOAT_EQ(whole->Ascent(), cut->Ascent());
    EXPECT_FLOAT_EQ(whole->Descent(), cut->Descent());
    EXPECT_FLOAT_EQ(whole->LineHeight(), cut->LineHeight());

    for (float pixelsPerEm : {16.0f, 48.0f}) {
      const FontAtlas& a = whole->Atlas(pixelsPerEm);
      const FontAtlas& b = cut->Atlas(pixelsPerEm);
      std::vector<char32_t> baked;
      for (char32_t c : Candidates()) {
        ASSERT_EQ(a.Has(c), b.Has(c)) << "U+" << std::hex << static_cast<unsigned>(c);
        if (!a.Has(c)) continue;
        baked.push_back(c);
        const Glyph &ga = a.Find(c), &gb = b.Find(c);
        EXPECT_FLOAT_EQ(ga.advance, gb.advance) << "U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(ga.min, gb.min) << "U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(ga.max, gb.max) << "U+" << std::hex << static_cast<unsigned>(c);
      }
      EXPECT_GT(baked.size(), 190u) << "ASCII, Latin-1 and the marks";
      int kerned = 0, differ = 0;
      for (char32_t left : baked)
        for (char32_t right : baked) {
          const float k = whole->Kerning(a.Find(left), a.Find(right));
          kerned += k != 0.0f;
          differ += k != cut->Kerning(b.Find(left), b.Find(right));
        }
      EXPECT_GT(kerned, 500) << "DejaVu kerns hundreds of pairs (\"AV\", \"To\", ...)";
      EXPECT_EQ(0, differ) << "kerning pairs that changed";
      // Same glyphs with the same boxes pack the same way: the atlases are the same pixels.
      ASSERT_EQ(a.GetTexture().Width(), b.GetTexture().Width());
      ASSERT_EQ(a.GetTexture().Height(), b.GetTexture().Height());
      EXPECT_TRUE(
          std::equal(a.GetTexture().Pixels().begin(), a.GetTexture().Pixels().end(), b.GetTexture().Pixels().begin()))
          << "the baked pixels differ";
    }
  }
}
