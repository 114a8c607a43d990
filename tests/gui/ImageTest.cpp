// Images build their quads from the rect and the sprite; sprite sets load from an atlas and its JSON.

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "gui/GuiSupport.h"
#include "gui/Sprite.h"
#include "support/TempAssets.h"

using namespace qw;
using test::GuiScene;

namespace {

// The box around a mesh's vertices and around its texture coordinates.
struct Extent {
  // The bounds start inside out, so the first vertex replaces both ends. A mesh without vertices
  // leaves them that way, so its extent means nothing.
  Vec2 lo{1e9f}, hi{-1e9f}, uvLo{1e9f}, uvHi{-1e9f};
};
Extent ExtentOf(const Mesh& mesh) {
  Extent e;
  for (const Vec3& v : mesh.Vertices()) {
    e.lo = glm::min(e.lo, Vec2(v));
    e.hi = glm::max(e.hi, Vec2(v));
  }
  for (const Vec2& uv : mesh.UVs()) {
    e.uvLo = glm::min(e.uvLo, uv);
    e.uvHi = glm::max(e.uvHi, uv);
  }
  return e;
}

// The distinct x positions of a mesh's vertices, in order.
std::vector<float> Columns(const Mesh& mesh) {
  // Quads that share an edge repeat its x, so positions within a thousandth of each other count as
  // one column.
  std::vector<float> xs;
  for (const Vec3& v : mesh.Vertices())
    if (std::none_of(xs.begin(), xs.end(), [&](float x) { return std::abs(x - v.x) < 1e-3f; })) xs.push_back(v.x);
  // Vertices come in mesh order, not from left to right, so they are sorted before being compared
  // with a list.
  std::sort(xs.begin(), xs.end());
  return xs;
}

}  // namespace

TEST(Images, TheFillAmountCutsTheDrawnQuadAndItsTextureFromTheLeft) {
  GuiScene ui;
  Texture atlas(100, 50);
  // The sprite starts at pixel 20 of 100 and is 60 wide, so its texture runs from u = 0.2 to 0.8.
  Sprite bar("Bar", &atlas, Vec4(20, 10, 60, 20));
  Image& image = ui.AddImage("Bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 40}});
  image.SetSprite(&bar);
  image.Type = ImageType::Filled;
  struct Case {
    float fill, right, uvRight;
  } cases[] = {{1.0f, 200, 0.8f}, {0.5f, 0, 0.5f}, {0.25f, -100, 0.35f}};
  for (const Case& c : cases) {
    // At a quarter, 100 of the 400 units are drawn, from -200 to -100, and the texture ends at 0.2
    // + 0.25 * 0.6 = 0.35.
    image.FillAmount = c.fill;
    ui.Frame();
    const Extent e = ExtentOf(image.GetMesh());
    EXPECT_NEAR(-200, e.lo.x, 1e-3f) << c.fill;
    EXPECT_NEAR(c.right, e.hi.x, 1e-3f) << c.fill;
    EXPECT_NEAR(0.2f, e.uvLo.x, 1e-5f) << c.fill;
    EXPECT_NEAR(c.uvRight, e.uvHi.x, 1e-5f) << "the picture is cut, not squeezed, at " << c.fill;
  }
  image.FillAmount = 0;
  ui.Frame();
  // An empty fill gives no indices at all, not a quad of zero width.
  EXPECT_EQ(0, image.GetMesh().IndexCount()) << "an empty bar draws nothing";
}

TEST(Images, SlicedImagesKeepTheirBordersAndShrinkThemTogetherWhenTooSmall) {
  GuiScene ui;
  Texture atlas(64, 64);
  Sprite panel("Panel", &atlas, Vec4(0, 0, 64, 64), Vec4(16, 16, 16, 16));
  Image& image = ui.AddImage("Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 200}});
  image.SetSprite(&panel);
  image.Type = ImageType::Sliced;
  ui.Frame();
  // The rect runs from -150 to 150 and each border keeps its 16 units, which puts the inner
  // columns at -134 and 134.
  EXPECT_EQ((std::vector<float>{-150, -134, 134, 150}), Columns(image.GetMesh()));
  // Three columns by three rows make nine quads, with six indices for the two triangles of each.
  EXPECT_EQ(9 * 6, image.GetMesh().IndexCount());

  // The two side borders want 32 units and get 20, so each shrinks to 10 and they meet at 0.
  image.GetRectTransform()->SizeDelta = {20, 200};
  ui.Frame();
  EXPECT_EQ((std::vector<float>{-10, 0, 10}), Columns(image.GetMesh())) << "the middle column vanishes";

  // A filled bar with rounded ends: sliced first, then cut.
  image.GetRectTransform()->SizeDelta = {300, 40};
  image.Type = ImageType::Filled;
  image.FillAmount = 0.5f;
  ui.Frame();
  // Half of 300 units ends at 0. The left border keeps its full 16 units and the right one is cut
  // away; fitting the borders into the shorter bar would have moved them.
  EXPECT_EQ((std::vector<float>{-150, -134, 0}), Columns(image.GetMesh()));
}

TEST(Images, WithoutASpriteSlicingDrawsThePlainQuadAndAFillThatIsNotANumberDrawsNothing) {
  GuiScene ui;
  Texture atlas(64, 64);
  Sprite rounded("Rounded", &atlas, Vec4(0, 0, 64, 64), Vec4(16, 16, 16, 16));
  Image& image = ui.AddImage("Bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 40}});
  // Neither value can be brought into 0..1 by scaling, and a plain comparison with NaN is false,
  // so a fill check has to be written with them in mind.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    const Sprite* sprite;
    ImageType type;
    float fill;
    int quads;
    float right;
  } cases[] = {
      {"sliced, no sprite", nullptr, ImageType::Sliced, 1.0f, 1, 200},
      {"filled half, no sprite", nullptr, ImageType::Filled, 0.5f, 1, 0},
      {"filled NaN, no sprite", nullptr, ImageType::Filled, nan, 0, 0},
      {"filled NaN, sliced sprite", &rounded, ImageType::Filled, nan, 0, 0},
      {"filled infinite, sliced sprite", &rounded, ImageType::Filled, inf, 0, 0},
  };
  for (const Case& c : cases) {
    // One image goes through all the cases, so sprite, type and fill are set anew for each.
    image.SetSprite(c.sprite);
    image.Type = c.type;
    image.FillAmount = c.fill;
    ui.Frame();
    const Mesh& mesh = image.GetMesh();
    // Without a sprite there are no borders to slice by, so a sliced image is one quad of six
    // indices and not nine.
    EXPECT_EQ(c.quads * 6, mesh.IndexCount()) << c.what;
    // A mesh with no vertices has no usable extent, so the edges are compared only when something
    // is drawn.
    if (c.quads > 0) {
      EXPECT_NEAR(-200, ExtentOf(mesh).lo.x, 1e-3f) << c.what;
      EXPECT_NEAR(c.right, ExtentOf(mesh).hi.x, 1e-3f) << c.what;
    }
    // Nothing changes before the next frame, so the version must hold. NaN is the hard case: it
    // never equals itself, so comparing the fill with its last value would see a change every
    // frame.
    const std::uint64_t version = mesh.Version();
    ui.Frame();
    EXPECT_EQ(version, mesh.Version()) << c.what << ": built once, not every frame";
  }
}

TEST(Images, PreserveAspectFitsTheSpriteInsideTheRectCentred) {
  GuiScene ui;
  Texture atlas(64, 64);
  Sprite icon("Icon", &atlas, Vec4(0, 0, 64, 32));
  Image& image = ui.AddImage("Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}});
  image.SetSprite(&icon);
  image.PreserveAspect = true;
  ui.Frame();
  // The sprite is twice as wide as it is high. In a 100 x 100 rect the width is the limit, giving
  // 100 x 50 with 25 units left free above and below.
  const Extent e = ExtentOf(image.GetMesh());
  EXPECT_NEAR(-50, e.lo.x, 1e-3f);
  EXPECT_NEAR(50, e.hi.x, 1e-3f);
  EXPECT_NEAR(-25, e.lo.y, 1e-3f);
  EXPECT_NEAR(25, e.hi.y, 1e-3f);
}

TEST(Images, ColourChangesReachTheMaterialWithoutRebuildingTheMesh) {
  GuiScene ui;
  Image& image = ui.AddImage("Dot");
  // Builds the mesh once, so that the version read next belongs to a finished image.
  ui.Frame();
  const std::uint64_t version = image.GetMesh().Version();
  image.Color = RGBA(1, 0, 0, 0.5f);
  ui.Frame();
  EXPECT_EQ(version, image.GetMesh().Version());
  // No group lies above this image to fade it, so the drawn colour is the one just set.
  EXPECT_EQ(RGBA(1, 0, 0, 0.5f), image.DrawnColor());
}

TEST(DrawOrder, GraphicsDrawInHierarchyOrderWithChildrenOverTheirParents) {
  GuiScene ui;
  Image& back = ui.AddImage("Back");
  Image& child = ui.AddImage("Child", {}, &back.GetNode());
  Image& front = ui.AddImage("Front");
  ui.Frame();
  // The order runs down into a node's children before it goes on to the next sibling.
  EXPECT_LT(back.DrawOrder(), child.DrawOrder());
  EXPECT_LT(child.DrawOrder(), front.DrawOrder());
  EXPECT_EQ((std::vector<Graphic*>{&back, &child, &front}), ui.canvas->Graphics());

  back.GetNode().SetActive(false);
  ui.Frame();
  // The child's own node is still on, but with its parent off it is not drawn, and -1 says so.
  EXPECT_EQ(-1, child.DrawOrder());
  EXPECT_EQ((std::vector<Graphic*>{&front}), ui.canvas->Graphics());
}

class SpriteSets : public test::TempAssetsTest {
 protected:
  // A 4x2 PNG: the top row red, the bottom row blue.
  void WriteAtlas(const std::string& file) {
    // Four bytes a pixel, rows from the top down. Four pixels make the 16 bytes a row that the PNG
    // writer is told below.
    std::vector<unsigned char> rgba;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        rgba.insert(rgba.end(), {static_cast<unsigned char>(y == 0 ? 255 : 0), 0,
                                 static_cast<unsigned char>(y == 0 ? 0 : 255), 255});
    std::string bytes;
    stbi_write_png_to_func(
        [](void* out, void* data, int size) {
          // The writer takes a plain function pointer, so the lambda cannot capture anything; the
          // string to fill comes in through the context argument.
          static_cast<std::string*>(out)->append(static_cast<char*>(data), static_cast<std::size_t>(size));
        },
        &bytes, 4, 2, 4, rgba.data(), 16);
    WriteFile(file, bytes);
  }
};

TEST_F(SpriteSets, SpritesAreNamedInTheirSetByNameOrIndexAndCutFromTheAtlasSeenFromTheTop) {
  WriteAtlas("sprites/Ui.png");
  // The set names no atlas, so it takes its pixels from the texture at its own path. The first
  // sprite has no pixels per unit and uses the set's 2; the second brings its own.
  Write("sprites/Ui", R"({"PixelsPerUnit": 2, "Sprites": [
      {"Name": "Top", "Rect": [0, 0, 4, 1]},
      {"Name": "Corner", "Rect": [2, 1, 2, 1], "Border": [1, 0, 0, 0], "PixelsPerUnit": 1}]})");
  const Sprite& top = resources->Load<Sprite>("sprites/Ui#Top");
  // After the '#' a number counts sprites from 0, so 1 is the second one in the list.
  const Sprite& corner = resources->Load<Sprite>("sprites/Ui#1");
  EXPECT_EQ("Corner", corner.Name());
  // The top row of the image is the texture's row 1 (textures keep the bottom row first).
  const RGBA32 red{255, 0, 0, 255};
  // The JSON counts rows from the top and the texture from the bottom, so y becomes 2 - 0 - 1 = 1.
  EXPECT_EQ(Vec4(0, 1, 4, 1), top.PixelRect());
  EXPECT_EQ(red, top.GetTexture()->GetPixel(0, static_cast<int>(top.PixelRect().y)));
  // 4 x 1 pixels at 2 pixels a unit.
  EXPECT_EQ(Vec2(2, 0.5f), top.Size()) << "the set's pixels per unit";
  // The lower row of the image: 2 - 1 - 1 = 0.
  EXPECT_EQ(Vec4(2, 0, 2, 1), corner.PixelRect());
  EXPECT_EQ(Vec2(2, 1), corner.Size()) << "its own pixels per unit";
  // Pixels 2 to 4 of 4 across give u from 0.5 to 1, and row 0 of 2 gives v from 0 to 0.5.
  EXPECT_EQ(Vec2(0.5f, 0), corner.UvMin());
  EXPECT_EQ(Vec2(1, 0.5f), corner.UvMax());
  EXPECT_EQ(Texture::Wrap::Clamp, top.GetTexture()->GetWrap());

  const Sprite& whole = resources->Load<Sprite>("sprites/Ui");  // no '#': the whole texture
  EXPECT_EQ(Vec4(0, 0, 4, 2), whole.PixelRect());
}

TEST_F(SpriteSets, BadSpritesAndNamesAreReportedWithTheirFile) {
  WriteAtlas("sprites/Ui.png");
  struct Case {
    std::string json;
    // Names the entry in the list as well as the field. The first case fails on its rect, which
    // ends at pixel 1 + 4 = 5 of an atlas 4 wide.
    std::string field;  // empty when the file cannot be read at all
    std::string problem = "";
  } cases[] = {
      {R"({"Sprites": [{"Name": "Wide", "Rect": [1, 0, 4, 1]}]})", "Sprites[0].Rect"},
      // Too few pixels per unit would make the sprite infinitely large.
      {R"({"PixelsPerUnit": 1e-44, "Sprites": [{"Name": "A", "Rect": [0, 0, 4, 2]}]})", "PixelsPerUnit"},
      {R"({"Sprites": [{"Name": "A", "Rect": [0, 0, 4, 2], "PixelsPerUnit": 0.0005}]})", "Sprites[0].PixelsPerUnit"},
      {R"({"Sprites": [{"Name": "A", "Rect": [0, 0, 4, 2], "PixelsPerUnit": -2}]})", "Sprites[0].PixelsPerUnit"},
      // A number too large for a double, and nesting that would exhaust the stack.
      {R"({"Sprites": [{"Name": "A", "Rect": [0, 0, 1e999, 2]}]})", "", "number overflow parsing '1e999'"},
      {R"({"Sprites": )" + std::string(300, '[') + std::string(300, ']') + R"(, "PixelsPerUnit": 1})", "",
       "nested deeper than 256"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string path = "sprites/Bad" + std::to_string(i);
    // Dropping the opening brace of the case's JSON lets the atlas go in front of its fields. It
    // is needed because no image exists at the path of the bad set.
    Write(path, R"({"Atlas": "sprites/Ui", )" + cases[i].json.substr(1));
    try {
      resources->Load<SpriteSet>(path);
      // Reached only when the load did not throw. It records a failure and lets the loop go on to
      // the other cases.
      ADD_FAILURE() << cases[i].json << " must be refused";
    } catch (const AssetError& e) {
      // When the file cannot be parsed there is no field to name, so only the path is looked for.
      const std::string where =
          "assets/" + path + ".json: " + (cases[i].field.empty() ? "" : "field \"" + cases[i].field + "\"");
      EXPECT_NE(std::string::npos, std::string(e.what()).find(where)) << e.what();
      // An empty problem is found in any text, so cases without one are checked on the place
      // alone.
      EXPECT_NE(std::string::npos, std::string(e.what()).find(cases[i].problem)) << e.what();
    }
  }
  Write("sprites/Ok",
        R"({"Atlas": "sprites/Ui", "PixelsPerUnit": 0.001, "Sprites": [{"Name": "A", "Rect": [0, 0, 1, 1]}]})");
  // The set itself is valid, so these two fail on the part after the '#': a name it does not have,
  // and an index one past its only sprite.
  EXPECT_THROW(resources->Load<Sprite>("sprites/Ok#B"), AssetError);
  EXPECT_THROW(resources->Load<Sprite>("sprites/Ok#1"), AssetError);
  // One pixel at 0.001 pixels a unit is 1000 units wide; the 0.0005 among the cases above is
  // refused.
  EXPECT_NEAR(1000, resources->Load<Sprite>("sprites/Ok#0").Size().x, 0.01f) << "the least pixels per unit taken";
}
