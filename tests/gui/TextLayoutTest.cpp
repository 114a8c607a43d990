// Labels laid out with the real font (generated/fonts/DejaVuSans-Bold.ttf) and sprite sets
// (generated/sprites): positions are checked against the font's own metrics.

#include <gtest/gtest.h>

#include <algorithm>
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

  // Eight outline copies under each letter: nine quads per visible glyph.
  EXPECT_EQ(7u, text.Quads().size());
  EXPECT_EQ(9 * 7 * 4, mesh.VertexCount());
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
  EXPECT_EQ(256, Font::BucketFor(5000)) << "the largest serves everything above it";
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

TEST(UiSprites, TheGeneratedAtlasHasEveryUiSpriteAndTheCoinSetSharesIt) {
  ComponentRegistry registry;
  Resources resources(QW_ASSETS_DIR, registry);
  resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  const SpriteSet& ui = resources.Load<SpriteSet>("sprites/Ui");
  for (const char* name : {"coin_icon", "SoundOn", "SoundOff", "HapticOn", "HapticOff", "PlayButton", "ContinueButton",
                           "HomeButton", "ProgressBarBack", "ProgressBarFill", "HandIcon", "PanelBackground",
                           "ButtonBackground", "Star", "Crown", "Banner"})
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
