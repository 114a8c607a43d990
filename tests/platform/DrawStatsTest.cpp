// The renderer's count of draw calls and triangles per frame, on scenes small enough to count by
// hand: a box is 12 triangles, a sphere of 8 segments and 4 rings 8 x 2 x 4 - 2 x 8 = 48, the sky's
// grid 8 x 32 quads (512 triangles) in one draw; copies of one mesh and material are one draw; what
// lies outside the camera's view is not drawn.
// A run with a frame limit logs the averages in its frame-rate line.

#include <gtest/gtest.h>

#include "core/Log.h"
#include "platform/RenderSupport.h"
#include "render/Camera.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"

using namespace qw;

namespace {

struct Counted {
  std::unique_ptr<App> app = test::OpenEmptyTestScene(64);
  Mesh box, sphere;
  Material material{"Unlit"};
  Camera* camera = nullptr;

  Counted() {
    Primitives::Box(box);
    Primitives::Sphere(sphere, 8, 4);
    EXPECT_TRUE(app->Start());
    camera = &app->GetWorld().CreateNode("Camera").AddComponent<Camera>();  // looking along +z
  }
  void Add(Mesh& mesh, const Vec3& at) {
    Node& node = app->GetWorld().CreateNode("Shape");
    node.SetLocalPosition(at);
    node.AddComponent<MeshFilter>().SetMesh(&mesh);
    node.AddComponent<MeshRenderer>().SetSharedMaterial(0, &material);
  }
  DrawStats Frame() {
    EXPECT_TRUE(app->RunOneFrame());
    return app->GetPlatform().LastFrameDraws();
  }
};

}  // namespace

TEST(DrawStats, CountsEachDrawAndItsTrianglesAndNothingOutsideTheView) {
  struct Case {
    const char* what;
    bool sky;
    int boxes, spheres, behind;  // behind: boxes behind the camera
    int draws;
    long long triangles;
  };
  const Case cases[] = {
      {"nothing but the clear", false, 0, 0, 0, 0, 0},
      {"one box", false, 1, 0, 0, 1, 12},
      {"two boxes (one instanced draw) and a sphere", false, 2, 1, 0, 2, 2 * 12 + 48},
      {"a box and the sky", true, 1, 0, 0, 2, 12 + 512},
      {"boxes behind the camera are culled", false, 1, 0, 3, 1, 12},
  };
  for (const Case& c : cases) {
    Counted scene;
    scene.camera->Clear = c.sky ? ClearMode::Sky : ClearMode::Color;
    for (int i = 0; i < c.boxes; ++i) scene.Add(scene.box, Vec3(-1.5f + 1.5f * i, 0, 6));
    for (int i = 0; i < c.spheres; ++i) scene.Add(scene.sphere, Vec3(0, 1.5f, 6));
    for (int i = 0; i < c.behind; ++i) scene.Add(scene.box, Vec3(0, 0, -4 - 2.0f * i));
    for (int frame = 0; frame < 3; ++frame) {  // the same every frame, not summed across frames
      const DrawStats stats = scene.Frame();
      EXPECT_EQ(c.draws, stats.drawCalls) << c.what << ", frame " << frame;
      EXPECT_EQ(c.triangles, stats.triangles) << c.what << ", frame " << frame;
    }
  }
}

TEST(DrawStats, ARunWithAFrameLimitLogsItsFrameRateAndDrawsPerFrame) {
  {
    Counted scene;
    EXPECT_EQ(nullptr, scene.app->Stats()) << "no frame limit, nothing kept";
  }
  LogCapture log;
  AppOptions options;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/Empty";
  options.fixedDt = 1.0f / 60.0f;
  options.frames = 30;
  App app(options, {&RegisterSceneComponents}, test::OpenTestWindow());
  ASSERT_TRUE(app.Start());
  Mesh box;
  Primitives::Box(box);
  Material material{"Unlit"};
  World& world = app.GetWorld();
  world.CreateNode("Camera").AddComponent<Camera>().Clear = ClearMode::Color;
  Node& node = world.CreateNode("Box");
  node.SetLocalPosition({0, 0, 6});
  node.AddComponent<MeshFilter>().SetMesh(&box);
  node.AddComponent<MeshRenderer>().SetSharedMaterial(0, &material);
  EXPECT_EQ(0, app.Run());
  ASSERT_NE(nullptr, app.Stats());
  const FrameStats::Summary s = app.Stats()->Summarise();
  EXPECT_EQ(30, s.frames);
  EXPECT_EQ(30 - FrameStats::kWarmUpFrames, s.counted);
  EXPECT_DOUBLE_EQ(1.0, s.drawCalls);
  EXPECT_DOUBLE_EQ(12.0, s.triangles);
  EXPECT_GT(s.framesPerSecond, 0.0);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Frame rate: 30 frames (20 counted after 10 warm-up)"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "frames a second, median CPU "));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "1.0 draw calls and 12 triangles a frame"));
}
