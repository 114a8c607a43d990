// The renderer's first-draw budget (GlRenderer::SetFirstDrawBudget): with one, the first frame
// draws only the clear and the sky and each later frame draws all of the UI and at least one
// world state it has not drawn before (none while the UI takes its own first draws), until nothing
// waits; without one, everything is drawn from
// the first frame. And
// mipmapped textures get their whole chain of levels, made on the CPU, averaged down.

#include <gtest/gtest.h>

#include "platform/RenderSupport.h"
#include "render/Camera.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"
#include "render/Texture.h"

using namespace qw;

namespace {

struct States {
  std::unique_ptr<App> app;
  Mesh box;
  // Four states the software renderer builds code for: plain, textured, blended, not culled.
  Material plain{"Unlit"}, textured{"Unlit"}, blended{"Unlit"}, doubleSided{"Unlit"};
  Texture checker{8, 8, "Checker"};
  Camera* camera = nullptr;

  explicit States(double budget) {
    AppOptions options;
    options.assetsDir = QW_ASSETS_DIR;
    options.scene = "scenes/Empty";
    options.fixedDt = 1.0f / 60.0f;
    WindowOptions window;
    window.width = window.height = 64;
    window.firstDrawBudget = budget;
    app = std::make_unique<App>(options, std::vector<App::Registration>{&RegisterSceneComponents},
                                test::OpenTestWindow(window));
    Primitives::Box(box);
    textured.SetMainTexture(&checker);
    blended.Blend = BlendMode::Alpha;
    doubleSided.Cull = CullMode::Off;
    EXPECT_TRUE(app->Start());
    camera = &app->GetWorld().CreateNode("Camera").AddComponent<Camera>();  // looking along +z, up at the sky
    camera->Clear = ClearMode::Sky;
    int i = 0;
    for (Material* material : {&plain, &textured, &blended, &doubleSided}) {
      Node& node = app->GetWorld().CreateNode("Box");
      node.SetLocalPosition(Vec3(-2.25f + 1.5f * static_cast<float>(i++), -1.0f, 8.0f));
      node.AddComponent<MeshFilter>().SetMesh(&box);
      node.AddComponent<MeshRenderer>().SetSharedMaterial(0, material);
    }
  }
  DrawStats Frame() {
    EXPECT_TRUE(app->RunOneFrame());
    return app->GetPlatform().LastFrameDraws();
  }
};

}  // namespace

TEST(FirstDraw, WithABudgetTheFirstFrameIsTheSkyAndEachLaterOneAddsAStateUntilNoneWaits) {
  // However long a first draw takes (the budget is a millionth of a second), each frame adds one.
  for (double budget : {1e-6, 10.0}) {
    States scene(budget);
    DrawStats first = scene.Frame();
    EXPECT_EQ(1, first.drawCalls) << budget;  // the sky
    EXPECT_EQ(4, first.waiting) << budget;
    int waiting = first.waiting, frames = 1;
    while (waiting > 0 && frames < 10) {
      const DrawStats next = scene.Frame();
      ++frames;
      EXPECT_LT(next.waiting, waiting) << budget << ", frame " << frames;
      EXPECT_EQ(1 + 4 - next.waiting, next.drawCalls) << budget << ", frame " << frames;
      waiting = next.waiting;
    }
    EXPECT_EQ(0, waiting) << budget;
    EXPECT_LE(frames, budget < 1.0 ? 5 : 2) << budget;  // a long budget takes every state at once
    EXPECT_EQ(5, scene.Frame().drawCalls) << budget;    // and it stays all drawn
  }
}

TEST(FirstDraw, TheUiWaitsOnlyForTheFirstFrameAndGoesBeforeTheWorld) {
  States scene(1e-6);
  Material ui{"UI"};
  Node& panel = scene.app->GetWorld().CreateNode("Panel");
  panel.SetLocalPosition(Vec3(0.0f, 1.0f, 8.0f));
  panel.AddComponent<MeshFilter>().SetMesh(&scene.box);
  panel.AddComponent<MeshRenderer>().SetSharedMaterial(0, &ui);
  const DrawStats first = scene.Frame();
  EXPECT_EQ(0, first.uiDrawCalls);
  EXPECT_EQ(5, first.waiting);
  // However long a budget: a frame whose UI has new states gives them the frame.
  const DrawStats second = scene.Frame();
  EXPECT_EQ(1, second.uiDrawCalls);
  EXPECT_EQ(4, second.waiting);  // no world state yet
  const DrawStats third = scene.Frame();
  EXPECT_EQ(1, third.uiDrawCalls);
  EXPECT_EQ(3, third.waiting);  // then the world's states come in, one a frame with this budget
}

TEST(FirstDraw, WithoutABudgetEverythingIsDrawnFromTheFirstFrame) {
  States scene(0.0);
  for (int frame = 1; frame <= 2; ++frame) {
    const DrawStats stats = scene.Frame();
    EXPECT_EQ(5, stats.drawCalls) << frame;
    EXPECT_EQ(0, stats.waiting) << frame;
  }
}

TEST(FirstDraw, AMipmappedTextureDrawnSmallShowsTheMeanOfItsPixels) {
  // Pixel-sized black and white squares: drawn at a few pixels across, only a complete chain of
  // averaged levels gives grey (a missing level samples as black, the top level as black or white).
  States scene(0.0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      scene.checker.SetPixel(x, y, (x + y) % 2 ? RGBA32{255, 255, 255, 255} : RGBA32{0, 0, 0, 255});
  scene.checker.SetMipmaps(true);
  scene.textured.MainTextureScale = Vec2(32.0f, 32.0f);  // 256 squares across a face some 18 pixels wide
  scene.camera->Clear = ClearMode::Color;
  scene.camera->BackgroundColor = RGBA{1, 0, 0, 1};
  Node& near = scene.app->GetWorld().CreateNode("Near");
  near.SetLocalPosition(Vec3(0.0f, 0.0f, 3.0f));
  near.AddComponent<MeshFilter>().SetMesh(&scene.box);
  near.AddComponent<MeshRenderer>().SetSharedMaterial(0, &scene.textured);
  scene.Frame();
  std::vector<RGBA32> pixels;
  ASSERT_TRUE(scene.app->GetPlatform().ReadPixels(pixels));
  const int size = scene.app->GetPlatform().Width();
  const RGBA32 centre = pixels[static_cast<std::size_t>(size / 2 * size + size / 2)];
  EXPECT_NEAR(centre.r, 128, 24);
  EXPECT_NEAR(centre.g, 128, 24);
  EXPECT_NEAR(centre.b, 128, 24);
}
