/*
 * Runs the track viewer headless on track files written into a temporary asset folder and checks
 * how the run ends. View hands the path over through the launch options, adds a viewer to the
 * world and steps once; the test then reads the viewer, the captured log and the exit status. A
 * track that loads with its distances on the centreline ends with 0, and load errors or stray
 * distances end with 1.
 */
#include <gtest/gtest.h>

#include "GameComponents.h"
#include "core/Log.h"
#include "physics/PhysicsComponents.h"
#include "render/RenderComponents.h"
#include "scene/LaunchOptions.h"
#include "scene/World.h"
#include "spline/SplineComponents.h"
#include "support/TempAssets.h"
#include "track/Track.h"
#include "track/TrackViewer.h"

using namespace qw;

namespace {

struct Viewer : test::TempAssetsTest {
  void Register(ComponentRegistry& r) override {
    RegisterGameComponents(r);
    RegisterSplineComponents(r);
    RegisterRenderComponents(r);
    RegisterPhysicsComponents(r);
  }

  // Runs the viewer headless on one track file, as `--headless --view-track PATH` does.
  TrackViewer& View(const std::string& path) {
    world.SetResources(resources.get());
    // Starts from fresh options, so a quit request or exit status left by an earlier call in the
    // same test cannot pass for this run's result.
    launch = LaunchOptions{};
    launch.Headless = true;
    launch.Values = {{"--view-track", path}};
    world.SetService(&launch);
    auto& viewer = world.CreateNode("Viewer").AddComponent<TrackViewer>();
    // One step has to be enough for the viewer to load the track, report on it and set the exit
    // status, since the tests read the results straight after.
    world.Step(1.0f / 60);
    return viewer;
  }

  void WriteTrack(const std::string& name, const std::string& trackData) {
    // The points lie on one gentle slope, each half the root of 40 x 40 + 1, so the centreline is
    // about 80.02 long. Distances in the tests are on the track from 0 up to that.
    Write("tracks/" + name, R"({ "components": [ { "type": "CurveSpline", "Points": [[0,0,0],[0,-1,40],[0,-2,80]] },
                                                 { "type": "Track", "TrackData": )" +
                                trackData + " } ] }");
  }

  // Declared before the world, which is given a pointer to it: members are destroyed in reverse
  // order, so the world goes first.
  LaunchOptions launch;
  World world;
};

}  // namespace

TEST_F(Viewer, AGoodTrackIsBuiltAndTheRunEndsWell) {
  LogCapture log;
  WriteTrack("Good", R"({ "StartLineDist": 5, "EndLineDist": 70, "SegmentsCount": 64,
                          "Props": [ { "Type": "LevelJumpRamp", "DistStart": 72 } ] })");
  // Given as a file below the asset folder, the way a designer types it.
  TrackViewer& viewer = View((root / "tracks" / "Good.json").string());
  ASSERT_NE(nullptr, viewer.ViewedTrack());
  EXPECT_NEAR(80.0f, viewer.ViewedTrack()->TrackLength, 0.1f);
  EXPECT_EQ(0, viewer.ProblemCount());
  EXPECT_TRUE(launch.QuitRequested());
  EXPECT_EQ(0, launch.ExitStatus());
}

TEST_F(Viewer, DistancesOffTheCentrelineAreReportedWithTheirField) {
  LogCapture log;
  // Three distances are off the line: 95 and 120 lie past its 80 units and -3 before its start.
  // The start line at 5 and the first prop at 10 are fine, so the count must be exactly 3.
  WriteTrack("Far", R"({ "StartLineDist": 5, "EndLineDist": 95, "SegmentsCount": 64,
                         "Props": [ { "DistStart": 10 }, { "DistStart": 120 } ],
                         "Enemies": [ { "Count": 2, "DistStart": -3 } ] })");
  TrackViewer& viewer = View("tracks/Far");
  EXPECT_EQ(3, viewer.ProblemCount());
  for (const char* field : {"TrackData.EndLineDist", "TrackData.Props[1].DistStart", "TrackData.Enemies[0].DistStart"})
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Far.json: component \"Track\", field \"") + field + "\""))
        << field;
  EXPECT_EQ(1, launch.ExitStatus());
}

TEST_F(Viewer, AnUnreadableTrackEndsTheRunWithTheLoadError) {
  WriteTrack("Bent", R"({ "SegmentsCount": 8, "Curves": [ { "Start": 6, "Length": 3 } ] })");
  Write("tracks/NoLine", R"({ "components": [ { "type": "CurveSpline", "Points": [[0,0,0]] },
                                              { "type": "Track" } ] })");
  struct Case {
    const char* path;
    const char* says;
  };
  // The cases fail at different points: a curve ending at 6 + 3 = 9 of 8 segments, a centreline of
  // a single point, a file that does not exist, and a path outside the asset folder.
  for (const Case& c :
       {Case{"tracks/Bent", "field \"TrackData.Curves[0].Length\""}, Case{"tracks/NoLine", "field \"Points\""},
        Case{"tracks/Missing", "Missing.json"}, Case{"/elsewhere/X.json", "not inside the asset folder"}}) {
    // A new capture for each case, so a message logged for an earlier path cannot satisfy this
    // one.
    LogCapture log;
    TrackViewer& viewer = View(c.path);
    EXPECT_EQ(nullptr, viewer.ViewedTrack()) << c.path;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.says)) << c.path;
    EXPECT_EQ(1, launch.ExitStatus()) << c.path;
  }
  // A file below the asset folder that is not there is named as missing, not as outside.
  LogCapture log;
  View((root / "tracks" / "Gone.json").string());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Gone.json")) << "the missing file is named";
  EXPECT_FALSE(log.Contains(LogLevel::Error, "not inside")) << "and not said to be elsewhere";
  EXPECT_EQ(1, launch.ExitStatus());
}
