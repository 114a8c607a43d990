/*
 * Checks the record that lays out a track, built in code and read from asset files. The plain
 * tests ask a hand-filled record for its defaults and curve sides. The fixture writes each layout
 * into a template beside a straight centreline and loads it, so a refused layout comes back as the
 * text of the AssetError.
 */
#include <gtest/gtest.h>

#include "GameComponents.h"
#include "physics/PhysicsComponents.h"
#include "render/RenderComponents.h"
#include "spline/SplineComponents.h"
#include "support/TempAssets.h"
#include "track/Track.h"

using namespace qw;

TEST(TrackDetails, ADefaultRecordDescribesAPlainFlume) {
  TrackDetails d;
  EXPECT_EQ(256, d.SegmentsCount);
  EXPECT_EQ(2.0f, d.BaseWidth);
  EXPECT_EQ(1.85f, d.WaterWidth);
  EXPECT_EQ(32, d.PoleCount);
  EXPECT_TRUE(d.Curves.empty() && d.Props.empty() && d.Enemies.empty());
  EXPECT_EQ(0, d.GetExtendedSide(0));
}

TEST(TrackDetails, ASegmentTakesTheSideOfTheFirstCurveHoldingIt) {
  TrackDetails d;
  // Each curve is side, start, length and holds start up to start + length - 1, so the first holds
  // 10 to 13. A curve of side 0 still ends the search: 20 lies in the second and the last, and
  // gets 0. The curve of length 0 holds nothing, so 30 gets 0, not 1.
  d.Curves = {{2, 10, 4}, {0, 20, 3}, {1, 30, 0}, {3, 12, 10}};
  struct Case {
    int segment;
    int side;
  };
  for (const Case& c : {Case{9, 0}, Case{10, 2}, Case{13, 2}, Case{14, 3},  // the earlier curve wins the overlap
                        Case{19, 3}, Case{20, 0}, Case{21, 0}, Case{23, 0}, Case{30, 0}, Case{-1, 0}}) {
    EXPECT_EQ(c.side, d.GetExtendedSide(c.segment)) << c.segment;
  }
}

namespace {

struct TrackTemplates : test::TempAssetsTest {
  void Register(ComponentRegistry& r) override {
    RegisterGameComponents(r);
    RegisterSplineComponents(r);
    RegisterRenderComponents(r);
    RegisterPhysicsComponents(r);
  }
  // Each layout in a file of its own: the store keeps what it loaded.
  std::string LoadError(const std::string& trackData) {
    const std::string name = "tracks/T" + std::to_string(m_count++);
    Write(name, R"({ "components": [ { "type": "CurveSpline", "Points": [[0,0,0],[0,0,50]] },
                                           { "type": "Track", "TrackData": )" +
                    trackData + " } ] }");
    try {
      resources->LoadTemplate(name);
    } catch (const AssetError& e) {
      return e.what();
    }
    return "";
  }
  int m_count = 0;
};

}  // namespace

TEST_F(TrackTemplates, LayoutsTheBuilderCannotIndexAreRefusedNamingTheField) {
  // A curve may end with the track: 6 + 4 - 1 = 9 is the last index of 10 segments, while 7 + 4
  // below runs one past it.
  EXPECT_EQ("", LoadError(R"({ "SegmentsCount": 10, "Curves": [ { "Start": 6, "Length": 4 } ] })"));
  struct Case {
    const char* data;
    const char* field;
  };
  for (const Case& c :
       {Case{R"({ "SegmentsCount": 0 })", "TrackData.SegmentsCount"},
        Case{R"({ "SegmentsCount": -4 })", "TrackData.SegmentsCount"},
        Case{R"({ "SegmentsCount": 2049 })", "TrackData.SegmentsCount"},
        // Two meshes a widened segment on top of a body mesh a segment: 2000 + 2 x 30 is over the budget.
        Case{R"({ "SegmentsCount": 2000, "Curves": [ { "Start": 0, "Length": 30 } ] })", "TrackData.Curves"},
        Case{R"({ "SegmentsCount": 10, "Curves": [ {}, { "Start": 7, "Length": 4 } ] })", "TrackData.Curves[1].Length"},
        Case{R"({ "Curves": [ { "Start": -1, "Length": 2 } ] })", "TrackData.Curves[0].Start"},
        Case{R"({ "Curves": [ { "Start": 5, "Length": 2147483647 } ] })", "TrackData.Curves[0].Length"}}) {
    const std::string error = LoadError(c.data);
    EXPECT_NE(std::string::npos, error.find("tracks/T")) << error;
    EXPECT_NE(std::string::npos, error.find("component \"Track\"")) << error;
    // The closing quote makes the match exact: a message about "TrackData.Curves[0].Length" does
    // not pass for "TrackData.Curves".
    EXPECT_NE(std::string::npos, error.find(std::string("field \"") + c.field + "\"")) << error;
  }
}
