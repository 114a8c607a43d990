// The world's backdrop drawn for real: the sky fills every pixel nothing covers and never paints
// over geometry, its gradient matches the per-pixel formula it replaces, the grid's quads left out
// below the horizon change no pixel however the camera turns, distance fog mixes far
// surfaces towards the fog colour and leaves near ones alone, and the window's context attempts
// fall back from multisampling to none.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/ContextAttempts.h"
#include "platform/GlShaders.h"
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
  // What the sky's grid of 8 x 32 quads gives at the centre of pixel (x, y): each corner coloured by
  // the formula, blended straight across the two triangles of its quad (split from its lower left
  // to its upper right corner), as the renderer draws it with no quad left out.
  RGBA32 SkyGrid(int x, int y) const {
    constexpr int kColumns = 8, kRows = 32;
    const RenderSettings& s = RenderScene::Of(app->GetWorld()).Settings();
    auto corner = [&](int column, int row) {
      const Vec3 at(static_cast<float>(column) * kSize / kColumns, static_cast<float>(row) * kSize / kRows, 10);
      const Vec3 dir = Math::Normalized(camera->ScreenToWorldPoint(at) - camera->GetNode().Position());
      const float t = std::sqrt(std::clamp(dir.y * 2.0f, 0.0f, 1.0f));
      return s.SkyHorizon.ToVec4() + (s.SkyTop.ToVec4() - s.SkyHorizon.ToVec4()) * t;
    };
    const float fx = (static_cast<float>(x) + 0.5f) * kColumns / kSize,
                fy = (static_cast<float>(y) + 0.5f) * kRows / kSize;
    const int column = static_cast<int>(fx), row = static_cast<int>(fy);
    const float u = fx - static_cast<float>(column), v = fy - static_cast<float>(row);
    const Vec4 c00 = corner(column, row), c11 = corner(column + 1, row + 1);
    const Vec4 c = v >= u ? c00 * (1 - v) + corner(column, row + 1) * (v - u) + c11 * u
                          : c00 * (1 - u) + corner(column + 1, row) * (u - v) + c11 * v;
    auto byte = [](float f) { return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.x), byte(c.y), byte(c.z)};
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

TEST(WorldRender, TheSkyKeepsItsGradientAboveTheHorizonHoweverTheCameraTurnsAndIsNotDrawnLookingDown) {
  // Quads of the sky's grid with no corner above the horizon are dropped, and the whole sky when
  // no corner of the screen is: the clear's horizon colour is what they would have drawn. Every
  // pixel must still be what the formula gives, pitched, rolled or looking at the ground.
  struct Case {
    const char* what;
    float pitch, roll;  // degrees; a positive pitch looks down
    bool skyDrawn;
  };
  const Case cases[] = {
      {"level", 0, 0, true},
      {"looking up", -25, 0, true},
      {"looking down, the horizon near the top", 28, 0, true},
      {"rolled", 10, 35, true},
      {"rolled on its side", 0, 90, true},
      {"looking down below the horizon", 50, 0, false},
      {"straight down", 90, 0, false},
  };
  for (const Case& c : cases) {
    Backdrop scene;
    const Quat turn =
        glm::angleAxis(glm::radians(c.pitch), Dir::Right) * glm::angleAxis(glm::radians(c.roll), Dir::Forward);
    scene.camera->GetNode().SetLocalRotation(turn);
    scene.Draw();
    const RGBA& h = RenderScene::Of(scene.GetWorld()).Settings().SkyHorizon;
    auto byte = [](float f) { return static_cast<std::uint8_t>(std::lround(f * 255.0f)); };
    const RGBA32 horizon{byte(h.r), byte(h.g), byte(h.b)};
    int worst = 0, sky = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        worst = std::max(worst, Difference(scene.SkyGrid(x, y), scene.At(x, y)));
        sky += Difference(horizon, scene.At(x, y)) > 4;
      }
    EXPECT_EQ(c.skyDrawn, sky > kSize) << c.what << ": pixels showing the gradient above the horizon";
    EXPECT_LE(worst, 2) << c.what;
    EXPECT_EQ(c.skyDrawn ? 1 : 0, scene.app->GetPlatform().LastFrameDraws().drawCalls) << c.what;
  }
}

TEST(WorldRender, TheSkysHorizonLineHasTheSignOfTheViewDirectionsHeightEverywhereOnScreen) {
  // The line the sky's grid is dropped by, against the height of the true direction through each
  // point, for perspective and orthographic cameras turned every way.
  int checked = 0;
  for (bool orthographic : {false, true})
    for (float pitch : {-80.0f, -30.0f, 0.0f, 12.0f, 45.0f, 89.0f})
      for (float roll : {0.0f, 20.0f, 90.0f, 170.0f}) {
        const Mat4 view = glm::inverse(glm::translate(Mat4(1.0f), Vec3(3, 2, -1)) *
                                       glm::mat4_cast(glm::angleAxis(glm::radians(pitch), Dir::Right) *
                                                      glm::angleAxis(glm::radians(roll), Dir::Forward)));
        const Mat4 projection = orthographic ? glm::ortho(-8.0f, 8.0f, -4.5f, 4.5f, 0.3f, 300.0f)
                                             : glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 300.0f);
        const Mat4 inverse = glm::inverse(projection * view);
        const Vec3 line = GlShaders::SkyHorizonLine(inverse);
        bool anyAbove = false;
        for (float y = -1.0f; y <= 1.0f; y += 0.125f)
          for (float x = -1.0f; x <= 1.0f; x += 0.125f) {
            const Vec4 n = inverse * Vec4(x, y, -1, 1), f = inverse * Vec4(x, y, 1, 1);
            const float height = Math::Normalized(Vec3(f) / f.w - Vec3(n) / n.w).y;
            anyAbove |= height > 1e-4f;
            if (std::fabs(height) < 1e-4f) continue;  // on the horizon itself
            ++checked;
            EXPECT_EQ(height > 0.0f, glm::dot(line, Vec3(x, y, 1)) > 0.0f)
                << (orthographic ? "orthographic" : "perspective") << " pitch " << pitch << " roll " << roll << " at ("
                << x << ", " << y << ")";
          }
        EXPECT_EQ(anyAbove, GlShaders::SkyShows(line)) << "pitch " << pitch << " roll " << roll;
      }
  EXPECT_GT(checked, 5000);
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
