// The flume's textures drawn at build time and the materials that use them: water that tiles
// without a seam both ways, a clear top layer whose streaks run along the flow, the chequer the
// start and finish lines need, the same bytes on every run, and materials that draw the two water
// layers in the right order.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/Files.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "scene/ComponentRegistry.h"
#include "scene/Resources.h"

using namespace qw;

namespace {

// The tool writes into two folders below textures, track and effects. This names the first, and
// the run-to-run comparison steps up to its parent to reach both.
const std::filesystem::path kGenerated = std::filesystem::path(QW_GENERATED_ASSETS_DIR) / "textures" / "track";

struct TrackArt : ::testing::Test {
  // Materials come from the assets folder itself. The textures made by the build are found through
  // this second root, so one Resources serves both and a material's texture can be compared with a
  // loaded one.
  TrackArt() { resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR); }
  const Texture& Load(const char* name) { return resources.Load<Texture>(std::string("textures/track/") + name); }

  // Must stay above resources: members are built in the order they are declared, and resources is
  // built with the registry.
  ComponentRegistry registry;
  Resources resources{QW_ASSETS_DIR, registry};
};

// Any index other than 0, 1 or 2 gives alpha. Returned as a double so that means and differences
// keep their fractions.
double Channel(RGBA32 p, int c) { return c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a; }

// Mean difference over every channel between two pixels `step` apart (dx, dy), wrapping round.
double MeanStep(const Texture& t, int x, int y, int dx, int dy) {
  // The remainder brings the step past the last column or row back to 0. It works only for steps
  // of zero or more, since a negative remainder would be an index outside the image.
  const RGBA32 a = t.GetPixel(x, y), b = t.GetPixel((x + dx) % t.Width(), (y + dy) % t.Height());
  double sum = 0;
  for (int c = 0; c < 4; ++c) sum += std::abs(Channel(a, c) - Channel(b, c));
  // Alpha counts as much as a colour: two pixels that differ by 8 in alpha alone are 2 apart.
  return sum / 4;
}

// How much neighbouring rows (along v) or columns (along u) differ: across the wrap, and the most
// between any two neighbours inside the image.
struct Seam {
  double across, mostInside;
};
Seam SeamAlong(const Texture& t, bool alongV) {
  const int lines = alongV ? t.Height() : t.Width(), length = alongV ? t.Width() : t.Height();
  Seam seam{0, 0};
  for (int line = 0; line < lines; ++line) {
    double sum = 0;
    for (int i = 0; i < length; ++i) sum += alongV ? MeanStep(t, i, line, 0, 1) : MeanStep(t, line, i, 1, 0);
    const double mean = sum / length;
    // The wrap is kept out of mostInside. Counted there, it could never exceed the maximum and the
    // comparison in the test would always pass.
    if (line == lines - 1)
      seam.across = mean;
    else
      seam.mostInside = std::max(seam.mostInside, mean);
  }
  return seam;
}

}  // namespace

TEST_F(TrackArt, BothWaterLayersTileWithoutASeamAcrossAndAlong) {
  for (const char* name : {"Water", "Water2"}) {
    SCOPED_TRACE(name);
    const Texture& t = Load(name);
    // Matching edges are of use only if the sampler starts the image again beyond them.
    EXPECT_EQ(Texture::Wrap::Repeat, t.GetWrap());
    for (bool alongV : {true, false}) {
      const Seam seam = SeamAlong(t, alongV);
      EXPECT_GT(seam.mostInside, 0) << "a flat image proves nothing";
      // The wrap is held to the roughest step inside the image, not to zero: ripples differ from
      // row to row anyway, and a wrap no rougher than they are does not stand out.
      EXPECT_LE(seam.across, seam.mostInside)
          << (alongV ? "the last row does not lead into the first" : "the last column does not lead into the first");
    }
  }
}

TEST_F(TrackArt, TheWaterIsOpaqueTurquoiseWithSubtleRipples) {
  const Texture& t = Load("Water");
  // Red, green and blue as 39, 196 and 224 of 255.
  const double turquoise[] = {0x27, 0xC4, 0xE0};
  double mean[3] = {0, 0, 0}, most = 0;
  for (RGBA32 p : t.Pixels()) {
    ASSERT_EQ(255, p.a);
    for (int c = 0; c < 3; ++c) {
      mean[c] += Channel(p, c) / static_cast<double>(t.Pixels().size());
      // The largest distance of any single channel of any pixel from the base colour. The mean
      // alone would also accept a flat image, or strong ripples that cancel out.
      most = std::max(most, std::abs(Channel(p, c) - turquoise[c]));
    }
  }
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(turquoise[c], mean[c], 6) << "channel " << c;
  EXPECT_GT(most, 12) << "ripples show";
  EXPECT_LT(most, 60) << "ripples stay subtle";
}

TEST_F(TrackArt, TheTopLayerIsMostlyClearWithWhiteStreaksDrawnOutAlongTheFlow) {
  const Texture& t = Load("Water2");
  std::vector<int> alphas;
  for (RGBA32 p : t.Pixels()) {
    ASSERT_TRUE(p.r == 255 && p.g == 255 && p.b == 255) << "white everywhere, so edges never darken";
    alphas.push_back(p.a);
  }
  // Sorting puts the strongest alpha at the back and the median in the middle.
  std::sort(alphas.begin(), alphas.end());
  // 0.6 of 255 is 153.
  EXPECT_LE(alphas.back(), 153) << "at most 0.6";
  EXPECT_GE(alphas.back(), 128) << "streaks and flecks show";
  // The median is below 40, so more than half of the pixels are less than about 16 percent opaque.
  EXPECT_LT(alphas[alphas.size() / 2], 40) << "mostly clear";
  double alongV = 0, acrossU = 0;
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < t.Width(); ++x) {
      // Both sums run over the same number of pixel pairs, wrap included, so they can be compared
      // without dividing. The bytes are widened to int before subtracting, so a falling alpha does
      // not wrap round.
      alongV += std::abs(t.GetPixel(x, (y + 1) % t.Height()).a - t.GetPixel(x, y).a);
      acrossU += std::abs(t.GetPixel((x + 1) % t.Width(), y).a - t.GetPixel(x, y).a);
    }
  EXPECT_LT(alongV, 0.5 * acrossU) << "the pattern changes slowly along the flume and quickly across it";
}

TEST_F(TrackArt, TheChequerHasEightSquaresAcrossAndFourAlongBlackInTheBottomLeft) {
  const Texture& t = Load("Chequer");
  const int square = t.Width() / 8;
  // Fatal, because the loops below take their pixel positions from this size: with squares of 32
  // the image must be 256 by 128.
  ASSERT_EQ(4 * square, t.Height()) << "a line is half as long as it is wide: square squares";
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 8; ++column) {
      // Row 0 is the bottom row. Row 0, column 0 has an even sum and is black; its neighbours to
      // the right and above have odd sums and are white.
      const std::uint8_t shade = (row + column) % 2 == 0 ? 0 : 255;  // black where row and column match
      const RGBA32 expected{shade, shade, shade, 255};
      // Each square is filled right to its corners.
      for (auto [dx, dy] : {std::pair{0, 0}, {square - 1, 0}, {0, square - 1}, {square - 1, square - 1}}) {
        // A border that is off by a single pixel puts the neighbour's colour on one of these four
        // corners, which a look at the middle would miss.
        const RGBA32 p = t.GetPixel(column * square + dx, row * square + dy);
        EXPECT_EQ(expected, p) << row << ", " << column;
      }
    }
}

TEST_F(TrackArt, TheWakeIsWhiteFoamDensestDownItsMiddleAndClearAtItsSidesAndEnds) {
  const Texture& t = Load("Wake");
  for (RGBA32 p : t.Pixels()) ASSERT_TRUE(p.r == 255 && p.g == 255 && p.b == 255) << "the wake's tint colours it";
  const int w = t.Width(), h = t.Height();
  for (int y = 0; y < h; ++y) {
    EXPECT_LE(t.GetPixel(0, y).a, 8) << "clear at the left side, row " << y;
    EXPECT_LE(t.GetPixel(w - 1, y).a, 8) << "clear at the right side, row " << y;
  }
  for (int x = 0; x < w; ++x) {
    EXPECT_LE(t.GetPixel(x, 0).a, 8) << "soft start, column " << x;
    EXPECT_LE(t.GetPixel(x, h - 1).a, 8) << "soft end, column " << x;
  }
  // Down the middle of the ribbon, between its soft ends, the foam is thick.
  int thick = 0;
  // Counts the rows of the middle half whose centre pixel is at least 160 of 255. With a height of
  // 64 these are rows 16 to 47, 32 in all, and at least 30 must be thick.
  for (int y = h / 4; y < 3 * h / 4; ++y) thick += t.GetPixel(w / 2, y).a >= 160 ? 1 : 0;
  EXPECT_GE(thick, h / 2 - 2);
  const Material& wake = resources.Load<Material>("materials/track/Wake");
  const Material& water2 = resources.Load<Material>("materials/track/Water2");
  EXPECT_EQ(ShaderKind::Decal, wake.Kind()) << "faded by its tint, drawn where it lies";
  EXPECT_EQ(BlendMode::Alpha, wake.Blend);
  EXPECT_TRUE(wake.HasColor("_TintColor"));
  EXPECT_GT(wake.GetRenderQueue(), water2.GetRenderQueue()) << "on the water, drawn after it";
  // Compared by address: one path has to give one shared Texture, whether a test or a material
  // asks for it.
  EXPECT_EQ(&t, wake.GetMainTexture());
}

TEST_F(TrackArt, ThePuffsStarIsAWhiteFivePointedStarOnClear) {
  const Texture& t = resources.Load<Texture>("textures/effects/Star");
  ASSERT_EQ(t.Width(), t.Height());
  const int size = t.Width();
  for (RGBA32 p : t.Pixels())
    ASSERT_TRUE(p.r == 255 && p.g == 255 && p.b == 255) << "white everywhere: the particle colour tints it";
  // The radius is a fraction of the image's width, so 0.5 is the edge. Nothing is clamped here, so
  // callers must stay below that. At size 128, 90 degrees and 0.35 give column 64 and row 108.
  const auto alphaAt = [&](double angleDegrees, double radius) {
    const double a = angleDegrees * 3.14159265358979323846 / 180;
    const int x = static_cast<int>((0.5 + radius * std::cos(a)) * size);
    const int y = static_cast<int>((0.5 + radius * std::sin(a)) * size);
    return static_cast<int>(t.GetPixel(x, y).a);
  };
  EXPECT_EQ(255, alphaAt(0, 0)) << "solid in the middle";
  for (int corner : {0, size - 1}) EXPECT_EQ(0, t.GetPixel(corner, corner).a) << "clear round it";
  // Five points from straight up (bottom row first, so up is +y), with gaps between them.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // The points lie 72 degrees apart, at 90, 162, 234, 306 and 378 (which is 18); the gaps lie 36
    // degrees further on, halfway between.
    EXPECT_EQ(255, alphaAt(90 + 72 * i, 0.35)) << "a point";
    EXPECT_EQ(0, alphaAt(90 + 72 * i + 36, 0.35)) << "between points";
  }
}

TEST_F(TrackArt, TheBoatShadowIsAWhiteRoundSpotThatFadesSmoothlyToClearAtItsRim) {
  const Texture& t = resources.Load<Texture>("textures/effects/BlobShadow");
  ASSERT_EQ(t.Width(), t.Height());
  const int size = t.Width();
  for (RGBA32 p : t.Pixels())
    ASSERT_TRUE(p.r == 255 && p.g == 255 && p.b == 255) << "white everywhere: the material's colour darkens it";
  const auto alphaAt = [&](double angleDegrees, double radius) {  // radius in half widths
    const double a = angleDegrees * 3.14159265358979323846 / 180;
    // Radius 1 at angle 0 gives exactly size, one column past the image; the clamp brings it back
    // to the last one.
    const int x = std::clamp(static_cast<int>((0.5 + 0.5 * radius * std::cos(a)) * size), 0, size - 1);
    const int y = std::clamp(static_cast<int>((0.5 + 0.5 * radius * std::sin(a)) * size), 0, size - 1);
    return static_cast<int>(t.GetPixel(x, y).a);
  };
  EXPECT_GE(alphaAt(0, 0), 250) << "dark in the middle";
  for (int corner : {0, size - 1}) EXPECT_EQ(0, t.GetPixel(corner, corner).a) << "clear in the corners";
  // Round: the same at every angle; soft: going out it never darkens again and never drops by
  // much in one step, so it has no hard edge.
  for (int angle = 0; angle < 360; angle += 45) {
    SCOPED_TRACE(angle);
    EXPECT_LE(alphaAt(angle, 1.0), 8) << "clear at the rim";
    EXPECT_LT(alphaAt(angle, 0.7), alphaAt(angle, 0.4)) << "fading between";
    // Starting from full alpha makes the first step count too: at radius 0.1 the alpha must
    // already be above 175.
    int last = 255;
    // Ten additions of 0.1 end just below 1.0 in double arithmetic, so the loop also looks at the
    // rim.
    for (double r = 0.1; r < 1.0; r += 0.1) {
      const int a = alphaAt(angle, r);
      EXPECT_LE(a, last) << r;
      // Some slack is needed because the same radius falls on differently placed pixels at each
      // angle.
      EXPECT_NEAR(alphaAt(0, r), a, 16) << r << ": round";
      EXPECT_LT(last - a, 80) << r << ": no hard edge";
      last = a;
    }
  }
}

TEST(Texgen, TheSameTexturesComeOutOnEveryRun) {
  const std::filesystem::path again =
      std::filesystem::temp_directory_path() / ("qw-texgen-" + std::to_string(::getpid()));
  std::filesystem::remove_all(again);
  // The quotes keep paths with spaces whole in the shell, and 0 means that the tool ran and
  // reported success.
  ASSERT_EQ(0, std::system(("\"" QW_TEXGEN "\" \"" + again.string() + "\"").c_str()));
  for (const char* name : {"track/Water.png", "track/Water2.png", "track/Chequer.png", "track/Wake.png",
                           "effects/Star.png", "effects/BlobShadow.png"}) {
    SCOPED_TRACE(name);
    const auto made = Files::ReadText(kGenerated.parent_path() / name);
    // Without this, two files that both could not be read would compare equal as empty optionals.
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made, Files::ReadText(again / name));
  }
  std::filesystem::remove_all(again);
}

TEST_F(TrackArt, TheWaterDrawsOpaqueWithItsLighterLayerBlendedOverItAndTheCurveStripsOverBoth) {
  const Material& structure = resources.Load<Material>("materials/track/Structure");
  const Material& water = resources.Load<Material>("materials/track/Water");
  const Material& water2 = resources.Load<Material>("materials/track/Water2");
  const Material& curve = resources.Load<Material>("materials/track/Curve");
  const Material& chequer = resources.Load<Material>("materials/track/Chequer");

  // The body mesh has no texture coordinates: a plain colour.
  EXPECT_EQ(ShaderKind::Lit, structure.Kind());
  // The colour is checked instead, as 233, 238 and 242 of 255, within about a quarter of one step.
  EXPECT_EQ(nullptr, structure.GetMainTexture());
  const RGBA white = structure.Color();
  EXPECT_NEAR(0xE9 / 255.0, white.r, 1e-3);
  EXPECT_NEAR(0xEE / 255.0, white.g, 1e-3);
  EXPECT_NEAR(0xF2 / 255.0, white.b, 1e-3);

  EXPECT_EQ(ShaderKind::Water, water.Kind());
  EXPECT_FALSE(water.IsTransparent());
  // Lower queues are drawn first. The order is checked in pairs: water before the body here, the
  // light layer before the strips further down.
  EXPECT_LT(water.GetRenderQueue(), structure.GetRenderQueue()) << "drawn before the body it hides";
  EXPECT_EQ(&Load("Water"), water.GetMainTexture());

  EXPECT_EQ(ShaderKind::Water, water2.Kind());
  EXPECT_EQ(BlendMode::Alpha, water2.Blend);
  EXPECT_TRUE(water2.IsTransparent());
  EXPECT_EQ(&Load("Water2"), water2.GetMainTexture());

  EXPECT_EQ(ShaderKind::VertexColorTransparent, curve.Kind());
  EXPECT_EQ(BlendMode::Alpha, curve.Blend);
  EXPECT_GT(curve.GetRenderQueue(), water2.GetRenderQueue()) << "strips lie on the water, drawn after it";

  EXPECT_EQ(&Load("Chequer"), chequer.GetMainTexture());
  EXPECT_FALSE(chequer.IsTransparent());
}
