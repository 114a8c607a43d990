/*
 * Puts a LevelViewer into a test world the way a command line would, then checks what it built,
 * what it logged and how it asked the program to end. Each test goes through View, which fills the
 * launch options, creates a camera and a viewer, and runs one frame. Results come back through the
 * viewer, through LogCapture and through the shared launch options, whose exit status is 0 for a
 * good level, 1 for problems in the data and 2 for a bad level number.
 */
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "core/Log.h"
#include "level/LevelViewer.h"
#include "render/Camera.h"
#include "scene/LaunchOptions.h"

using namespace qw;

namespace {

struct LevelViewing : test::LevelFixture {
  // Runs the viewer as `--headless --view-level N` does.
  LevelViewer& View(const std::string& level, bool headless = true) {
    // Starting from fresh options clears the quit request and exit status of an earlier View in
    // the same test, so what is read afterwards belongs to this run.
    launch = LaunchOptions{};
    launch.Headless = headless;
    launch.Values = {{"--view-level", level}};
    world.SetService(&launch);
    Node& camera = world.CreateNode("Main Camera");
    camera.AddComponent<Camera>();
    auto& viewer = world.CreateNode("Viewer").AddComponent<LevelViewer>();
    // One frame is enough for the viewer to read the options and build its levels, so callers can
    // check results as soon as View returns.
    world.Step(1.0f / 60);
    return viewer;
  }

  // The world is handed the address of these options, so they are a member that lives on after
  // View returns.
  LaunchOptions launch;
};

}  // namespace

TEST_F(LevelViewing, BuildsTheLevelAndTheNextOneActiveAndEndsWellWhenHeadless) {
  WriteSettings(64, 32, 256, R"([ { "TrackTemplate": "tracks/Straight", "SceneTemplate": "levels/Plain" },
                                  { "TrackTemplate": "tracks/Straight", "SceneTemplate": "levels/Plain" } ])");
  LogCapture log;
  LevelViewer& viewer = View("3");
  ASSERT_NE(nullptr, viewer.ViewedLevel(0));
  ASSERT_NE(nullptr, viewer.ViewedLevel(1));
  EXPECT_EQ(3, viewer.ViewedLevel(0)->Index());
  EXPECT_EQ(4, viewer.ViewedLevel(1)->Index());
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(viewer.ViewedLevel(i)->IsActive()) << i;
    EXPECT_FALSE(viewer.ViewedLevel(i)->PropPool()->ActiveObjects.empty()) << i;
  }
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Level placed at ")) << "the second follows the first";
  // The message shows the last logged line as a hint; the empty check keeps back() from being
  // called on an empty list.
  EXPECT_EQ(0, viewer.ProblemCount()) << (log.Lines().empty() ? "" : log.Lines().back().text);
  EXPECT_TRUE(launch.QuitRequested());
  EXPECT_EQ(0, launch.ExitStatus());
}

TEST_F(LevelViewing, WithAWindowTheCameraFliesOnFromTheFirstTrackToTheSecond) {
  LevelViewer& viewer = View("0", false);
  EXPECT_FALSE(launch.QuitRequested());
  Camera* camera = world.Root().GetComponentInChildren<Camera>();
  const Vec3 first = camera->GetNode().Position();
  viewer.Speed = 50;
  for (int i = 0; i < 30; ++i) world.Step(0.1f);  // 150 units: past the first track's 100
  const Vec3 later = camera->GetNode().Position();
  EXPECT_GT(glm::length(later - first), 20.0f);
  // Now over the second level's track, which starts 16 past the first one's end.
  Vec3 forward;
  const Vec3 end = viewer.ViewedLevel(0)->GetTrackEndPos(forward);
  // A positive dot product with the track's end direction means the camera is beyond the plane
  // through the first track's end.
  EXPECT_GT(glm::dot(later - end, forward), 0.0f);
}

TEST_F(LevelViewing, EachProblemIsNamedByFileAndField) {
  WriteTrack("tracks/Straight", R"("PoleCount": 4, "Props": [ { "Type": "Post", "DistStart": 30 },
                                                             { "Type": "JumpRamp", "DistStart": 140 } ])");
  // The third number is the MaxPickups that the last expected message complains about; the first
  // test passes 256 here and gets no problem.
  WriteSettings(64, 32, 3);
  LogCapture log;
  LevelViewer& viewer = View("0");
  for (const char* says : {"Straight.json: component \"Track\", field \"TrackData.Props[0].Type\": Post",
                           "Straight.json: component \"Track\", field \"TrackData.Props[1].DistStart\"",
                           "GameSettings.json: component \"GameSettings\", field \"MaxPickups\": 3 is too few"})
    EXPECT_TRUE(log.Contains(LogLevel::Error, says)) << says;
  // At least three, since the same data may give rise to further problems.
  EXPECT_GE(viewer.ProblemCount(), 3);
  EXPECT_EQ(1, launch.ExitStatus());
}

TEST_F(LevelViewing, ALevelNumberThatIsNotOneIsABadCommandLine) {
  for (const char* given : {"-1", "two", "3x", ""}) {
    // A new capture for each value, so a message logged for an earlier one cannot satisfy this
    // check.
    LogCapture log;
    View(given);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "--view-level needs a level number")) << given;
    EXPECT_EQ(2, launch.ExitStatus()) << given;
  }
}
