// The track maker: the piece walker's geometry, the faults a piece list is refused for (named where
// they sit), what it places along the measured centreline, and the committed track templates
// matching what their piece lists make today.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/Files.h"
#include "scene/Node.h"
#include "spline/CurveSpline.h"
#include "trackgen/Numbers.h"
#include "trackgen/PiecePlan.h"
#include "trackgen/PieceWalker.h"
#include "trackgen/TemplateWriter.h"
#include "trackgen/TrackLayout.h"

using namespace trackgen;

namespace {

// These three makers set only the fields their kind uses and leave the rest at Piece's defaults.
// Tests that want ramps or ducks set them on the returned copy.
Piece Straight(double length) {
  Piece p;
  p.kind = PieceKind::Straight;
  p.length = length;
  return p;
}
// The angle is in degrees and its sign is the direction: negative turns left, positive right.
Piece Bend(double angle, double radius) {
  Piece p;
  p.kind = PieceKind::Bend;
  p.angle = angle;
  p.radius = radius;
  return p;
}
// The height is how far the floor falls, so it is given as a positive number.
Piece Drop(double length, double height) {
  Piece p;
  p.kind = PieceKind::Drop;
  p.length = length;
  p.height = height;
  return p;
}

// Builds the plan directly, without ParsePlan, so its slope, start and finish keep TrackPlan's
// defaults. Several tests below pass the default of 128 segments again as a plain number, so the
// two must change together.
TrackPlan Plan(std::vector<Piece> pieces, int segments = 128) {
  TrackPlan plan;
  plan.name = "Test";
  plan.segments = segments;
  plan.pieces = std::move(pieces);
  return plan;
}

// The problem a plan is refused for, or a failure when it is accepted.
template <class Make>
std::string Refusal(Make make) {
  // Only PlanError counts as a refusal. Any other exception passes through and fails the test in
  // GoogleTest.
  try {
    make();
  } catch (const PlanError& e) {
    return e.what();
  }
  // This failure does not stop the test. The empty text returned next then fails the caller's
  // comparison as well.
  ADD_FAILURE() << "accepted";
  return "";
}

// The tolerance is for the straight-line distance between the points, not for each axis.
void ExpectNear(const Point& expected, const Point& actual, double tolerance, const char* what) {
  EXPECT_NEAR(0, glm::distance(expected, actual), tolerance)
      << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// Returns an empty folder named by the process, so that runs side by side do not meet. Nothing
// removes it by itself: the test has to do so at its end.
std::filesystem::path TempFolder(const char* name) {
  const auto folder = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

TEST(PieceWalker, EachPieceEndsWhereItsShapeSaysHeadingTheRightWay) {
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
    Point end, heading;
  };
  // The ends follow from the circle's centre, one radius to the side of the start. A left bend of
  // radius 12 turns round (-12, 0, 0) and a quarter of it ends at (-12, 0, 12); a half turn of
  // radius 6 ends two radii across. In the last case the straight reaches z 10, the bend round
  // (10, 0, 10) ends at (10, 0, 20), and 5 more along +x give (15, 0, 20).
  const Case cases[] = {
      {"a straight runs along +z", {Straight(10)}, {0, 0, 10}, {0, 0, 1}},
      {"a left bend turns towards -x", {Bend(-90, 12)}, {-12, 0, 12}, {-1, 0, 0}},
      {"a right bend turns towards +x", {Bend(90, 12)}, {12, 0, 12}, {1, 0, 0}},
      {"a half turn comes back alongside", {Bend(-180, 6)}, {-12, 0, 0}, {0, 0, -1}},
      {"a drop lowers the floor by its height", {Drop(12, 2.5)}, {0, -2.5, 12}, {0, 0, 1}},
      {"pieces follow on", {Straight(10), Bend(90, 10), Straight(5)}, {15, 0, 20}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With no slope, only a drop can change the height, so the expected points stay simple.
    const Walk walk = WalkPieces(c.pieces, 0);
    ASSERT_EQ(c.pieces.size(), walk.pieceEnd.size());
    ExpectNear({0, 0, 0}, walk.points.front(), 1e-12, "start");
    ExpectNear(c.end, walk.points.back(), 1e-9, "end");
    ExpectNear(c.heading, walk.endDirection, 1e-9, "heading");
  }
}

TEST(PieceWalker, PointsFollowTheArcCloselyEnoughForTheCurveThroughThem) {
  for (const Piece& bend : {Bend(-90, 10), Bend(60, 40), Bend(170, 5)}) {
    SCOPED_TRACE(bend.angle);
    // The straight in front moves the bend away from the origin, so the walker has to carry its
    // position into the second piece.
    const Walk walk = WalkPieces({Straight(7), bend}, 0);
    // The bend starts at (0, 0, 7) heading along +z, so its centre lies one radius to the left or
    // right of that point.
    const Point centre{bend.angle < 0 ? -bend.radius : bend.radius, 0, 7};
    // PieceStart and pieceEnd are indices into the points, and both end points belong to the arc.
    for (std::size_t i = walk.PieceStart(1); i <= walk.pieceEnd[1]; ++i)
      EXPECT_NEAR(bend.radius, glm::distance(centre, walk.points[i]), 1e-9) << "point " << i << " is off the arc";
    for (std::size_t i = 1; i < walk.points.size(); ++i) {
      const Point step = walk.points[i] - walk.points[i - 1];
      EXPECT_LE(glm::length(step), kMaxStep + 1e-9);
      // A turn is measured between two steps, so both must lie within the bend. The first pair
      // skipped here is the last step of the straight and the first of the bend.
      if (i > walk.PieceStart(1) + 1) {
        const double turn = glm::dot(glm::normalize(step), glm::normalize(walk.points[i - 1] - walk.points[i - 2]));
        // Rounding can lift the dot product of two unit vectors slightly above 1, where acos gives
        // NaN and the comparison would fail; min prevents that.
        EXPECT_LE(std::acos(std::min(1.0, turn)), kMaxTurnDegrees * std::acos(-1.0) / 180 + 1e-9);
      }
    }
  }
}

TEST(PieceWalker, TheFloorFallsByTheSlopeEverywhereAndADropEasesInAndOut) {
  const Walk walk = WalkPieces({Straight(30), Drop(12, 2.4)}, 0.02);
  EXPECT_NEAR(-0.6, walk.points[walk.pieceEnd[0]].y, 1e-12) << "the slope over the straight";
  // The slope goes on beneath the drop: 30 at 0.02 is 0.6, 12 more is 0.24, and with the drop's
  // own 2.4 the floor ends 3.24 down.
  EXPECT_NEAR(-0.6 - 0.24 - 2.4, walk.points.back().y, 1e-12) << "the slope and the drop";
  // The drop's four steps: gentle, steep, steep, gentle.
  std::vector<double> fall;
  // Stops one short of the piece's last point, because each fall reads the point after it.
  for (std::size_t i = walk.PieceStart(1); i < walk.pieceEnd[1]; ++i)
    fall.push_back(walk.points[i].y - walk.points[i + 1].y);
  ASSERT_EQ(4u, fall.size());
  EXPECT_NEAR(fall[0], fall[3], 1e-12);
  EXPECT_NEAR(fall[1], fall[2], 1e-12);
  // Each end step falls less than half as far as a middle one, although all of them include their
  // share of the slope.
  EXPECT_LT(2 * fall[0], fall[1]);
}

TEST(PiecePlan, FaultsAreNamedWhereTheySit) {
  struct Case {
    const char* json;
    const char* problem;
  };
  // Pieces are counted from 0, so the fault in the fourth one is at pieces[3]. Where a value
  // breaks two rules the order of the checks shows: 10.5 segments is reported as out of range,
  // while 100.5 is in range and gets as far as the rule for whole numbers.
  const Case cases[] = {
      {R"({"pieces": [["straight", 10], ["straight", 10], ["straight", 10], ["bend", -60]]})",
       "pieces[3]: a bend needs an angle and a radius"},
      {R"({"pieces": [["straight"]]})", "pieces[0]: a straight needs a length"},
      {R"({"pieces": [["drop", 12, "deep"]]})", "pieces[0]: a drop needs a length and a height"},
      {R"({"pieces": [["loop", 3]]})", R"(pieces[0]: unknown piece "loop" (straight, bend, drop))"},
      {R"({"pieces": [7]})", R"(pieces[0]: a piece is a list that starts with its kind, e.g. ["straight", 20])"},
      {R"({"pieces": [["bend", -60, 2]]})", "pieces[0]: a bend's radius must be from 5 to 100 (got 2)"},
      {R"({"pieces": [["bend", 0, 20]]})", "pieces[0]: a bend's angle cannot be 0 (use a straight)"},
      {R"({"pieces": [["drop", 10, 6]]})", "pieces[0]: a drop's height must be from 0.1 to 4 (got 6)"},
      {R"({"pieces": [["bend", 30, 20, {"ducks": 2}]]})", "pieces[0].ducks: ducks go on straights"},
      {R"({"pieces": [["straight", 2, {"ducks": 3}], ["bend", 30, 20]]})",
       "pieces[0].ducksAt: the ducks must start on their straight (at most 2, here 3)"},
      {R"({"pieces": [["straight", 20, {"ramp": "Jump"}]]})",
       "pieces[0].ramp: expected a prop type (JumpRamp, HighJumpRamp, LevelJumpRamp, Post, StaticJumpRamp, or none)"},
      {R"({"pieces": [["straight", 20, {"rampAt": 25}]]})",
       "pieces[0].rampAt: expected a number from 0 to 20 (got 25)"},
      {R"({"pieces": [["straight", 20, {"rmp": 1}]]})",
       R"(pieces[0]: unknown option "rmp" (ramp, rampAt, ducks, ducksAt))"},
      {R"({"segments": 10.5, "pieces": [["straight", 20]]})", "segments: expected a number from 16 to 4096 (got 10.5)"},
      {R"({"segments": 100.5, "pieces": [["straight", 20]]})", "segments: expected a whole number (got 100.5)"},
      {R"({"ducks": {"Speed": 1}, "pieces": [["straight", 20]]})",
       R"(ducks: unknown key "Speed" (ActivateInterval, ForwardSpeed, LateralTime))"},
      {R"({"piece": []})", R"(unknown key "piece" (segments, slope, start, finish, curveWidthScale, ducks, pieces))"},
      {R"({})", "pieces: missing: a track needs a list of pieces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The whole text is compared, so rewording a message, or adding a ramp type or an option to
    // the lists it quotes, means changing the case here.
    EXPECT_EQ(c.problem, Refusal([&] { ParsePlan(c.json, "Bad"); }));
  }
  // Only the beginning is fixed, since what follows describes where the parsing failed.
  EXPECT_TRUE(Refusal([] { ParsePlan("{ \"pieces\": [", "Bad"); }).starts_with("not valid JSON: "));
  // A number too large for a double, and nesting deep enough to exhaust the stack, are refused as
  // unreadable files before any piece is looked at.
  const std::string deep = std::string(R"({"pieces": [["straight", 20, )") + std::string(20000, '{');
  // Where 282 comes from: the text before the braces is 29 characters long and leaves three levels
  // open. 253 braces fill the 256 levels, and the next one, at offset 29 + 253, is one too deep.
  // The closed and the unclosed text give the same answer, so the depth is refused before the
  // missing brackets are noticed.
  const std::pair<std::string, std::string> unreadable[] = {
      {R"({"slope": 1e999, "pieces": [["straight", 20]]})", "cannot be read: "},
      {R"({"pieces": [["straight", -1e999]]})", "cannot be read: "},
      {deep + std::string(20000, '}') + "]]}", "nested deeper than 256 arrays and objects (at byte 282)"},
      {deep, "nested deeper than 256 arrays and objects (at byte 282)"},
  };
  for (const auto& [json, problem] : unreadable) {
    // Cut short, or a failure would print tens of thousands of braces.
    SCOPED_TRACE(json.substr(0, 60));
    const std::string refusal = Refusal([&] { ParsePlan(json, "Bad"); });
    EXPECT_TRUE(refusal.starts_with(problem)) << refusal;
  }
}

TEST(PiecePlan, OptionsReachTheirPiece) {
  const TrackPlan plan = ParsePlan(R"({"segments": 300, "slope": 0.03, "ducks": {"ForwardSpeed": 0.7},
      "pieces": [["straight", 20, {"ramp": "Post", "rampAt": 4}], ["bend", -60, 18], ["drop", 12, 2.5],
                 ["straight", 30, {"ducks": 3, "ducksAt": 5, "ramp": "none"}]]})",
                                   "Glen");
  EXPECT_EQ("Glen", plan.name);
  EXPECT_EQ(300, plan.segments);
  EXPECT_EQ(0.03, plan.slope);
  EXPECT_EQ(0.7, plan.ducks.forwardSpeed);
  // The ducks object in the text names only ForwardSpeed, so giving the object must not reset its
  // other values.
  EXPECT_EQ(0.6, plan.ducks.activateInterval) << "unnamed values keep their defaults";
  ASSERT_EQ(4u, plan.pieces.size());
  EXPECT_EQ("Post", plan.pieces[0].ramp);
  EXPECT_EQ(4, plan.pieces[0].rampAt);
  EXPECT_EQ(-60, plan.pieces[1].angle);
  EXPECT_EQ(18, plan.pieces[1].radius);
  EXPECT_EQ(2.5, plan.pieces[2].height);
  EXPECT_EQ(3, plan.pieces[3].ducks);
  EXPECT_EQ(5, plan.pieces[3].ducksAt);
  // Kept as a word and not turned into an empty ramp, so that a straight cleared on purpose can be
  // told from one that says nothing and may be given a ramp by the layout.
  EXPECT_EQ("none", plan.pieces[3].ramp);
}

TEST(TrackLayout, AFlumeThatRunsIntoItselfIsRefusedNamingBothPieces) {
  // Three quarters of a turn to the left bring the last straight across the first.
  const std::string problem = Refusal([] { LayOut(Plan({Straight(20), Bend(-270, 10), Straight(40)})); });
  // The first straight ends at (0, 0, 20). The bend round (-10, 0, 20) comes out at (-10, 0, 10)
  // heading along +x, so the last straight crosses x 0 at z 10, the middle of the first. The later
  // piece is the one blamed. The distance between the two parts of the message is left open.
  EXPECT_TRUE(problem.starts_with("pieces[2]: the flume comes within ")) << problem;
  EXPECT_TRUE(problem.ends_with(" units of pieces[0] (parts must keep 4 apart)")) << problem;
  // The tightest half turn keeps its two sides 10 apart: a sharp bend is not a crossing.
  EXPECT_NO_THROW(LayOut(Plan({Straight(60), Bend(-180, 5), Straight(60)})));
}

TEST(TrackLayout, PiecesAreFoundOnTheMeasuredCurveAndTightLeftBendsAreWidenedWhereTheBoatIsOut) {
  const TrackPlan plan =
      Plan({Straight(40), Bend(-90, 10), Straight(40), Bend(90, 10), Straight(40), Bend(-90, 30), Straight(40)});
  const Layout layout = LayOut(plan);
  const double quarter = std::acos(-1.0) / 2;
  // A quarter turn of radius 10 is 15.71 long and one of radius 30 is 47.12. The layout measures
  // along the curve through the points, not along the true arc, hence the tolerance.
  const double lengths[] = {40, quarter * 10, 40, quarter * 10, 40, quarter * 30, 40};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_NEAR(lengths[i], layout.pieceEnd[i] - layout.pieceStart[i], 0.05) << i;
  EXPECT_DOUBLE_EQ(layout.length, layout.pieceEnd.back());

  // Piece 1 is the tight left bend, piece 3 the right one and piece 5 the left one of radius 30.
  // Only the first may give a curve.
  ASSERT_EQ(1u, layout.curves.size()) << "neither the right bend nor the gentle left one is widened";
  const CurveRange curve = layout.curves[0];
  // RideBend takes degrees and length for each bend of a ride, with left turns positive here
  // although the piece itself has -90. It is given the measured length, so that its result can be
  // compared with the layout's own to the segment.
  const BendRide ride = RideBend({{90, layout.pieceEnd[1] - layout.pieceStart[1]}});
  ASSERT_TRUE(ride.reaches);
  EXPECT_GT(ride.enter, 0) << "the boat needs part of the bend to get out to the edge";
  // The curve starts in the segment where the boat reaches the edge, at enter past the bend's
  // start, and not where the bend itself begins.
  EXPECT_EQ(layout.SegmentOf(layout.pieceStart[1] + ride.enter, plan.segments), curve.start);
  EXPECT_GT(curve.start, layout.SegmentOf(layout.pieceStart[1], plan.segments));
  // The range is a start and a count, so its last segment is start + length - 1: a start of 40 and
  // a length of 6 cover 40 to 45.
  EXPECT_EQ(layout.SegmentOf(layout.pieceEnd[1], plan.segments), curve.start + curve.length - 1)
      << "ridden to the bend's end";
  // The curve's segments lie on the bend: the centreline there is on the arc round (-10, y, 40).
  const auto node = qw::Node::NewTemplate("Centreline");
  // The component the game uses measures the points, so this also shows that segments counted by
  // the tool lie in the same place there.
  auto& spline = node->AddComponent<qw::CurveSpline>();
  for (const Point& p : layout.points) spline.Points.emplace_back(p.x, p.y, p.z);
  const float segment = static_cast<float>(layout.length) / static_cast<float>(plan.segments);
  // The last segment is left out: the bend ends somewhere within it, so its middle may already be
  // on the straight.
  for (int s = curve.start; s < curve.start + curve.length - 1; ++s) {
    const qw::Vec3 at = spline.GetPositionAtDistance((static_cast<float>(s) + 0.5f) * segment);
    // Adding 10 and taking away 40 moves the arc's centre to the origin. Height is ignored, as the
    // floor may slope.
    EXPECT_NEAR(10, glm::length(qw::Vec2(at.x + 10, at.z - 40)), 0.05) << "segment " << s;
  }
}

TEST(TrackLayout, ABoatIsThrownOutSoonerByTighterBendsAndCarriesItsDriftIntoTheNextOne) {
  struct Case {
    double angle, radius;
    bool reaches;
  };
  // Radius 15 at top speed turns the boat under a degree a thirtieth of a second: no push at all.
  const Case cases[] = {{90, 9, true}, {90, 11, true}, {90, 13, true}, {90, 16, false}, {45, 30, false}};
  // Starting from 0 makes the first ride need some distance as well. The cases that reach the edge
  // must stay sorted by radius for this comparison to mean anything.
  double lastEnter = 0;
  for (const Case& c : cases) {
    // The length is that of the arc, pi times radius times angle over 180: 90 degrees at radius 9
    // is 14.14.
    const BendRide ride = RideBend({{c.angle, std::acos(-1.0) * c.radius * c.angle / 180}});
    EXPECT_EQ(c.reaches, ride.reaches) << c.radius;
    if (!ride.reaches) continue;
    EXPECT_GT(ride.enter, lastEnter) << "a wider bend takes longer to throw the boat out, radius " << c.radius;
    lastEnter = ride.enter;
  }
  // Too short on its own, but the second left bend finds the boat already drifting.
  const double short8 = std::acos(-1.0) * 10 * 30 / 180;
  EXPECT_FALSE(RideBend({{30, short8}}).reaches);
  // Each bend is 5.24 long. The three together make the 15.7 of a quarter turn of radius 10, and
  // they reach the edge only because the drift is carried from one to the next.
  EXPECT_TRUE(RideBend({{30, short8}, {30, short8}, {30, short8}}).reaches);

  const Layout joined = LayOut(Plan({Straight(40), Bend(-45, 10), Bend(-45, 10), Straight(40)}));
  ASSERT_EQ(1u, joined.curves.size()) << "one ride, one curve";
  // The end, one past the last segment, comes from the second bend, so the curve runs on over the
  // joint between the two.
  EXPECT_EQ(joined.SegmentOf(joined.pieceEnd[2], 128) + 1, joined.curves[0].start + joined.curves[0].length);

  const Layout last = LayOut(Plan({Straight(70), Bend(-90, 10)}));
  ASSERT_EQ(1u, last.curves.size());
  EXPECT_GE(last.curves[0].start, 0);
  // The bend ends exactly where the track does, which as a plain division would be segment 128.
  // Segments are numbered 0 to 127, so the end must be held to the last one.
  EXPECT_EQ(128, last.curves[0].start + last.curves[0].length) << "never past the last segment";
}

TEST(TrackLayout, RampsStandBeforeBendsOnLongStraightsOrWhereAskedAndTheLevelRampJustPastTheFinish) {
  // The three special straights: one that names its ramp and place, one that refuses a ramp, and
  // one that carries ducks.
  Piece asked = Straight(30);
  asked.ramp = "Post";
  asked.rampAt = 4;
  Piece clear = Straight(30);
  clear.ramp = "none";
  Piece ducks = Straight(30);
  ducks.ducks = 3;
  ducks.ducksAt = 6;
  // Counted from 0, the asked ramp is on piece 4, the cleared straight is 6 and the ducks are on
  // 8. The checks below use these numbers, so a piece added in front shifts them.
  const TrackPlan plan = Plan({Straight(40), Bend(-30, 30), Straight(10), Bend(30, 30), asked, Bend(-30, 30), clear,
                               Bend(30, 30), ducks, Drop(12, 2), Straight(30)});
  const Layout layout = LayOut(plan);
  EXPECT_EQ(10, layout.startLine);
  // The finish is counted back from the measured end of the track, so it moves when any piece
  // changes length.
  EXPECT_DOUBLE_EQ(layout.length - 9, layout.finishLine);
  // No ramp on the short straight, on the cleared one, before a drop, or at the end of the track.
  const std::vector<std::pair<std::string, double>> expected = {
      {"JumpRamp", layout.pieceEnd[0] - 5},
      {"Post", layout.pieceStart[4] + 4},
      {"LevelJumpRamp", layout.finishLine + 2.5},
  };
  // The count is compared first: it catches a ramp placed where none belongs, and it keeps the
  // loop within both lists.
  ASSERT_EQ(expected.size(), layout.props.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].first, layout.props[i].type) << i;
    EXPECT_DOUBLE_EQ(expected[i].second, layout.props[i].distance) << i;
  }
  ASSERT_EQ(1u, layout.ducks.size());
  EXPECT_EQ(3, layout.ducks[0].count);
  EXPECT_DOUBLE_EQ(layout.pieceStart[8] + 6, layout.ducks[0].distance);

  // A ramp asked for behind the start line is refused.
  Piece early = Straight(40);
  // Distance 3 lies on this straight, so the piece alone is in order. Only the layout can refuse
  // it, because it knows that the race starts at 10. The message is compared up to the finish
  // line, whose place is measured.
  early.ramp = "JumpRamp";
  early.rampAt = 3;
  EXPECT_TRUE(Refusal([&] {
                LayOut(Plan({early, Straight(60)}));
              }).starts_with("pieces[0]: the ramp at 3 lies outside the race (start line 10, finish line "));
}

TEST(TemplateWriter, NumbersAreRoundedAndWrittenShortest) {
  // Rounding comes first, then zeros at the end are dropped: 299.99999 becomes 300 without a
  // decimal point. A small negative value that rounds to nothing loses its sign too and is written
  // as 0, not -0.
  const std::pair<double, const char*> cases[] = {{3.0, "3"},       {-0.0004, "0"}, {12.3456, "12.346"},
                                                  {-7.25, "-7.25"}, {0.05, "0.05"}, {299.99999, "300"}};
  for (auto [value, text] : cases) EXPECT_EQ(text, FormatNumber(value, 3)) << value;
  EXPECT_EQ("12.35", FormatNumber(12.3456, 2));
}

TEST(TemplateWriter, TheGameMeasuresTheWrittenCentrelineAsTheToolDid) {
  // Uneven angles and radii, so that the coordinates have to be rounded when written. Round ones
  // could hide a difference between the points measured and the points stored.
  const TrackPlan plan = Plan({Straight(40), Bend(-75, 17.3), Drop(13, 2.7), Bend(40, 23.1), Straight(40)}, 200);
  const Layout layout = LayOut(plan);
  const auto json = qw::Json::parse(WriteTemplate(plan, layout));
  // Components are found by their place in the list: the spline first, the track's data second.
  // Swapping them in the writer breaks these reads.
  const qw::Json& points = json["components"][0]["Points"];
  ASSERT_EQ(layout.points.size(), points.size());
  const auto node = qw::Node::NewTemplate("Read");
  auto& spline = node->AddComponent<qw::CurveSpline>();
  for (const qw::Json& p : points) spline.Points.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
  // Exact equality is meant. It holds only if the layout measures the points as they will be
  // written, after rounding; measured before, the length would differ slightly and every distance
  // taken from it with it.
  EXPECT_EQ(static_cast<float>(layout.length), spline.TotalLength()) << "the same points to the last bit";
  const qw::Json& data = json["components"][1]["TrackData"];
  // The finish line is 9 before the end, and the template stores it to two decimals.
  EXPECT_EQ(Rounded(spline.TotalLength() - 9.0, 2), data["EndLineDist"].get<double>());
  EXPECT_EQ(200, data["SegmentsCount"]);
  EXPECT_EQ(layout.curves.size(), data["Curves"].size());
  EXPECT_EQ(layout.props.size(), data["Props"].size());
}

TEST(Trackgen, AFaultyPieceFileIsNamedAndNothingIsWrittenForIt) {
  const auto folder = TempFolder("qw-trackgen-bad");
  std::filesystem::create_directories(folder / "tracks");
  std::ofstream(folder / "tracks" / "Bad.json")
      << R"({"pieces": [["straight", 10], ["straight", 10], ["straight", 10], ["bend", -60]]})";
  // The command changes into the folder first, so the tool is given a relative path and the
  // expected message does not depend on where the temporary folder is. The first argument is the
  // output folder, the rest are piece lists.
  const std::string command = "cd \"" + folder.string() + "\" && \"" QW_TRACKGEN "\" out tracks/Bad.json 2> err.txt";
  // std::system returns a wait status, in which exit code 1 is 256; the macro takes the code out
  // of it.
  EXPECT_EQ(1, WEXITSTATUS(std::system(command.c_str())));
  EXPECT_EQ("tracks/Bad.json: pieces[3]: a bend needs an angle and a radius\n",
            qw::Files::ReadText(folder / "err.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder / "out" / "Bad.json"));

  // A good list whose template cannot be written (its folder would sit below a file) fails too.
  std::ofstream(folder / "tracks" / "Good.json") << R"({"pieces": [["straight", 120]]})";
  std::ofstream(folder / "blocker") << "a file, not a folder";
  const std::string blocked =
      "cd \"" + folder.string() + "\" && \"" QW_TRACKGEN "\" blocker/out tracks/Good.json 2> err2.txt";
  EXPECT_EQ(1, WEXITSTATUS(std::system(blocked.c_str())));
  // An error file that is missing counts as empty text, so the search fails the test where reading
  // an empty optional would not be valid.
  EXPECT_NE(std::string::npos, qw::Files::ReadText(folder / "err2.txt").value_or("").find("cannot be written"));
  std::filesystem::remove_all(folder);
}

TEST(Trackgen, TheCommittedTrackTemplatesAreWhatTheirPieceListsMake) {
  const std::filesystem::path pieces = QW_TRACK_PIECES_DIR, committed = std::filesystem::path(QW_ASSETS_DIR) / "tracks";
  // Sets, because a folder is listed in no fixed order: sorted names can be compared directly and
  // are passed to the tool in the same order each time.
  std::set<std::string> lists, templates;
  for (const auto& entry : std::filesystem::directory_iterator(pieces))
    if (entry.path().extension() == ".json") lists.insert(entry.path().filename().string());
  for (const auto& entry : std::filesystem::directory_iterator(committed))
    if (entry.path().extension() == ".json") templates.insert(entry.path().filename().string());
  EXPECT_EQ(lists, templates) << "every piece list has its template in assets/tracks, and no template is left over";
  // Two empty folders would agree with each other, and the loops below would then check nothing.
  ASSERT_FALSE(lists.empty());

  const auto folder = TempFolder("qw-trackgen-again");
  std::string command = "\"" QW_TRACKGEN "\" \"" + folder.string() + "\"";
  // All lists go to a single run of the tool, each path in quotes so that spaces do not split it.
  for (const std::string& name : lists) command += " \"" + (pieces / name).string() + "\"";
  // Only the normal output is thrown away. Errors still reach the test's log, where they explain
  // an exit code other than 0.
  ASSERT_EQ(0, std::system((command + " > /dev/null").c_str()));
  for (const std::string& name : lists) {
    SCOPED_TRACE(name);
    // The contents are compared byte for byte, so even a change in how the writer formats numbers
    // needs the committed templates made again.
    EXPECT_EQ(qw::Files::ReadText(committed / name), qw::Files::ReadText(folder / name))
        << "assets/tracks/" << name << " is out of step with its piece list: build the `tracks` target";
  }
  std::filesystem::remove_all(folder);
}
