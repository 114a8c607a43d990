/*
 * Checks what a built track answers for a distance along it: segment and fraction, position,
 * direction, up and lateral limits. Each test gives a node a spline, lets Setup build the track
 * from it, then compares the answers with values worked out by hand. Segment lookup and lateral
 * limits wrap a distance past the end round to the start, while positions stop at the end.
 */
#include <gtest/gtest.h>

#include <limits>

#include "spline/BezierSpline.h"
#include "support/ExpectMath.h"
#include "track/TrackBuilder.h"
#include "track/TrackSupport.h"

using namespace qw;

namespace {

struct TrackQueries : test::TrackWorld {};

}  // namespace

TEST_F(TrackQueries, DistancesFindTheirSegmentAndFraction) {
  Track& track = MakeStraight(512);
  // The numbers below rest on this: 512 units over the default 256 segments. Distance 5 is then
  // 2.5 segments, index 2 and fraction 0.5, and -1 wraps to 511, index 255 and fraction 0.5.
  ASSERT_FLOAT_EQ(2.0f, track.SegmentLength());
  struct Case {
    float dist;
    int segment;
    float fraction;
  };
  // The track's own length and beyond wrap round to the start; negative distances wrap too.
  const float length = track.TrackLength;
  for (const Case& c :
       {Case{5, 2, 0.5f}, Case{0, 0, 0}, Case{511.5f, 255, 0.75f}, Case{length, 0, 0}, Case{length + 5, 2, 0.5f},
        Case{-1, 255, 0.5f}, Case{std::numeric_limits<float>::quiet_NaN(), 0, 0},
        Case{std::numeric_limits<float>::infinity(), 0, 0}}) {
    // Outside the range of a real fraction, so a call that left it unwritten would fail the check,
    // also for NaN and infinity, which must give 0.
    float fraction = -1;
    const TrackSegment* segment = TrackBuilder::GetTrackSegment(c.dist, track, fraction);
    ASSERT_NE(nullptr, segment) << c.dist;
    EXPECT_EQ(c.segment, segment->Index) << c.dist;
    EXPECT_NEAR(c.fraction, fraction, 1e-4f) << c.dist;
  }
}

TEST_F(TrackQueries, PositionsClampToTheEndWhileLimitsWrapToTheStart) {
  Track& track = MakeTrack({Vec3(0, 0, 0), Vec3(0, 0, 20), Vec3(10, -2, 40)}, [](TrackDetails& d) {
    d.SegmentsCount = 16;
    // The curve sits on the first four segments, so the start is extended and the end is plain.
    // That difference shows whether the limits at the full length came from the start or from the
    // end.
    d.Curves = {{1, 0, 4}};
  });
  Vec3 endDir, dir;
  const Vec3 end = track.GetEndPos(endDir);
  test::ExpectVec(Vec3(10, -2, 40), end, 1e-3f);
  for (float beyond : {track.TrackLength, track.TrackLength + 7.5f, 1e6f}) {
    test::ExpectVec(end, track.GetPosWithDir(beyond, dir), 1e-4f);
    test::ExpectVec(endDir, dir, 1e-4f);
  }
  // At the length itself the lateral limits are those at distance 0: the start of a curve, plain.
  test::ExpectVec(Vec2(-0.925f, 0.925f), track.GetLateralLimits(track.TrackLength), 1e-6f);
  bool extended = false;
  track.GetLateralLimits(track.TrackLength, extended);
  EXPECT_TRUE(extended);
  // Beyond it, the segment of dist minus the length: 1.5 segments into the widening curve.
  const float segment = track.SegmentLength();
  test::ExpectVec(track.GetLateralLimits(1.5f * segment), track.GetLateralLimits(track.TrackLength + 1.5f * segment),
                  1e-5f);
}

TEST_F(TrackQueries, PlainSegmentsAllowTheWaterWidthAndCurvesWidenOnlyTheRight) {
  Track& track = MakeStraight(100, [](TrackDetails& d) {
    d.SegmentsCount = 20;
    // Segments are 100 / 20 = 5 units long, so this curve covers distances 50 to 70. 12.5 falls in
    // segment 2, outside it, and 57.5 is 11.5 segments, the middle of the curve's second one. The
    // right limit there is 0.925 + 0.25 = 1.175.
    d.Curves = {{1, 10, 4}};
  });
  // Starts as the opposite of the expected answer, so the call has to write false itself.
  bool extended = true;
  const Vec2 plain = track.GetLateralLimits(12.5f, extended);
  EXPECT_FLOAT_EQ(-0.925f, plain.x);
  EXPECT_FLOAT_EQ(0.925f, plain.y);
  EXPECT_FALSE(extended);
  // Halfway through the curve's second segment: between its joint widenings 0.0732 and 0.4268.
  const Vec2 wide = track.GetLateralLimits(55 + 2.5f, extended);
  EXPECT_TRUE(extended);
  EXPECT_FLOAT_EQ(-0.925f, wide.x);
  EXPECT_NEAR(0.925f + (0.0732f + 0.4268f) / 2, wide.y, 1e-3f);
}

TEST_F(TrackQueries, UpIsTheLookRotationsUpAlongTheSlope) {
  // The centreline drops at 45 degrees along (0, -1, 1), so the up at right angles to it is (0, 1,
  // 1) normalised. World up would fail both checks.
  Track& track = MakeTrack({Vec3(0, 0, 0), Vec3(0, -10, 10)});
  Vec3 dir, up;
  track.GetPosWithDirAndUp(3, dir, up);
  test::ExpectVec(Math::Normalized(Vec3(0, 1, 1)), up, 1e-4f);
  EXPECT_NEAR(0.0f, Math::Dot(up, Math::Normalized(dir)), 1e-5f);
}

TEST_F(TrackQueries, TheCurveComponentWinsOverANodeSpline) {
  Node& both = world.CreateNode("Both");
  auto& bezier = both.AddComponent<BezierSpline>();
  // The two splines differ in length, 50 here against 30 for the curve, so the track's length
  // tells which was used. This one is added first, so being first on the node does not decide it.
  bezier.Knots = {{Vec3(0, 0, 0), Vec3(0), Vec3(0)}, {Vec3(50, 0, 0), Vec3(0), Vec3(0)}};
  bezier.Refresh();
  auto& curve = both.AddComponent<CurveSpline>();
  curve.Points = {Vec3(0, 0, 0), Vec3(0, 0, 30)};
  curve.Refresh();
  auto& first = both.AddComponent<Track>();
  first.TrackData.SegmentsCount = 8;
  ASSERT_TRUE(first.Setup(nullptr));
  EXPECT_NEAR(30.0f, first.TrackLength, 1e-3f);

  // A node spline alone: its positions are relative to its node, which is added (only translated).
  Node& only = world.CreateNode("NodeSpline");
  only.SetPosition(Vec3(5, 1, 0));
  auto& spline = only.AddComponent<BezierSpline>();
  spline.Knots = {{Vec3(0, 0, 0), Vec3(0), Vec3(0)}, {Vec3(0, 0, 40), Vec3(0), Vec3(0)}};
  spline.Refresh();
  auto& second = only.AddComponent<Track>();
  second.TrackData.SegmentsCount = 8;
  ASSERT_TRUE(second.Setup(nullptr));
  EXPECT_NEAR(40.0f, second.TrackLength, 1e-3f);
  test::ExpectVec(Vec3(5, 1, 10), second.GetPos(10), 1e-3f);
  // 100 is past the 40 units of the spline, so the position stops at its end, with the node's
  // offset still added.
  test::ExpectVec(Vec3(5, 1, 40), second.GetPos(100), 1e-3f);
}

TEST_F(TrackQueries, ATrackWithoutACentrelineSaysSoAndAnswersItsNode) {
  LogCapture log;
  Node& node = world.CreateNode("Bare");
  node.SetPosition(Vec3(1, 2, 3));
  auto& track = node.AddComponent<Track>();
  EXPECT_FALSE(track.Setup(nullptr));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "has no centreline"));
  test::ExpectVec(Vec3(1, 2, 3), track.GetPos(10), 0);
  test::ExpectVec(Vec2(0.0f), track.GetLateralLimits(10), 0);
}
