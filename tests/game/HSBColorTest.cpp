#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "presentation/HSBColor.h"

using namespace qw;

namespace {

constexpr float kPerDegree = 0.0027777778f;

void ExpectColor(const RGBA& expected, const RGBA& actual, float tolerance = 1e-6f) {
  EXPECT_NEAR(expected.r, actual.r, tolerance);
  EXPECT_NEAR(expected.g, actual.g, tolerance);
  EXPECT_NEAR(expected.b, actual.b, tolerance);
  EXPECT_NEAR(expected.a, actual.a, tolerance);
}

void ExpectHsb(const HSBColor& expected, const HSBColor& actual, float tolerance = 1e-6f) {
  EXPECT_NEAR(expected.h, actual.h, tolerance);
  EXPECT_NEAR(expected.s, actual.s, tolerance);
  EXPECT_NEAR(expected.b, actual.b, tolerance);
  EXPECT_NEAR(expected.a, actual.a, tolerance);
}

}  // namespace

TEST(HSBColor, ToColorWalksTheSixHueSectors) {
  struct Case {
    HSBColor hsb;
    RGBA expected;
  };
  // Brightness 0.8 and saturation 0.5: max 0.8, min 0.4, so the ramping channel is midway at
  // the middle of each sector.
  const std::vector<Case> cases = {
      {{0.0f, 1, 1, 0.3f}, {1, 0, 0, 0.3f}},
      {{1.0f / 3.0f, 1, 1}, {0, 1, 0}},  // the boundary rounds to a hair past 120 degrees
      {{2.0f / 3.0f, 1, 1}, {0, 0, 1}},
      {{1.0f, 1, 1}, {1, 0, 0}},  // a full turn is the last sector, still red
      {{30 * kPerDegree, 0.5f, 0.8f}, {0.8f, 0.6f, 0.4f}},
      {{90 * kPerDegree, 0.5f, 0.8f}, {0.6f, 0.8f, 0.4f}},
      {{150 * kPerDegree, 0.5f, 0.8f}, {0.4f, 0.8f, 0.6f}},
      {{210 * kPerDegree, 0.5f, 0.8f}, {0.4f, 0.6f, 0.8f}},
      {{270 * kPerDegree, 0.5f, 0.8f}, {0.6f, 0.4f, 0.8f}},
      {{330 * kPerDegree, 0.5f, 0.8f}, {0.8f, 0.4f, 0.6f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hsb.ToString());
    ExpectColor(c.expected, HSBColor::ToColor(c.hsb), 1e-5f);
    ExpectColor(c.expected, c.hsb.ToColor(), 1e-5f);
  }
}

TEST(HSBColor, ToColorGreyBlackAndClamping) {
  EXPECT_EQ(RGBA(0.4f, 0.4f, 0.4f, 0.5f), HSBColor(0.5f, 0.0f, 0.4f, 0.5f).ToColor());
  EXPECT_EQ(RGBA(1, 1, 1, 1), HSBColor(0.5f, 0.0f, 1.5f).ToColor());            // grey is clamped too
  EXPECT_EQ(RGBA(0, 0, 0, 0.7f), HSBColor(1.01f, 0.5f, 1.0f, 0.7f).ToColor());  // past a full turn
  EXPECT_EQ(RGBA(0, 0, 0, 1), HSBColor(4.0f, 1.0f, 1.0f).ToColor());
  // A negative hue lands in the first sector and its negative green is clamped.
  EXPECT_EQ(RGBA(1, 0, 0, 1), HSBColor(-0.1f, 1.0f, 1.0f).ToColor());
  // Brightness above 1 is clamped per channel; alpha is never clamped.
  ExpectColor({1.0f, 0.8f, 0.0f, 2.0f}, HSBColor(30 * kPerDegree, 1.0f, 1.6f, 2.0f).ToColor());
}

TEST(HSBColor, FromColorPicksTheHueRuleByTheLargestChannel) {
  struct Case {
    RGBA color;
    HSBColor expected;
  };
  const std::vector<Case> cases = {
      {{1, 0, 0, 0.25f}, {0, 1, 1, 0.25f}},
      {{1, 1, 0}, {60 * kPerDegree, 1, 1}},  // green and red tie: the green rule
      {{0, 0.8f, 0.4f}, {150 * kPerDegree, 1, 0.8f}},
      {{0, 1, 1}, {180 * kPerDegree, 1, 1}},
      {{0.2f, 0.4f, 0.8f}, {220 * kPerDegree, 0.75f, 0.8f}},
      {{1, 0.2f, 0.6f}, {330 * kPerDegree, 0.8f, 1}},  // red largest, blue above green
      {{1, 0.5f, 0}, {30 * kPerDegree, 1, 1}},
      {{0.4f, 0.4f, 0.4f, 0.9f}, {0, 0, 0.4f, 0.9f}},
      {{0, 0, 0, 0.7f}, {0, 0, 0, 0.7f}},
      {{-1.0f, -0.5f, -2.0f, 1.0f}, {0, 0, 0, 1}},  // nothing above zero reads as black
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.ToString());
    ExpectHsb(c.expected, HSBColor::FromColor(c.color), 1e-5f);
  }
  // Yellow lands exactly on 60 degrees in the game's hue unit.
  EXPECT_EQ(HSBColor(60.0f * kPerDegree, 1.0f, 1.0f), HSBColor::FromColor({1, 1, 0}));
}

TEST(HSBColor, ConversionsRoundTrip) {
  const std::vector<RGBA> colors = {
      {0.9f, 0.3f, 0.1f, 1.0f}, {0.2f, 0.7f, 0.3f, 0.5f}, {0.1f, 0.2f, 0.9f, 0.0f}, {0.6f, 0.1f, 0.5f, 1.0f}};
  for (const RGBA& color : colors) {
    const HSBColor hsb(color);
    EXPECT_EQ(HSBColor::FromColor(color), hsb);
    ExpectColor(color, hsb.ToColor(), 1e-5f);
  }
}

TEST(HSBColor, LerpGoesTheShortWayRoundTheHueCircle) {
  struct Case {
    float from, to, t, expected;
  };
  const std::vector<Case> cases = {
      {0.0f, 0.9f, 0.5f, 0.95f},   // across red, not through cyan at 0.45
      {0.9f, 0.0f, 0.5f, 0.95f},   // the same, the other way
      {0.9f, 0.1f, 0.75f, 0.05f},  // past a full turn, wrapped back
      {0.1f, 0.9f, 0.75f, 0.95f},  // below zero, wrapped forward
      {0.2f, 0.4f, 0.5f, 0.3f},    // no wrap needed
      {0.2f, 0.4f, 3.0f, 0.4f},    // t is clamped
      {0.2f, 0.4f, -1.0f, 0.2f},   // from below too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " at " << c.t);
    const HSBColor out = HSBColor::Lerp({c.from, 1, 1}, {c.to, 1, 1}, c.t);
    EXPECT_NEAR(c.expected, out.h, 1e-5f);
  }
}

TEST(HSBColor, LerpKeepsTheHueOfTheColourfulEnd) {
  struct Case {
    HSBColor a, b;
    HSBColor expected;  // at t = 0.5
  };
  const std::vector<Case> cases = {
      {{0.2f, 0.4f, 0.6f, 1.0f}, {0.4f, 0.8f, 1.0f, 0.0f}, {0.3f, 0.6f, 0.8f, 0.5f}},
      // Black has neither hue nor saturation: both come from the other end unblended.
      {{0.3f, 0.2f, 0.0f, 0.5f}, {0.6f, 0.8f, 1.0f, 1.0f}, {0.6f, 0.8f, 0.5f, 0.75f}},
      {{0.6f, 0.8f, 1.0f, 1.0f}, {0.3f, 0.2f, 0.0f, 0.5f}, {0.6f, 0.8f, 0.5f, 0.75f}},
      // Grey has no hue, but its saturation still blends.
      {{0.3f, 0.0f, 0.5f, 1.0f}, {0.7f, 0.8f, 1.0f, 1.0f}, {0.7f, 0.4f, 0.75f, 1.0f}},
      {{0.7f, 0.8f, 1.0f, 1.0f}, {0.3f, 0.0f, 0.5f, 1.0f}, {0.7f, 0.4f, 0.75f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a.ToString() + " -> " + c.b.ToString());
    ExpectHsb(c.expected, HSBColor::Lerp(c.a, c.b, 0.5f), 1e-5f);
  }
  // Brightness and alpha are clamped like everything else.
  ExpectHsb({0.4f, 0.8f, 1.0f, 0.0f}, HSBColor::Lerp({0.2f, 0.4f, 0.6f, 1.0f}, {0.4f, 0.8f, 1.0f, 0.0f}, 7.0f));
}

TEST(HSBColor, LerpOfAWildHueStillEndsOnTheWheel) {
  // Corrupt data must not hang the curve builder: the wrap has to finish and land in 0..1 (a
  // regression shows up as this test timing out).
  const HSBColor out = HSBColor::Lerp({1e12f, 1, 1}, {0.5f, 1, 1}, 0.5f);
  EXPECT_GE(out.h, 0.0f);
  EXPECT_LE(out.h, 1.0f);
}

TEST(HSBColor, ToStringShowsHueSaturationBrightnessOnly) {
  EXPECT_EQ("H:0.5 S:1 B:0.25", HSBColor(0.5f, 1.0f, 0.25f, 0.7f).ToString());
  EXPECT_EQ("H:0.33333334 S:0 B:2.5e-05", HSBColor(1.0f / 3.0f, 0.0f, 2.5e-5f).ToString());
}
