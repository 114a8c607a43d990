// Labels laid out with the real font (generated/fonts/DejaVuSans-Bold.ttf) and sprite sets
// (generated/sprites): positions are checked against the font's own metrics.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/Files.h"
#include "core/Log.h"
#include "gui/Canvas.h"
#include "gui/Font.h"
#include "gui/GuiComponents.h"
#include "gui/Text.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "support/AllocationCounter.h"
#include "support/TempAssets.h"

using namespace qw;

namespace {

constexpr float kSize = 100.0f;  // font size: one em is 100 canvas units

struct Ink {
  Vec2 min{1e9f}, max{-1e9f};
};

Ink InkOf(const Text& text) {
  Ink ink;
  for (const Text::Quad& q : text.Quads()) ink.min = glm::min(ink.min, q.min), ink.max = glm::max(ink.max, q.max);
  return ink;
}

// The drawn characters, in order ('#' for a sprite, '|' between lines).
std::string Letters(const Text& text) {
  std::string out;
  int line = 0;
  for (const Text::Quad& q : text.Quads()) {
    for (; line < q.line; ++line) out += '|';
    out += q.kind == Text::Quad::Kind::Sprite ? '#' : static_cast<char>(q.codePoint);
  }
  return out;
}

// A font file's bytes, to damage a copy in place: tables by tag, big-endian numbers.
struct FontBytes {
  std::string bytes;

  std::uint32_t Get16(std::size_t at) const {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 8 |
           static_cast<unsigned char>(bytes[at + 1]);
  }
  std::uint32_t Get32(std::size_t at) const { return Get16(at) << 16 | Get16(at + 2); }
  void Set16(std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value);
  }
  void Set32(std::size_t at, std::uint32_t value) {
    Set16(at, value >> 16);
    Set16(at + 2, value & 0xFFFF);
  }
  // A table's record in the directory: tag, checksum, offset, length (0 when there is none).
  std::size_t Record(std::string_view tag) const {
    for (std::size_t t = 0; t < Get16(4); ++t)
      if (std::string_view(bytes).substr(12 + 16 * t, 4) == tag) return 12 + 16 * t;
    return 0;
  }
  std::size_t Table(std::string_view tag) const { return Get32(Record(tag) + 8); }
  std::uint32_t Length(std::string_view tag) const { return Get32(Record(tag) + 12); }
  std::size_t Glyphs() const { return Get16(Table("maxp") + 4); }
  // The long (32-bit) glyph offset table's entry.
  std::size_t LongLoca(std::size_t glyph) const { return Table("loca") + 4 * glyph; }
  // Where the character map records list subtable i: platform, encoding, offset.
  std::size_t MapRecord(std::size_t i) const { return Table("cmap") + 4 + 8 * i; }
  std::size_t MapSubtable(std::size_t i) const { return Table("cmap") + Get32(MapRecord(i) + 4); }
  // Where a glyph's outline starts in the file (long offsets), and the first glyph with an outline
  // of the kind: simple (contours > 0) or composite (contours < 0).
  std::size_t Outline(std::size_t glyph) const { return Table("glyf") + Get32(LongLoca(glyph)); }
  std::size_t FirstGlyph(bool composite) const {
    for (std::size_t g = 0; g < Glyphs(); ++g) {
      if (Get32(LongLoca(g)) == Get32(LongLoca(g + 1))) continue;
      const auto contours = static_cast<std::int16_t>(Get16(Outline(g)));
      if (composite ? contours < 0 : contours > 0) return g;
    }
    ADD_FAILURE() << "no " << (composite ? "composite" : "simple") << " glyph";
    return 0;
  }
  // The first pair kerning subtable in GPOS (lookup type 2).
  std::size_t PairKerning() const {
    const std::size_t list = Table("GPOS") + Get16(Table("GPOS") + 8);
    for (std::size_t i = 0; i < Get16(list); ++i) {
      const std::size_t lookup = list + Get16(list + 2 + 2 * i);
      if (Get16(lookup) == 2 && Get16(lookup + 4) > 0) return lookup + Get16(lookup + 6);
    }
    ADD_FAILURE() << "no pair kerning";
    return 0;
  }
  // Keeps the first `glyphs` glyphs, their offsets rewritten in the short format (halves, 16 bits).
  void ToShortLoca(std::size_t glyphs) {
    std::vector<std::uint32_t> offsets;
    for (std::size_t g = 0; g <= glyphs; ++g) offsets.push_back(Get32(LongLoca(g)));
    for (std::size_t g = 0; g <= glyphs; ++g) {
      ASSERT_TRUE(offsets[g] % 2 == 0 && offsets[g] / 2 <= 0xFFFF) << g;
      Set16(Table("loca") + 2 * g, offsets[g] / 2);
    }
    Set16(Table("maxp") + 4, static_cast<std::uint32_t>(glyphs));
    Set16(Table("head") + 50, 0);
  }
};

// The whole DejaVu Sans Bold the build cuts the UI's font from: every table kind the check reads, long
// glyph offsets and five character maps, to damage in place.
FontBytes WholeFont() {
  std::optional<std::string> bytes = Files::ReadText(QW_FONT_SOURCE_DIR "/DejaVuSans-Bold.ttf");
  EXPECT_TRUE(bytes);
  return {bytes.value_or("")};
}

struct TextLayout : ::testing::Test {
  ComponentRegistry registry;
  Resources resources{QW_ASSETS_DIR, registry};
  World world;
  Canvas* canvas = nullptr;

  void SetUp() override {
    resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
    world.SetResources(&resources);
    RenderScene::Of(world).SetScreenSize(1080, 1920);  // the reference: one canvas unit per pixel
    canvas = &world.CreateNode("Canvas").AddComponent<Canvas>();
  }

  // A label in a rect of the given size at the canvas's centre (its rect runs from -size/2 to size/2).
  Text& Label(const std::string& value, Vec2 size = {600, 300}, TextAlignment alignment = TextAlignment::UpperLeft) {
    Node& node = world.CreateNode("Label", &canvas->GetNode());
    node.AddComponent<RectTransform>().SizeDelta = size;
    Text& text = node.AddComponent<Text>();
    text.FontSize = kSize;
    text.Alignment = alignment;
    text.SetText(value);
    canvas->Layout();
    return text;
  }
  qw::Font& GetFont() { return resources.Load<qw::Font>("fonts/DejaVuSans-Bold"); }
};

}  // namespace

TEST(FontAtlases, AFontNothingDrawsKeepsItsGlyphsAndDropsTheAtlasPixels) {
  ComponentRegistry registry;
  Resources drawn(QW_ASSETS_DIR, registry), headless(QW_ASSETS_DIR, registry);
  drawn.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  headless.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  headless.SetKeepsPixels(false);
  const FontAtlas& kept = drawn.Load<qw::Font>("fonts/DejaVuSans-Bold").Atlas(48);
  const FontAtlas& dropped = headless.Load<qw::Font>("fonts/DejaVuSans-Bold").Atlas(48);
  EXPECT_TRUE(kept.GetTexture().HasPixels());
  EXPECT_FALSE(dropped.GetTexture().HasPixels());
  EXPECT_EQ(kept.GetTexture().Width(), dropped.GetTexture().Width());
  EXPECT_EQ(kept.GetTexture().Height(), dropped.GetTexture().Height());
  for (char c : std::string("Mg?%")) {
    EXPECT_EQ(kept.Find(c).advance, dropped.Find(c).advance) << c;
    EXPECT_EQ(kept.Find(c).uvMin, dropped.Find(c).uvMin) << c;
  }
}

TEST(FontAtlases, AnUploadedAtlasGivesItsPixelsUpAndBakesThemAgainWhenAsked) {
  ComponentRegistry registry;
  Resources resources(QW_ASSETS_DIR, registry);
  resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  const Texture& atlas = resources.Load<qw::Font>("fonts/DejaVuSans-Bold").Atlas(24).GetTexture();
  const std::vector<RGBA32> baked(atlas.Pixels().begin(), atlas.Pixels().end());
  const std::uint64_t version = atlas.Version();
  atlas.PixelsUploaded();
  EXPECT_FALSE(atlas.HoldsPixels());
  EXPECT_TRUE(atlas.HasPixels());
  ASSERT_EQ(baked.size(), atlas.Pixels().size());
  EXPECT_TRUE(std::equal(baked.begin(), baked.end(), atlas.Pixels().begin())) << "baked again pixel for pixel";
  EXPECT_EQ(version, atlas.Version()) << "nothing to upload again";
}

TEST_F(TextLayout, AlignmentPlacesTheLinesAgainstTheRectsSidesAndCentre) {
  const float em = kSize;
  const float ascent = GetFont().Ascent() * em, lineHeight = GetFont().LineHeight() * em;
  for (int a = 0; a < static_cast<int>(TextAlignment::Count); ++a) {
    const auto alignment = static_cast<TextAlignment>(a);
    Text& text = Label("Hi", {600, 300}, alignment);
    ASSERT_EQ("Hi", Letters(text));
    const Ink ink = InkOf(text);
    const std::string what = std::string(EnumTraits<TextAlignment>::Names[static_cast<std::size_t>(a)]);
    // Glyph quads carry a pixel of soft edge and the letters their side bearings: a tenth of an em.
    const int column = a % 3, row = a / 3;
    const float edge = column == 0 ? ink.min.x : column == 1 ? (ink.min.x + ink.max.x) * 0.5f : ink.max.x;
    EXPECT_NEAR(column == 0 ? -300.0f : column == 1 ? 0.0f : 300.0f, edge, 0.1f * em) << what;
    // The line is one line height from its top, the baseline (which 'H' sits on) one ascent below that.
    const float top = row == 0 ? 150.0f : row == 1 ? lineHeight * 0.5f : -150.0f + lineHeight;
    EXPECT_NEAR(top - ascent, ink.min.y, 0.03f * em) << what;
    EXPECT_EQ(1, text.LineCount());
    text.GetNode().SetActive(false);
  }
}

TEST_F(TextLayout, WrapBreaksAtSpacesAndInsideWordsTooLongForALine) {
  const float lineHeight = GetFont().LineHeight() * kSize;
  Text& text = Label("one two three", {600, 600});
  EXPECT_EQ("onetwothree", Letters(text)) << "no wrap: one line, wider than the rect";
  EXPECT_GT(InkOf(text).max.x, 300.0f);

  text.Wrap = true;
  canvas->Layout();
  EXPECT_EQ("onetwo|three", Letters(text));
  EXPECT_EQ(2, text.LineCount());
  for (const Text::Quad& q : text.Quads()) EXPECT_LE(q.max.x, 300.0f + 1.0f) << "inside (but for the edge pixel)";
  EXPECT_NEAR(2 * lineHeight, text.TextSize().y, 1e-3f);

  // A word wider than the rect breaks between letters, each line as full as fits.
  text.SetText("MMMMMMMMMM");
  canvas->Layout();
  const float m = GetFont().Atlas(kSize).Find('M').advance * kSize;
  const int perLine = static_cast<int>(600.0f / m);
  ASSERT_GT(perLine, 1);
  EXPECT_EQ((10 + perLine - 1) / perLine, text.LineCount());
  for (const Text::Quad& q : text.Quads()) EXPECT_LE(q.max.x, 300.0f + 1.0f);

  // A line break always breaks, and the next line sits one line height lower.
  text.Wrap = false;
  text.SetText("x\n\nx");
  canvas->Layout();
  ASSERT_EQ(2u, text.Quads().size());
  EXPECT_EQ("x||x", Letters(text));
  EXPECT_NEAR(2 * lineHeight, text.Quads()[0].min.y - text.Quads()[1].min.y, 1e-3f);
  EXPECT_FLOAT_EQ(text.Quads()[0].min.x, text.Quads()[1].min.x);
}

TEST_F(TextLayout, TheCoinPrefixIsOneLineTallSpriteThenTheDigits) {
  Text& plain = Label(" 57", {600, 300}, TextAlignment::MiddleLeft);
  plain.SpriteSets = {AssetRef<SpriteSet>("sprites/coin_icon", &resources.Load<SpriteSet>("sprites/coin_icon"))};
  Text& coin = Label("<sprite=\"coin_icon\" index=0> 57", {600, 300}, TextAlignment::MiddleLeft);
  coin.SpriteSets = plain.SpriteSets;
  canvas->Layout();

  ASSERT_EQ("#57", Letters(coin));
  const Text::Quad& sprite = coin.Quads()[0];
  const float lineBox = (GetFont().Ascent() - GetFont().Descent()) * kSize;
  EXPECT_NEAR(lineBox, sprite.max.y - sprite.min.y, 1e-3f) << "as tall as the line";
  EXPECT_NEAR(lineBox, sprite.max.x - sprite.min.x, 1e-3f) << "the coin is round: as wide as tall";
  EXPECT_FLOAT_EQ(-300.0f, sprite.min.x);
  EXPECT_EQ(resources.Load<SpriteSet>("sprites/coin_icon").At(0), sprite.sprite);
  // The digits move right by exactly the sprite's width, on the same baseline.
  ASSERT_EQ("57", Letters(plain));
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(plain.Quads()[i].min.x + lineBox, coin.Quads()[i + 1].min.x, 1e-3f);
    EXPECT_FLOAT_EQ(plain.Quads()[i].min.y, coin.Quads()[i + 1].min.y);
  }
  // The sprite is drawn from the second sub-mesh, with the sprite atlas; the letters from the first.
  EXPECT_EQ(6u, coin.GetMesh().Triangles(1).size());
  EXPECT_EQ(sprite.sprite->GetTexture(), coin.DrawnMaterial(1).GetMainTexture());
  EXPECT_NE(coin.DrawnMaterial(0).GetMainTexture(), coin.DrawnMaterial(1).GetMainTexture());
}

TEST_F(TextLayout, ASpriteTagThatFindsNoSpriteIsDrawnAsItsText) {
  struct Case {
    const char* value;
    const char* drawn;
  };
  const Case cases[] = {
      {"<sprite=\"nope\" index=0>", "<sprite=\"nope\"index=0>"},            // no such set listed
      {"<sprite=\"coin_icon\" index=1>", "<sprite=\"coin_icon\"index=1>"},  // the set has one sprite
      {"<sprite=coin_ico>5", "<sprite=coin_ico>5"},
      {"<sprite=\"sprites/coin_icon\">5", "#5"},  // the full path names the set too
  };
  for (const Case& c : cases) {
    Text& text = Label(c.value);
    text.SpriteSets = {AssetRef<SpriteSet>("sprites/coin_icon", &resources.Load<SpriteSet>("sprites/coin_icon"))};
    canvas->Layout();
    EXPECT_EQ(c.drawn, Letters(text)) << c.value;
    text.GetNode().SetActive(false);
  }
  // With no sets at all, even a well-formed tag is text.
  EXPECT_EQ("<sprite=\"coin_icon\"index=0>", Letters(Label("<sprite=\"coin_icon\" index=0>")));
}

TEST_F(TextLayout, CharactersTheFontLacksDrawAsQuestionMarks) {
  // Latin-1 is baked; a CJK character, an emoji and broken UTF-8 are not.
  EXPECT_EQ("\xE9\xDF\xFF", Letters(Label("\xC3\xA9\xC3\x9F\xC3\xBF")));
  Text& text = Label("a\xE4\xB8\xAD\xF0\x9F\x98\x80\xFFz");
  EXPECT_EQ("a???z", Letters(text));
  const FontAtlas& atlas = GetFont().Atlas(kSize);
  EXPECT_TRUE(atlas.Has(U'\u00E9'));
  EXPECT_FALSE(atlas.Has(U'\u4E2D'));
  EXPECT_EQ(U'?', atlas.Find(U'\u4E2D').codePoint);
}

TEST_F(TextLayout, TheMeshIsRebuiltOnlyWhenWhatItShowsChanges) {
  Text& text = Label("Score 10");
  const Mesh& mesh = text.GetMesh();
  const std::uint64_t built = mesh.Version();
  canvas->Layout();
  text.SetText("Score 10");
  text.Color.a = 0.5f;  // a fade is the material's colour
  canvas->Layout();
  EXPECT_EQ(built, mesh.Version());
  EXPECT_FLOAT_EQ(0.5f, text.DrawnMaterial(0).Color().a);

  // On the screen one outline quad, grown by the outline's width, lies under each letter: two quads
  // per visible glyph (a world-space canvas draws eight moved copies instead: WorldCanvasTest.cpp).
  EXPECT_EQ(7u, text.Quads().size());
  EXPECT_EQ(2 * 7 * 4, mesh.VertexCount());
  text.OutlineWidth = 0;
  canvas->Layout();
  EXPECT_EQ(7 * 4, mesh.VertexCount());

  for (auto change :
       {+[](Text& t) { t.SetText("Score 11"); }, +[](Text& t) { t.Color.r = 0.2f; }, +[](Text& t) { t.FontSize = 60; },
        +[](Text& t) { t.Alignment = TextAlignment::LowerRight; }, +[](Text& t) { t.Value = "Score 12"; }}) {
    const std::uint64_t before = mesh.Version();
    change(text);
    canvas->Layout();
    EXPECT_NE(before, mesh.Version());
    const std::uint64_t after = mesh.Version();
    canvas->Layout();
    EXPECT_EQ(after, mesh.Version()) << "once";
  }

  // Once storage has grown, texts up to that size rebuild without allocating.
  text.SetText("<sprite=nope> Score 99999");
  canvas->Layout();
  const std::int64_t before = AllocationCount();
  for (int i = 0; i < 50; ++i) {
    text.SetText(i % 2 ? "Score 1" : "Score 12345");
    canvas->Layout();
  }
  EXPECT_EQ(0, AllocationCount() - before);
}

// Room made at set-up: a label makes room for its own text as it wakes, and code that writes other
// texts into it says how long they get (Reserve); PrepareAtlas bakes the atlas ahead. Then its first
// drawing, and every text no longer than the one it made room for, allocate nothing.
TEST_F(TextLayout, ALabelWithRoomMadeAtSetUpDrawsWithoutAllocating) {
  const std::string coin = "<sprite=\"coin_icon\" index=0> ";
  struct Case {
    const char* what;
    std::string value;    // as the template gives it
    std::string longest;  // what the code makes room for ("": nothing more)
    std::vector<std::string> texts;
    std::string drawn;  // the last text, as Letters gives it
  };
  const Case cases[] = {
      {"its own text", "Level complete!", "", {"Level complete!"}, "Levelcomplete!"},
      {"a counter", "0", "-2147483648", {"7", "-2147483648", "12345", "99"}, "99"},
      {"a coin count", coin + "0", coin + "-2147483648", {coin + "10", coin + "-2147483648", coin + "3"}, "#3"},
  };
  const AssetRef<SpriteSet> coins("sprites/coin_icon", &resources.Load<SpriteSet>("sprites/coin_icon"));
  canvas->Layout();  // the canvas's own lists, made once
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto label = Node::NewTemplate("Label");
    label->AddComponent<RectTransform>().SizeDelta = {1000, 300};
    Text& made = label->AddComponent<Text>();
    made.Value = c.value;
    made.FontSize = 57;
    made.SpriteSets = {coins};
    Text& text = *world.Adopt(std::move(label), &canvas->GetNode()).GetComponent<Text>();
    if (!c.longest.empty()) text.Reserve(c.longest);
    text.PrepareAtlas();

    const std::int64_t before = AllocationCount();
    canvas->Layout();
    for (const std::string& value : c.texts) {
      text.SetText(value);
      canvas->Layout();
    }
    EXPECT_EQ(0, AllocationCount() - before);
    EXPECT_EQ(c.drawn, Letters(text));
    text.GetNode().SetActive(false);
  }
}

TEST_F(TextLayout, FieldsSetToNotANumberAreBuiltOnceAndNonFiniteSizesDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    void (*set)(Text&, float);
    float value;
    int copies;  // drawn per visible letter: over its outline quad, without one, or none
  } cases[] = {
      {"colour NaN", [](Text& t, float v) { t.Color.r = v; }, nan, 2},
      {"outline colour NaN", [](Text& t, float v) { t.OutlineColor.g = v; }, nan, 2},
      {"font size NaN", [](Text& t, float v) { t.FontSize = v; }, nan, 0},
      {"font size infinite", [](Text& t, float v) { t.FontSize = v; }, inf, 0},
      {"outline width NaN", [](Text& t, float v) { t.OutlineWidth = v; }, nan, 1},
      {"outline width infinite", [](Text& t, float v) { t.OutlineWidth = v; }, inf, 1},
  };
  for (const Case& c : cases) {
    Text& text = Label("Score 10");  // seven visible letters
    c.set(text, c.value);
    canvas->Layout();
    const Mesh& mesh = text.GetMesh();
    EXPECT_EQ(c.copies * 7 * 4, mesh.VertexCount()) << c.what;
    EXPECT_TRUE(std::all_of(mesh.Vertices().begin(), mesh.Vertices().end(), [](const Vec3& v) {
      return std::isfinite(v.x) && std::isfinite(v.y);
    })) << c.what;
    const std::uint64_t built = mesh.Version();
    canvas->Layout();
    EXPECT_EQ(built, mesh.Version()) << c.what << ": built once, not every frame";
    text.GetNode().SetActive(false);
  }
}

TEST_F(TextLayout, AFontThatDoesNotLoadIsReportedOnceAndDrawsNothing) {
  LogCapture log;
  Node& node = world.CreateNode("Broken", &canvas->GetNode());
  node.AddComponent<RectTransform>();
  Text& text = node.AddComponent<Text>();
  text.Font = AssetRef<qw::Font>("fonts/Nope", nullptr);
  text.SetText("hello");
  canvas->Layout();
  canvas->Layout();
  EXPECT_TRUE(text.Quads().empty());
  ASSERT_EQ(1u, log.Lines().size());
  EXPECT_NE(std::string::npos, log.Lines()[0].text.find("fonts/Nope.ttf")) << log.Lines()[0].text;
}

TEST(Font, BakesOneAtlasPerSizeBucketWithKerning) {
  ComponentRegistry registry;
  Resources resources(QW_ASSETS_DIR, registry);
  resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  Font& font = resources.Load<Font>("fonts/DejaVuSans-Bold");
  EXPECT_GT(font.Ascent(), 0.5f);
  EXPECT_LT(font.Descent(), 0.0f);
  EXPECT_GE(font.LineHeight(), font.Ascent() - font.Descent());

  const FontAtlas& a = font.Atlas(30);
  EXPECT_EQ(32, a.PixelsPerEm()) << "the bucket at or above the request";
  EXPECT_EQ(&a, &font.Atlas(25));
  EXPECT_NE(&a, &font.Atlas(33));
  EXPECT_EQ(192, Font::BucketFor(5000)) << "the largest serves everything above it";
  EXPECT_EQ(12, Font::BucketFor(0));

  const FontAtlas& big = font.Atlas(64);
  const Glyph& A = big.Find('A');
  const Glyph& V = big.Find('V');
  EXPECT_LT(font.Kerning(A, V), 0.0f) << "A and V tuck together";
  EXPECT_TRUE(big.Find(' ').Blank());
  EXPECT_GT(big.Find(' ').advance, 0.0f);
  // The glyph's quad covers its pixels: 'l' is taller than 'o', and both sit on the baseline.
  const Glyph& l = big.Find('l');
  const Glyph& o = big.Find('o');
  EXPECT_GT(l.max.y, o.max.y);
  EXPECT_NEAR(0.0f, l.min.y, 2.0f / 64.0f);
  EXPECT_LT(l.uvMin.x, l.uvMax.x);
  EXPECT_LT(l.uvMin.y, l.uvMax.y);
}

TEST(Font, EveryBucketFitsTheSmallestMaximumTextureWithEveryGlyph) {
  ComponentRegistry registry;
  Resources resources(QW_ASSETS_DIR, registry);
  resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  Font& font = resources.Load<Font>("fonts/DejaVuSans-Bold");
  // OpenGL ES 3.0 and WebGL 2 promise textures of 2048 pixels a side, no more.
  for (int bucket : Font::kBuckets) {
    const FontAtlas& atlas = font.Atlas(static_cast<float>(bucket));
    EXPECT_LE(atlas.GetTexture().Width(), 2048) << bucket;
    EXPECT_LE(atlas.GetTexture().Height(), 2048) << bucket;
    int lost = 0;
    for (char32_t c = U'!'; c <= U'~'; ++c) lost += atlas.Find(c).codePoint != c || atlas.Find(c).Blank();
    EXPECT_EQ(0, lost) << bucket;
  }
  // The panels' largest titles (about 200 units, drawn at two thirds) come from an atlas at least that size.
  EXPECT_GE(Font::BucketFor(200.0f * 2 / 3), 200 * 2 / 3);
}

TEST(Font, AGlyphWiderThanTheAtlasWidensItOrIsLeftOutAsMissing) {
  FontBytes damaged = WholeFont();
  std::string error;
  const int w = Font::FromBytes(damaged.bytes, "good", error)->Atlas(12).Find('W').index;
  // 'W' claims a box the width of the whole coordinate range: 384 pixels at 12 per em, 6144 at 192.
  const std::size_t glyph = damaged.Table("glyf") + damaged.Get32(damaged.LongLoca(static_cast<std::size_t>(w)));
  damaged.Set16(glyph + 2, 0x8000);  // xMin -32768
  damaged.Set16(glyph + 6, 0x7FFF);  // xMax 32767
  std::unique_ptr<Font> font = Font::FromBytes(damaged.bytes, "wide", error);
  ASSERT_TRUE(font) << error;

  const FontAtlas& small = font->Atlas(12);
  const Glyph& wide = small.Find('W');
  ASSERT_EQ(U'W', wide.codePoint);
  const float texels = (wide.uvMax.x - wide.uvMin.x) * static_cast<float>(small.GetTexture().Width());
  EXPECT_NEAR(386, texels, 2) << "the atlas widened to take it whole";
  EXPECT_LE(wide.uvMax.x, 1.0f);
  EXPECT_GE(wide.uvMin.x, 0.0f);

  const FontAtlas& big = font->Atlas(192);
  EXPECT_LE(big.GetTexture().Width(), 2048);
  EXPECT_EQ(U'?', big.Find('W').codePoint) << "no atlas takes it: drawn as missing";
  EXPECT_EQ(U'V', big.Find('V').codePoint);
}

struct FontFiles : test::TempAssetsTest {
  std::string LoadError(const std::string& path) {
    try {
      resources->Load<Font>(path);
    } catch (const AssetError& e) {
      return e.what();
    }
    return "loaded";
  }
};

TEST_F(FontFiles, ErrorsNameTheFile) {
  WriteFile("fonts/Garbage.ttf", "this is not a font at all, just words");
  std::optional<std::string> real = Files::ReadText("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_TRUE(real);
  WriteFile("fonts/Cut.ttf", real->substr(0, 2000));
  WriteFile("fonts/Empty.ttf", "");
  EXPECT_EQ("missing asset \"fonts/Nope\" (no file assets/fonts/Nope.ttf)", LoadError("fonts/Nope"));
  EXPECT_EQ("assets/fonts/Garbage.ttf: not a TrueType font", LoadError("fonts/Garbage"));
  EXPECT_EQ("assets/fonts/Cut.ttf: not a TrueType font", LoadError("fonts/Cut"));
  EXPECT_EQ("assets/fonts/Empty.ttf: not a TrueType font", LoadError("fonts/Empty"));
}

TEST_F(FontFiles, AFontWhoseOffsetsPointOutsideItsTablesIsRefusedNamingTheFile) {
  // The whole font maps characters with its last Unicode subtable (format 12, Windows full
  // repertoire, record 4); hiding that record leaves the format 4 one (Windows BMP, record 3).
  const auto hideFull = [](FontBytes& f) { f.Set16(f.MapRecord(4), 2); };
  struct Case {
    const char* what;
    void (*damage)(FontBytes&);
    const char* error;  // "" when it loads
  } cases[] = {
      {"long glyph offsets past glyf", [](FontBytes& f) { f.Set32(f.LongLoca(f.Glyphs()), f.Length("glyf") + 4); },
       "lies outside the glyf table"},
      {"long glyph offsets going backwards", [](FontBytes& f) { f.Set32(f.LongLoca(37), f.Get32(f.LongLoca(36)) - 4); },
       "glyph 36 ends before it starts"},
      {"short glyph offsets, intact", [](FontBytes& f) { f.ToShortLoca(100); }, ""},
      {"short glyph offsets past glyf",
       [](FontBytes& f) {
         f.ToShortLoca(100);
         // Sixteen bits reach only 128 KiB in: the glyf table is cut to end inside glyph 99.
         f.Set32(f.Record("glyf") + 12, 2 * f.Get16(f.Table("loca") + 2 * 100) - 2);
       },
       "glyph 99 lies outside the glyf table"},
      {"character map subtable past cmap", [](FontBytes& f) { f.Set32(f.MapRecord(4) + 4, f.Length("cmap") + 16); },
       "the character map lies outside the cmap table"},
      {"format 12 groups past its length", [](FontBytes& f) { f.Set32(f.MapSubtable(4) + 12, 0x10000000); },
       "(format 12) overruns itself"},
      {"format 4, intact", hideFull, ""},
      {"format 4 longer than cmap",
       [](FontBytes& f) {
         f.Set16(f.MapRecord(4), 2);
         f.Set16(f.MapSubtable(3) + 2, 0xFFFF);
       },
       "the character map lies outside the cmap table"},
      {"format 4 search past its segments",
       [](FontBytes& f) {
         f.Set16(f.MapRecord(4), 2);
         f.Set16(f.MapSubtable(3) + 12, 0xFFFE);  // rangeShift
       },
       "(format 4) overruns itself"},
      {"an unsupported format", [](FontBytes& f) { f.Set16(f.MapSubtable(4), 2); }, "character map format 2"},
      {"a glyph's instructions running past it",
       [](FontBytes& f) {
         const std::size_t at = f.Outline(f.FirstGlyph(false));
         f.Set16(at + 10 + 2 * f.Get16(at), 0xFFFF);  // the instruction length after the contour ends
       },
       "outline runs past its end"},
      {"a glyph's points running past it",
       [](FontBytes& f) {
         const std::size_t at = f.Outline(f.FirstGlyph(false));
         f.Set16(at + 10 + 2 * f.Get16(at) - 2, 0xFFF0);  // the last contour ends at point 65520
       },
       "outline runs past its end"},
      {"a composite glyph that contains itself",
       [](FontBytes& f) {
         const std::size_t g = f.FirstGlyph(true);
         f.Set16(f.Outline(g) + 12, static_cast<std::uint32_t>(g));
       },
       "contains itself"},
      {"a composite glyph placed by matching points",
       [](FontBytes& f) {
         const std::size_t at = f.Outline(f.FirstGlyph(true)) + 10;
         f.Set16(at, f.Get16(at) & ~2u);
       },
       "matching points"},
      {"a composite glyph moving a part past 16-bit coordinates",
       [](FontBytes& f) {
         for (std::size_t g = 0; g < f.Glyphs(); ++g) {
           if (f.Get32(f.LongLoca(g)) == f.Get32(f.LongLoca(g + 1))) continue;
           const std::size_t at = f.Outline(g);
           if (static_cast<std::int16_t>(f.Get16(at)) >= 0 || !(f.Get16(at + 10) & 1)) continue;
           f.Set16(at + 14, 0x7FFF);  // the first part's x offset, in 16 bits: as far right as there is
           return;
         }
         ADD_FAILURE() << "no composite glyph with 16-bit offsets";
       },
       "past the 16-bit coordinates"},
      {"GPOS pair kerning past its table",
       [](FontBytes& f) {
         const std::size_t pairs = f.PairKerning();
         if (f.Get16(pairs) == 1) {
           f.Set16(pairs + 8, 0);  // no pair sets for the glyphs it covers
         } else {
           f.Set16(pairs + 12, 0xFFFF);  // 65535 x 65535 class records
           f.Set16(pairs + 14, 0xFFFF);
         }
       },
       "the GPOS kerning lies outside its table"},
  };
  for (const Case& c : cases) {
    FontBytes font = WholeFont();
    c.damage(font);
    const std::string path = "fonts/Case" + std::to_string(&c - cases);
    WriteFile(path + ".ttf", font.bytes);
    const std::string error = LoadError(path);
    if (*c.error == 0) {
      EXPECT_EQ("loaded", error) << c.what;
    } else {
      EXPECT_EQ(0u, error.find("assets/" + path + ".ttf: damaged font: ")) << c.what << ": " << error;
      EXPECT_NE(std::string::npos, error.find(c.error)) << c.what << ": " << error;
    }
  }
}

TEST(UiSprites, TheGeneratedAtlasHasEveryUiSpriteAndTheCoinSetSharesIt) {
  ComponentRegistry registry;
  Resources resources(QW_ASSETS_DIR, registry);
  resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  const SpriteSet& ui = resources.Load<SpriteSet>("sprites/Ui");
  for (const char* name : {"coin_icon", "SoundOn", "SoundOff", "HapticOn", "HapticOff", "PlayButton", "ContinueButton",
                           "HomeButton", "ProgressBarBack", "ProgressBarFill", "HandIcon", "PanelBackground",
                           "ButtonBackground", "Star", "Crown", "Banner", "FlipArrow"})
    EXPECT_NE(nullptr, ui.Find(name)) << name;
  for (const char* name : {"PlayButton", "ContinueButton", "HomeButton", "SoundOn"})
    EXPECT_GE(ui.Find(name)->Size().y, 120.0f) << name << " is finger-sized on the reference screen";
  for (const char* name : {"PanelBackground", "ButtonBackground", "ProgressBarBack", "ProgressBarFill"}) {
    const Vec4 b = ui.Find(name)->Border();
    EXPECT_TRUE(b.x > 0 && b.y > 0 && b.z > 0 && b.w > 0) << name << " slices";
  }

  const Sprite* coin = resources.Load<SpriteSet>("sprites/coin_icon").At(0);
  ASSERT_NE(nullptr, coin);
  EXPECT_EQ("coin_icon", coin->Name());
  EXPECT_EQ(ui.Find("coin_icon")->GetTexture(), coin->GetTexture()) << "one atlas, one texture";
  EXPECT_EQ(ui.Find("coin_icon")->PixelRect(), coin->PixelRect());
  // Gold with a darker rim: halfway out from the centre, and near the edge.
  const Texture& atlas = *coin->GetTexture();
  const Vec4 r = coin->PixelRect();
  const RGBA32 body = atlas.GetPixel(static_cast<int>(r.x + r.z * 0.7f), static_cast<int>(r.y + r.w * 0.5f));
  const RGBA32 rim = atlas.GetPixel(static_cast<int>(r.x + r.z * 0.93f), static_cast<int>(r.y + r.w * 0.5f));
  EXPECT_TRUE(body.r > 240 && body.g > 190 && body.g < 225 && body.b < 110 && body.a == 255)
      << int(body.r) << " " << int(body.g) << " " << int(body.b);
  EXPECT_TRUE(rim.r < body.r - 20 && rim.g < body.g - 30 && rim.a == 255)
      << int(rim.r) << " " << int(rim.g) << " " << int(rim.b);
}

struct TextTemplates : test::TempAssetsTest {
  void Register(ComponentRegistry& r) override { RegisterGuiComponents(r); }
  void SetUp() override {
    test::TempAssetsTest::SetUp();
    resources->AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  }
  static std::string Label(const std::string& textFields) {
    return R"({ "name": "Label", "components": [ { "type": "RectTransform", "SizeDelta": [600, 100] },
               { "type": "Text", )" +
           textFields + " } ] }";
  }
};

TEST_F(TextTemplates, ALabelLoadsFromATemplateAndBadFieldsAreNamed) {
  Write("ui/Coins", Label(R"("Value": "<sprite=\"coin_icon\" index=0> 57", "FontSize": 64, "Alignment": "MiddleLeft",
                              "OutlineColor": "#000000", "SpriteSets": ["sprites/coin_icon"])"));
  World world;
  world.SetResources(resources.get());
  RenderScene::Of(world).SetScreenSize(1080, 1920);
  Canvas& canvas = world.CreateNode("Canvas").AddComponent<Canvas>();
  Node& label = world.Instantiate(resources->LoadTemplate("ui/Coins"), &canvas.GetNode());
  canvas.Layout();
  const Text* text = label.GetComponent<Text>();
  ASSERT_NE(nullptr, text);
  EXPECT_EQ("#57", Letters(*text));
  EXPECT_EQ(TextAlignment::MiddleLeft, text->Alignment);
  EXPECT_EQ(&resources->Load<qw::Font>("fonts/DejaVuSans-Bold"), text->Font.Get()) << "the default font";

  struct Case {
    const char* fields;
    const char* mention;
  };
  const Case cases[] = {{R"("FontSize": 0)", "FontSize"},
                        {R"("OutlineWidth": -1)", "OutlineWidth"},
                        {R"("Alignment": "Middle")", "Alignment"},
                        {R"("Font": "fonts/Nope")", "fonts/Nope.ttf"},
                        {R"("SpriteSets": ["sprites/Nope"])", "sprites/Nope.json"}};
  for (const Case& c : cases) {
    const std::string path = std::string("ui/Bad") + std::to_string(&c - cases);
    Write(path, Label(c.fields));
    try {
      resources->LoadTemplate(path);
      ADD_FAILURE() << c.fields << " loaded";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find(c.mention)) << e.what();
    }
  }
}
