// A shipped track drawn for real through the track viewer: where the flume's water lies on screen,
// the picture shows water.

#include <gtest/gtest.h>

#include "GameComponents.h"
#include "platform/RenderSupport.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "track/Track.h"
#include "track/TrackViewer.h"

using namespace qw;

namespace {

bool IsWater(const RGBA32& p) { return p.r < 140 && p.g > 150 && p.b > 180 && p.b > p.r + 60; }

}  // namespace

TEST(TrackRender, TheViewerShowsWaterWhereTheFlumeIs) {
  const AppOptions options = test::TrackViewerOptions("tracks/Meadow");
  WindowOptions window;
  window.width = 180;
  window.height = 320;
  App app(options, {&RegisterGameComponents}, test::OpenTestWindow(window));
  ASSERT_TRUE(app.Start());
  for (int frame = 0; frame < 30; ++frame) ASSERT_TRUE(app.RunOneFrame());

  World& world = app.GetWorld();
  auto* viewer = world.Root().GetComponentInChildren<TrackViewer>();
  ASSERT_NE(nullptr, viewer);
  Track* track = viewer->ViewedTrack();
  ASSERT_NE(nullptr, track);
  Camera* camera = RenderScene::Of(world).MainCamera();
  ASSERT_NE(nullptr, camera);
  std::vector<RGBA32> pixels;
  ASSERT_TRUE(app.GetPlatform().ReadPixels(pixels));
  const int w = app.GetPlatform().Width();
  const int h = app.GetPlatform().Height();

  // Points on the water's surface a little ahead of the camera, across the lane.
  const float ahead = 30 * (1.0f / 60.0f) * viewer->Speed + 4;
  int water = 0, checked = 0;
  for (float lateral : {-0.5f, 0.0f, 0.5f}) {
    Vec3 dir, up;
    const Vec3 centre = track->GetPosWithDirAndUp(ahead, dir, up);
    const Vec3 right = -Math::Cross(Math::Normalized(dir), Dir::Up);
    const Vec3 surface = centre + right * lateral + Dir::Up * 0.075f;
    const Vec3 screen = camera->WorldToScreenPoint(surface);
    const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
    ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << "the water ahead is on screen";
    ++checked;
    water += IsWater(pixels[static_cast<std::size_t>(y * w + x)]) ? 1 : 0;
  }
  EXPECT_EQ(checked, water) << "every water point is drawn in water colours";
  // The sky at the top of the picture is not water.
  EXPECT_FALSE(IsWater(pixels[static_cast<std::size_t>((h - 2) * w + w / 2)]));
}
