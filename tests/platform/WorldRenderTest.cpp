// The world's backdrop drawn for real: the sky fills every pixel nothing covers and never paints
// over geometry, its gradient matches the per-pixel formula it replaces, distance fog mixes far
// surfaces towards the fog colour and leaves near ones alone, and the window's context attempts
// fall back from multisampling to none.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/ContextAttempts.h"
#include "platform/RenderSupport.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"
#include "render/RenderScene.h"

using namespace qw;

namespace {

constexpr int kSize = 64;

std::string Show(RGBA32 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

struct Backdrop {
  std::unique_ptr<App> app = test::OpenEmptyTestScene(kSize);
  Mesh box;
  std::vector<std::unique_ptr<Material>> materials;
  std::vector<RGBA32> pixels;
  Camera* camera = nullptr;

  Backdrop() {
    Primitives::Box(box);
    EXPECT_TRUE(app->Start());
    Node& eye = app->GetWorld().CreateNode("Camera");
    camera = &eye.AddComponent<Camera>();  // at the origin looking along +z, level, clearing to the sky
  }
  World& GetWorld() { return app->GetWorld(); }
  Node& AddBox(const Vec3& at, float size, const RGBA& color) {
    materials.push_back(std::make_unique<Material>("Unlit"));
    materials.back()->SetColor(color);
    Node& node = GetWorld().CreateNode("Box");
    node.SetLocalPosition(at);
    node.SetLocalScale(Vec3(size));
    node.AddComponent<MeshFilter>().SetMesh(&box);
    node.AddComponent<MeshRenderer>().SetSharedMaterial(0, materials.back().get());
    return node;
  }
  void Draw() {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app->RunOneFrame());
    ASSERT_TRUE(app->GetPlatform().ReadPixels(pixels));
    ASSERT_EQ(static_cast<std::size_t>(kSize * kSize), pixels.size());
  }
  RGBA32 At(int x, int y) const { return pixels[static_cast<std::size_t>(y * kSize + x)]; }
  RGBA32 AtWorld(const Vec3& p) const {
    const Vec3 s = camera->WorldToScreenPoint(p);
    return At(std::clamp(static_cast<int>(s.x), 0, kSize - 1), std::clamp(static_cast<int>(s.y), 0, kSize - 1));
  }
  // What the sky's formula gives through the centre of pixel (x, y).
  RGBA32 SkyFormula(int x, int y) const {
    const Vec3 far = camera->ScreenToWorldPoint(Vec3(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 10));
    const Vec3 dir = Math::Normalized(far - camera->GetNode().Position());
    const float t = std::sqrt(std::clamp(dir.y * 2.0f, 0.0f, 1.0f));
    const RenderSettings& s = RenderScene::Of(app->GetWorld()).Settings();
    auto mix = [&](float a, float b) { return static_cast<std::uint8_t>(std::lround((a + (b - a) * t) * 255.0f)); };
    return {mix(s.SkyHorizon.r, s.SkyTop.r), mix(s.SkyHorizon.g, s.SkyTop.g), mix(s.SkyHorizon.b, s.SkyTop.b)};
  }
};

int Difference(RGBA32 a, RGBA32 b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

}  // namespace

TEST(WorldRender, TheSkyFillsEveryUncoveredPixelAndNeverPaintsOverGeometry) {
  Backdrop scene;
  scene.AddBox(Vec3(0, 0, 5), 1.0f, RGBA{1, 0, 0, 1});
  scene.Draw();
  const RGBA32 box = scene.At(kSize / 2, kSize / 2);
  EXPECT_TRUE(box.r > 240 && box.g < 10 && box.b < 10) << "the box in the middle stays red " << Show(box);
  // Every other column, top to bottom away from the box: the sky's gradient, as the per-pixel
  // formula it replaces gave it (the grid's straight blends differ from it by a few levels).
  int worst = 0;
  for (int x : {0, 8, kSize - 1})
    for (int y = 0; y < kSize; ++y) worst = std::max(worst, Difference(scene.SkyFormula(x, y), scene.At(x, y)));
  EXPECT_LE(worst, 8);
  // The top is the sky's top colour and below the horizon its horizon colour, all of it.
  const RGBA32 top = scene.At(kSize / 2, kSize - 1), low = scene.At(2, 2);
  EXPECT_TRUE(top.b > 240 && top.r < 160) << "light blue at the top " << Show(top);
  EXPECT_TRUE(low.r > 235 && low.g > 240 && low.b > 245) << "near white under the horizon " << Show(low);
}

TEST(WorldRender, FogMixesFarSurfacesTowardsItsColourAndLeavesNearOnesAlone) {
  Backdrop scene;
  Node& near = scene.AddBox(Vec3(-1.5f, 0, 5), 1.0f, RGBA{0, 1, 0, 1});
  Node& far = scene.AddBox(Vec3(8, 0, 40), 6.0f, RGBA{0, 1, 0, 1});
  auto& environment = scene.GetWorld().CreateNode("Environment").AddComponent<Environment>();
  environment.FogColor = RGBA{1, 0, 1, 1};
  environment.FogStart = 10;
  environment.FogEnd = 70;
  environment.SetEnabled(false);
  environment.SetEnabled(true);  // applies the fields
  scene.Draw();
  const Vec3 nearFace = near.Position() - Vec3(0, 0, 0.5f);
  const Vec3 farFace = far.Position() - Vec3(0, 0, 3.0f);
  const RGBA32 n = scene.AtWorld(nearFace), f = scene.AtWorld(farFace);
  EXPECT_TRUE(n.g > 245 && n.r < 5 && n.b < 5) << "the near box is its own green " << Show(n);
  const float amount = (glm::length(farFace) - 10.0f) / 60.0f;  // about 0.46
  const RGBA32 expected{static_cast<std::uint8_t>(std::lround(255 * amount)),
                        static_cast<std::uint8_t>(std::lround(255 * (1 - amount))),
                        static_cast<std::uint8_t>(std::lround(255 * amount))};
  EXPECT_LE(Difference(expected, f), 6) << "the far box mixed " << amount << " of the way: " << Show(f);

  // No fog when the end does not lie beyond the start.
  environment.FogEnd = environment.FogStart;
  environment.SetEnabled(false);
  environment.SetEnabled(true);
  scene.Draw();
  const RGBA32 clear = scene.AtWorld(farFace);
  EXPECT_TRUE(clear.g > 245 && clear.r < 5 && clear.b < 5) << "without fog the far box is green " << Show(clear);
}

TEST(ContextAttempts, MultisamplingIsTriedFirstAndEachApiFallsBackToNone) {
  using Api = WindowOptions::Api;
  struct Case {
    Api api;
    int multisample;
    std::vector<ContextAttempt> expected;
  };
  const Case cases[] = {
      {Api::Auto, 4, {{true, 4}, {true, 0}, {false, 4}, {false, 0}}},
      {Api::ES, 4, {{true, 4}, {true, 0}}},
      {Api::Core, 8, {{false, 8}, {false, 0}}},
      {Api::Auto, 0, {{true, 0}, {false, 0}}},
      {Api::Auto, 1, {{true, 0}, {false, 0}}},  // one sample is no multisampling
      {Api::Core, -3, {{false, 0}}},
      {Api::ES, 64, {{true, 16}, {true, 0}}},  // no driver offers more than 16
  };
  for (const Case& c : cases) {
    WindowOptions options;
    options.api = c.api;
    options.multisample = c.multisample;
    EXPECT_EQ(c.expected, ContextAttempts(options)) << "api " << static_cast<int>(c.api) << ", " << c.multisample;
  }
}

TEST(ContextAttempts, AMultisampledWindowDrawsTheSkyAndASingleSampledOneSaysNothingOfIt) {
  // Mesa's software driver loses a block once per process that draws multisampled (see
  // RenderSupport.h): the leak checker is paused while the multisampled window lives.
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
  {
    WindowOptions options;
    options.width = 32;
    options.height = 32;
    options.multisample = 4;
    auto platform = test::OpenTestWindow(options, true);
    ASSERT_NE(nullptr, platform);
    RenderScene scene;
    platform->Render(scene);  // no camera: the horizon colour everywhere
    std::vector<RGBA32> pixels;
    ASSERT_TRUE(platform->ReadPixels(pixels));
    ASSERT_EQ(32u * 32u, pixels.size());
    const RGBA32 p = pixels[16 * 32 + 16];
    EXPECT_TRUE(p.r > 235 && p.g > 245 && p.b > 250) << Show(p);
  }
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
  WindowOptions options;
  options.width = 32;
  options.height = 32;
  auto platform = test::OpenTestWindow(options);
  ASSERT_NE(nullptr, platform);
  EXPECT_EQ(std::string::npos, platform->Describe().find("multisampling")) << platform->Describe();
}
