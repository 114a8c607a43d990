// The browser canvas's drawn size: the pixel ratio up to its cap, and a render scale that steps
// down on a slow device and never climbs back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/CanvasScale.h"

namespace qw {
namespace {

void Frames(CanvasScale& scale, std::size_t count, float seconds) {
  for (std::size_t i = 0; i < count; ++i) scale.AddFrame(seconds);
}

TEST(CanvasScale, ThePixelRatioIsCappedAndNeverBelowOne) {
  CanvasScale scale;
  struct Case {
    float ratio, expected;
  };
  for (Case c :
       {Case{1.0f, 1.0f}, Case{1.5f, 1.5f}, Case{3.0f, 2.0f}, Case{0.5f, 1.0f},
        Case{std::numeric_limits<float>::quiet_NaN(), 1.0f}, Case{std::numeric_limits<float>::infinity(), 1.0f}})
    EXPECT_FLOAT_EQ(scale.PixelScale(c.ratio), c.expected) << c.ratio;
  EXPECT_EQ(scale.DrawnPixels(390.0, 3.0f), 780);
  EXPECT_EQ(scale.DrawnPixels(0.0, 3.0f), 1);
  EXPECT_EQ(scale.DrawnPixels(1e9, 3.0f), 16384);
}

TEST(CanvasScale, SlowFramesStepTheRenderScaleDownToItsFloor) {
  CanvasScale scale;
  Frames(scale, CanvasScale::kWindow - 1, 0.05f);
  EXPECT_FLOAT_EQ(scale.RenderScale(), 1.0f) << "a decision waits for a whole window of frames";
  scale.AddFrame(0.05f);
  EXPECT_FLOAT_EQ(scale.RenderScale(), 0.8f);
  EXPECT_EQ(scale.DrawnPixels(390.0, 2.0f), 624);
  Frames(scale, CanvasScale::kWindow * 10, 0.05f);
  EXPECT_FLOAT_EQ(scale.RenderScale(), 0.5f);
  Frames(scale, CanvasScale::kWindow * 3, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(scale.RenderScale(), 0.5f) << "it never climbs back, so the picture does not pulse";
}

TEST(CanvasScale, FastFramesStallsAndAFewHitchesKeepTheFullScale) {
  CanvasScale scale;
  for (std::size_t i = 0; i < CanvasScale::kWindow * 4; ++i) scale.AddFrame(i % 3 == 0 ? 0.04f : 1.0f / 60.0f);
  Frames(scale, CanvasScale::kWindow * 4, 2.0f);  // a hidden tab's gaps say nothing about drawing
  Frames(scale, CanvasScale::kWindow * 2, 0.0f);
  EXPECT_FLOAT_EQ(scale.RenderScale(), 1.0f);
}

}  // namespace
}  // namespace qw
