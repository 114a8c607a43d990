/*
 * Tests BezierSpline as a path walked by distance rather than by curve parameter. BezierRig puts
 * knots into a component before adding it to a node, and the cases compare its length, locations
 * and tangents with shapes whose answers are known: straight lines and a quarter circle. Answers
 * are in the knots' own space, and the length is a stored measurement that changes only on
 * Refresh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Log.h"
#include "scene/World.h"
#include "spline/BezierSpline.h"
#include "spline/SplineSupport.h"
#include "support/AllocationCounter.h"
#include "support/ExpectMath.h"

using namespace qw;
using test::ExpectVec;

namespace {

// The handle length that makes a cubic bezier follow a quarter circle most closely.
constexpr float kQuarterHandle = 0.5522847498f;

struct BezierRig {
  World world;
  Node& node = world.CreateNode("Path");
  BezierSpline* spline = nullptr;
  // Awake measures the knots, so they go in before the component does.
  explicit BezierRig(std::vector<BezierKnot> knots, Vec3 at = Vec3(0.0f)) {
    node.SetLocalPlacement(at, kIdentity);
    auto made = std::make_unique<BezierSpline>();
    made->Knots = std::move(knots);
    // AddComponent takes over ownership; the rig keeps a plain pointer into the node, valid as
    // long as the world is.
    spline = &static_cast<BezierSpline&>(node.AddComponent(std::move(made)));
  }
};

// Runs from (r, 0, 0) to (0, 0, r) about the origin. Handles are offsets from their knot, not
// positions: for r = 5 the first knot's out-handle is about (0, 0, 2.76).
std::vector<BezierKnot> QuarterCircle(float r) {
  return {{{r, 0, 0}, {0, 0, 0}, {0, 0, kQuarterHandle * r}}, {{0, 0, r}, {kQuarterHandle * r, 0, 0}, {0, 0, 0}}};
}

}  // namespace

TEST(BezierSplineTest, AStraightBezierIsWalkedEvenlyWhateverItsHandles) {
  // Handles along the line pull the parameter unevenly; none at all make the ends stand still.
  const std::vector<BezierKnot> cases[] = {
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 2}}, {{0, 0, 10}, {0, 0, -5}, {0, 0, 1}}, {{0, 0, 16}, {0, 0, -1}, {0, 0, 0}}},
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 0, 16}, {0, 0, 0}, {0, 0, 0}}},
  };
  for (const auto& knots : cases) {
    // The node stands well away from the origin, yet the expected answers below start at (0, 0,
    // 0): its placement must not enter into them.
    BezierRig rig(knots, {100, 0, -20});  // the node's own place is the game's business
    EXPECT_NEAR(16.0f, rig.spline->Length(), 1e-4f);
    for (float d : {0.0f, 0.5f, 4.0f, 10.0f, 13.3f, 16.0f}) {
      ExpectVec({0, 0, d}, rig.spline->GetLocationAtDistance(d));
      ExpectVec(Dir::Forward, rig.spline->GetTangentAtDistance(d));
    }
    // Distances outside 0 to 16 are held to the nearer end.
    ExpectVec({0, 0, 0}, rig.spline->GetLocationAtDistance(-3.0f));
    ExpectVec({0, 0, 16}, rig.spline->GetLocationAtDistance(99.0f));
  }
}

TEST(BezierSplineTest, AQuarterCircleHasItsLengthAndIsWalkedEvenly) {
  const float r = 5.0f;
  BezierRig rig(QuarterCircle(r));
  const float length = rig.spline->Length();
  // For r = 5 the true arc is about 7.854, and the tolerance of a thousandth allows about 0.008
  // for the cubic and its sampling.
  EXPECT_NEAR(Math::kPi / 2.0f * r, length, 0.001f * length);
  // Symmetric about 45 degrees: half the length is half the turn.
  ExpectVec(Vec3(1, 0, 1) * (r / std::sqrt(2.0f)), rig.spline->GetLocationAtDistance(0.5f * length), 2e-3f);
  for (int i = 0; i <= 10; ++i) {
    const float d = length * static_cast<float>(i) / 10.0f;
    const Vec3 p = rig.spline->GetLocationAtDistance(d);
    EXPECT_NEAR(r, glm::length(p), 2e-3f);
    EXPECT_NEAR(0.0f, Math::Dot(p, rig.spline->GetTangentAtDistance(d)), 1e-2f) << "tangent across the radius";
  }
  const auto at = [&](float d) { return rig.spline->GetLocationAtDistance(d); };
  // From 10% to 35% of the distance must cover 25% of the length; uneven walking would show here
  // even if the total were right.
  EXPECT_NEAR(0.25f * length, test::MeasuredLength(at, 0.1f * length, 0.35f * length), 1e-3f * length);
}

TEST(BezierSplineTest, TheLengthIsTheOneMeasuredAtAwakeOrRefresh) {
  BezierRig rig(QuarterCircle(1.0f));
  const float small = rig.spline->Length();
  rig.spline->Knots = QuarterCircle(3.0f);
  // Exact equality is meant: editing Knots alone must leave the stored length untouched.
  EXPECT_EQ(small, rig.spline->Length());
  rig.spline->Refresh();
  EXPECT_NEAR(3.0f * small, rig.spline->Length(), 1e-4f);
  // A distance of 10 lies beyond the new arc of about 4.71, so the answer is the new last knot.
  ExpectVec({0, 0, 3}, rig.spline->GetLocationAtDistance(10.0f));
}

TEST(BezierSplineTest, TooFewKnotsFromCodeAreLoggedOnceAndAnswerTheFirstKnot) {
  LogCapture log;
  BezierRig rig({{{1, 2, 3}, {0, 0, 0}, {0, 0, 0}}});
  EXPECT_EQ(0.0f, rig.spline->Length());
  ExpectVec({1, 2, 3}, rig.spline->GetLocationAtDistance(4.0f));
  ExpectVec(Dir::Forward, rig.spline->GetTangentAtDistance(4.0f));
  rig.spline->Knots.clear();
  // The second bad measurement, now with no knots at all, answers the origin and must not log
  // again: the single error counted below spans both.
  rig.spline->Refresh();
  ExpectVec({0, 0, 0}, rig.spline->GetLocationAtDistance(0.0f));
  EXPECT_EQ(1, log.Count(LogLevel::Error));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Knots\": a bezier spline needs at least two knots"));
}

TEST(BezierSplineTest, QueriesAllocateNothing) {
  BezierRig rig(QuarterCircle(4.0f));
  const float length = rig.spline->Length();
  const std::int64_t before = AllocationCount();
  Vec3 sum(0.0f);
  for (int i = 0; i < 1000; ++i) {
    const float d = length * static_cast<float>(i) / 1000.0f;
    // Adding up the answers keeps them in use, and the finite check afterwards covers the whole
    // run.
    sum += rig.spline->GetLocationAtDistance(d) + rig.spline->GetTangentAtDistance(d);
  }
  EXPECT_EQ(before, AllocationCount());
  EXPECT_TRUE(IsFinite(sum));
}
