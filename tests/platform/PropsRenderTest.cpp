// The shipped props drawn for real on a shipped track: a raised ramp shows its colour where it
// stands on the flume, and posts stand on both sides of it.

#include <optional>

#include <gtest/gtest.h>

#include "GameComponents.h"
#include "flow/ObjectPool.h"
#include "level/PostProp.h"
#include "level/Props.h"
#include "level/RampProp.h"
#include "platform/RenderSupport.h"
#include "presentation/Extensions.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/Resources.h"
#include "track/Track.h"
#include "track/TrackViewer.h"

using namespace qw;

namespace {

// The jump ramp's orange (#FF8A3D), lit or in shade.
bool IsRampOrange(const RGBA32& p) { return p.r > 150 && p.g > 50 && p.g < p.r - 50 && p.b < p.g - 20; }
// The ring's blue (#3D7BFF).
bool IsRingBlue(const RGBA32& p) { return p.b > 120 && p.b > p.r + 60 && p.b > p.g + 20; }

}  // namespace

TEST(PropsRender, ARaisedRampAndTwoPostsShowWhereTheyStand) {
  const AppOptions options = test::TrackViewerOptions("tracks/Meadow");
  WindowOptions window;
  window.width = 360;
  window.height = 640;
  App app(options, {&RegisterGameComponents}, test::OpenTestWindow(window));
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.RunOneFrame());

  World& world = app.GetWorld();
  auto* viewer = world.Root().GetComponentInChildren<TrackViewer>();
  ASSERT_NE(nullptr, viewer);
  viewer->Speed = 0;  // the camera stays at the start
  Track* track = viewer->ViewedTrack();
  ASSERT_NE(nullptr, track);

  Node& parent = world.CreateNode("Props");
  ObjectPool pool("Props", world.GetResources()->LoadTemplate("props/Props"), parent, 3);
  auto place = [&](PropType type, const PropInitialiser& initialiser) {
    return pool.AllocateObject()->GetComponent<Props>()->Setup(type, initialiser, &pool);
  };
  auto* ramp = dynamic_cast<RampProp*>(place(PropType::StaticJumpRamp, JumpRampPropInitialiser(track, 3, false)));
  auto* right = dynamic_cast<PostProp*>(place(PropType::Post, PostPropInitialiser(track, -1.5f, 7, false)));
  auto* left = dynamic_cast<PostProp*>(place(PropType::Post, PostPropInitialiser(track, -1.5f, 7, true)));
  ASSERT_TRUE(ramp && right && left);
  for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(app.RunOneFrame());

  Camera* camera = RenderScene::Of(world).MainCamera();
  ASSERT_NE(nullptr, camera);
  std::vector<RGBA32> pixels;
  ASSERT_TRUE(app.GetPlatform().ReadPixels(pixels));
  const int w = app.GetPlatform().Width();
  const int h = app.GetPlatform().Height();
  auto at = [&](const Vec3& point) -> const RGBA32* {
    const Vec3 screen = camera->WorldToScreenPoint(point);
    const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
    if (screen.z <= 0 || x < 0 || x >= w || y < 0 || y >= h) return nullptr;
    return &pixels[static_cast<std::size_t>(y * w + x)];
  };

  // The middle of the ramp's slope, halfway up.
  Node* wedge = Extensions::FindIncludingInactive(&ramp->GetNode(), "Wedge");
  ASSERT_NE(nullptr, wedge);
  const RGBA32* onRamp = at(wedge->TransformPoint(Vec3(0, 0.1f, 0)));
  ASSERT_NE(nullptr, onRamp) << "the ramp is on screen";
  EXPECT_TRUE(IsRampOrange(*onRamp)) << int(onRamp->r) << "," << int(onRamp->g) << "," << int(onRamp->b);

  // The front of each post's ring, on the side facing the camera.
  for (PostProp* post : {right, left}) {
    Node* ring = Extensions::FindIncludingInactive(&post->GetNode(), "Ring");
    ASSERT_NE(nullptr, ring);
    const Vec3 front =
        ring->Position() + (camera->GetNode().Position() - ring->Position()) * Vec3(1, 0, 1) *
                               (0.2f / glm::length((camera->GetNode().Position() - ring->Position()) * Vec3(1, 0, 1)));
    const RGBA32* onRing = at(front);
    ASSERT_NE(nullptr, onRing) << "the ring is on screen";
    EXPECT_TRUE(IsRingBlue(*onRing)) << int(onRing->r) << "," << int(onRing->g) << "," << int(onRing->b);
  }
}
