/*
 * Tests CurveSpline as a curve through given points, queried by distance in world space. CurveRig
 * hangs the curve under two nodes, so the cases can move, turn and scale it at either level.
 * Expected values come from straight lines, from chord sums along the curve itself, or from a
 * second rig. The curve measures itself at the first query, not when the component is added; later
 * edits to Points need Refresh, while changes to the node are picked up without it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/Log.h"
#include "scene/World.h"
#include "spline/CurveSpline.h"
#include "spline/SplineSupport.h"
#include "support/AllocationCounter.h"
#include "support/ExpectMath.h"

using namespace qw;
using test::ExpectVec;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Uneven spacing, a hairpin-ish turn, a climb and a near-straight run: a track designers would draw.
const std::vector<Vec3> kBendy = {{0, 0, 0},  {10, 0, 0},  {12, 0, 4},  {8, 1, 6},  {3, 0, 5},
                                  {2, 0, 14}, {20, 2, 16}, {40, 0, 15}, {41, 0, 30}};

// The members build on one another in declaration order: world, parent, node, curve. Points are
// filled in after the component is already live, which works because nothing has been queried yet;
// the same holds for SamplesPerSpan when a test sets it right after construction.
struct CurveRig {
  World world;
  Node& parent = world.CreateNode("Level");
  Node& node = world.CreateNode("Track", &parent);
  CurveSpline& curve = node.AddComponent<CurveSpline>();
  explicit CurveRig(std::vector<Vec3> points) { curve.Points = std::move(points); }
  // Asks the curve for positions at even distances and adds up the chords, so it checks the
  // distance mapping against the geometry instead of against TotalLength.
  float Measured(float a, float b) const {
    return test::MeasuredLength([&](float d) { return curve.GetPositionAtDistance(d); }, a, b);
  }
};

}  // namespace

TEST(CurveSplineTest, EvenlySpacedPointsOnALineGiveTheExactLine) {
  struct Case {
    Vec3 direction;
    float spacing;
    int samples;
  };
  // Directions must be unit length for the distances to hold: (1, 2, -2) has length 3, hence the
  // division. The last case takes a single sample per span, enough for a line with even spacing.
  const Case cases[] = {{Dir::Forward, 10.0f, 16}, {Vec3(1, 2, -2) / 3.0f, 2.5f, 16}, {Dir::Right, 7.0f, 1}};
  for (const Case& c : cases) {
    std::vector<Vec3> points;
    for (int i = 0; i < 8; ++i) points.push_back(Vec3(5, 1, -3) + c.direction * (c.spacing * static_cast<float>(i)));
    CurveRig rig(points);
    rig.curve.SamplesPerSpan = c.samples;
    // Eight points make seven spans, so a spacing of 2.5 gives 17.5.
    const float length = 7.0f * c.spacing;
    EXPECT_NEAR(length, rig.curve.TotalLength(), 1e-4f);
    for (float d : {0.0f, 0.37f, c.spacing, 3.3f * c.spacing, length - 0.01f, length}) {
      Vec3 tangent;
      ExpectVec(points[0] + c.direction * d, rig.curve.GetPositionAndTangentAtDistance(d, tangent));
      ExpectVec(c.direction, tangent, 1e-5f);
    }
  }
}

TEST(CurveSplineTest, EqualStepsOfDistanceAreEqualLengthsAlongABendyCurve) {
  CurveRig rig(kBendy);
  const float length = rig.curve.TotalLength();
  const float step = length / 40.0f;
  for (int i = 0; i < 40; ++i) {
    const float a = step * static_cast<float>(i);
    // Each fortieth may be off by half a percent, while the whole length is held to a tenth of a
    // percent below.
    EXPECT_NEAR(step, rig.Measured(a, a + step), 0.005f * step) << "step " << i;
  }
  EXPECT_NEAR(length, rig.Measured(0.0f, length), 0.001f * length);
}

TEST(CurveSplineTest, PassesThroughEveryPointWithUnitTangentsAlongItsTravel) {
  CurveRig rig(kBendy);
  const float length = rig.curve.TotalLength();
  ExpectVec(kBendy.front(), rig.curve.GetPositionAtDistance(0.0f));
  ExpectVec(kBendy.back(), rig.curve.GetPositionAtDistance(length));
  // Mirrored ends: the curve leaves along its first chord and arrives along its last.
  ExpectVec(Math::Normalized(kBendy[1] - kBendy[0]), rig.curve.GetTangentAtDistance(0.0f));
  ExpectVec(Math::Normalized(kBendy[8] - kBendy[7]), rig.curve.GetTangentAtDistance(length));

  std::vector<float> closest(kBendy.size(), kInf);
  const int steps = 20000;
  for (int i = 0; i <= steps; ++i) {
    const float d = length * static_cast<float>(i) / steps;
    Vec3 tangent;
    const Vec3 p = rig.curve.GetPositionAndTangentAtDistance(d, tangent);
    for (std::size_t k = 0; k < kBendy.size(); ++k) closest[k] = std::min(closest[k], Math::Distance(p, kBendy[k]));
    // Compares the tangent with a central difference on every 500th sample. Both ends are left out
    // because d - h or d + h would be clamped there and the difference would no longer be centred.
    if (i % 500 == 0 && i > 0 && i < steps) {
      const float h = 1e-2f;
      const Vec3 ahead = rig.curve.GetPositionAtDistance(d + h) - rig.curve.GetPositionAtDistance(d - h);
      EXPECT_NEAR(1.0f, glm::length(tangent), 1e-5f);
      ExpectVec(Math::Normalized(ahead), tangent, 2e-3f);
    }
  }
  // Samples lie length / steps apart, so a point on the curve is at most half that from the
  // nearest one; 0.6 leaves a little room for rounding.
  for (std::size_t k = 0; k < kBendy.size(); ++k) EXPECT_LT(closest[k], 0.6f * length / steps) << "point " << k;
}

TEST(CurveSplineTest, DistancesOutsideTheCurveAreClampedToItsEnds) {
  CurveRig rig(kBendy);
  const float length = rig.curve.TotalLength();
  // Infinity has to clamp like a finite overshoot, which lets other tests pass kInf to mean the
  // end of the curve.
  for (float d : {-5.0f, -kInf}) {
    ExpectVec(kBendy.front(), rig.curve.GetPositionAtDistance(d));
    ExpectVec(rig.curve.GetTangentAtDistance(0.0f), rig.curve.GetTangentAtDistance(d));
  }
  for (float d : {length + 5.0f, kInf}) {
    ExpectVec(kBendy.back(), rig.curve.GetPositionAtDistance(d));
    ExpectVec(rig.curve.GetTangentAtDistance(length), rig.curve.GetTangentAtDistance(d));
  }
}

TEST(CurveSplineTest, AnswersInWorldSpaceThroughTheNodesPlacement) {
  CurveRig local(kBendy);
  CurveRig placed(kBendy);
  const Quat turn = Math::Euler(20, 75, -10);
  placed.parent.SetLocalPosition({100, -3, 40});
  placed.parent.SetLocalScale(Vec3(2.0f));
  placed.node.SetLocalPlacement({1, 2, 3}, turn);
  const float length = local.curve.TotalLength();
  // The parent's scale of 2 doubles the world length, so distance d on the unplaced curve
  // corresponds to 2 * d on the placed one: local 3 is asked for as 6.
  EXPECT_NEAR(2.0f * length, placed.curve.TotalLength(), 1e-4f * length);
  for (float d : {0.0f, 3.0f, 17.5f, length * 0.7f, length}) {
    Vec3 localTangent, tangent;
    const Vec3 expected = placed.node.TransformPoint(local.curve.GetPositionAndTangentAtDistance(d, localTangent));
    ExpectVec(expected, placed.curve.GetPositionAndTangentAtDistance(2.0f * d, tangent), 2e-3f);
    ExpectVec(placed.node.TransformDirection(localTangent), tangent, 1e-4f);
  }

  // A stretched, turned straight line: stretch and turn both reach the answers.
  CurveRig line({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
  line.node.SetLocalRotation(Math::AngleAxis(90, Dir::Up));
  line.node.SetLocalScale({3, 1, 1});
  EXPECT_NEAR(30.0f, line.curve.TotalLength(), 1e-4f);
  // The scale stretches 10 units along x to 30, and the quarter turn about up carries +x to -z, so
  // 12 world units along the line end at z = -12.
  ExpectVec({0, 0, -12}, line.curve.GetPositionAtDistance(12.0f));
  ExpectVec(Dir::Back, line.curve.GetTangentAtDistance(12.0f));
}

TEST(CurveSplineTest, MovingTheNodeAfterAQueryMovesTheAnswersAndTurningItRemeasures) {
  CurveRig rig(kBendy);
  const float length = rig.curve.TotalLength();
  const Vec3 before = rig.curve.GetPositionAtDistance(20.0f);
  const Vec3 tangentBefore = rig.curve.GetTangentAtDistance(20.0f);

  rig.parent.SetLocalPosition({-50, 7, 300});
  rig.node.SetLocalPosition({1, 0, 0});
  EXPECT_NEAR(length, rig.curve.TotalLength(), 1e-4f);
  // The parent is neither turned nor scaled, so the two moves simply add: -50 + 1 gives -49 in x.
  // A shift leaves length and tangents as they were.
  ExpectVec(before + Vec3(-49, 7, 300), rig.curve.GetPositionAtDistance(20.0f));
  ExpectVec(tangentBefore, rig.curve.GetTangentAtDistance(20.0f));

  rig.node.SetLocalScale(Vec3(0.5f));
  rig.node.SetLocalRotation(Math::AngleAxis(180, Dir::Up));
  // Halving the scale must halve the length without a call to Refresh, so a measurement taken
  // under the old scale cannot be reused.
  EXPECT_NEAR(0.5f * length, rig.curve.TotalLength(), 1e-4f * length);
  ExpectVec(rig.node.TransformPoint(kBendy.back()), rig.curve.GetPositionAtDistance(kInf));
}

TEST(CurveSplineTest, RefreshTakesUpEditedPoints) {
  CurveRig rig({{0, 0, 0}, {0, 0, 10}});
  // This query makes the curve measure the two-point line, so the edit that follows meets an
  // existing measurement that Refresh has to replace.
  EXPECT_NEAR(10.0f, rig.curve.TotalLength(), 1e-4f);
  rig.curve.Points = kBendy;
  rig.curve.Refresh();
  CurveRig fresh(kBendy);
  EXPECT_NEAR(fresh.curve.TotalLength(), rig.curve.TotalLength(), 1e-4f);
  ExpectVec(fresh.curve.GetPositionAtDistance(33.0f), rig.curve.GetPositionAtDistance(33.0f));
}

TEST(CurveSplineTest, BadPointsFromCodeAreLoggedOnceAndAnswerTheFirstPoint) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<Vec3> points;
    Vec3 answer;  // in world space, the node standing at (0, 0, 5) turned to face +x
    const char* field;
  };
  // The quarter turn carries local +x to world -z, so a first point of (1, 0, 0) lands at z = 5 -
  // 1 = 4. With no points, or a first point that is not a number, the answer is the node's own
  // position.
  const Case cases[] = {{{}, {0, 0, 5}, "\"Points\""},
                        {{{1, 0, 0}}, {0, 0, 4}, "\"Points\""},
                        {{{1, 0, 0}, {2, 0, 0}, {2, 0, 0}}, {0, 0, 4}, "\"Points[2]\": point 2 repeats point 1"},
                        {{{nan, 0, 0}, {2, 0, 0}}, {0, 0, 5}, "\"Points[0]\""}};
  for (const Case& c : cases) {
    LogCapture log;
    CurveRig rig(c.points);
    rig.node.SetLocalPlacement({0, 0, 5}, Math::AngleAxis(90, Dir::Up));
    for (float d : {-1.0f, 0.0f, 3.0f, nan}) {
      Vec3 tangent;
      ExpectVec(c.answer, rig.curve.GetPositionAndTangentAtDistance(d, tangent));
      // Without a usable curve the tangent falls back to the node's forward, which the turn points
      // along +x.
      ExpectVec(Dir::Right, tangent);
    }
    // Turning the node between queries would make a good curve measure again; a bad one must
    // neither do so with a second error nor report a length.
    rig.node.SetLocalRotation(Math::AngleAxis(45, Dir::Up));
    EXPECT_EQ(0.0f, rig.curve.TotalLength());
    EXPECT_EQ(1, log.Count(LogLevel::Error));
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.field)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
  }
}

TEST(CurveSplineTest, QueriesAllocateNothingOnceMeasuredEvenWhenTheNodeMovesOrTurns) {
  std::vector<Vec3> points;
  for (int i = 0; i < 60; ++i) points.emplace_back(std::sin(0.3f * i) * 20.0f, 0.0f, 8.0f * i);
  CurveRig rig(points);
  // The first query does the measuring and any allocation that goes with it, so it stays ahead of
  // the count.
  const float length = rig.curve.TotalLength();
  const std::int64_t before = AllocationCount();
  Vec3 sum(0.0f), tangent;
  for (int i = 0; i < 1000; ++i) {
    // Moves and turns the node on every 100th pass, ten times in all: at i = 100 it goes to z =
    // 100 with a turn of 10 degrees. Taking up the new placement must reuse the memory already
    // held.
    if (i % 100 == 0) rig.node.SetLocalPlacement({0, 0, static_cast<float>(i)}, Math::AngleAxis(i * 0.1f, Dir::Up));
    sum += rig.curve.GetPositionAndTangentAtDistance(length * static_cast<float>(i) / 1000.0f, tangent) + tangent;
    sum += rig.curve.GetPositionAtDistance(1.0f) + rig.curve.GetTangentAtDistance(2.0f);
  }
  EXPECT_EQ(before, AllocationCount());
  EXPECT_TRUE(IsFinite(sum));
}
