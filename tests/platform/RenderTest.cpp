// The renderer draws the showcase scene: colours are checked where the scene's own camera says
// each object is, so the test pins placement, lighting, blending and the sky without golden images.

#include <SDL.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "app/App.h"
#include "core/Files.h"
#include "platform/GlFunctions.h"
#include "platform/GlRenderer.h"
#include "platform/RenderSupport.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "render/RenderScene.h"
#include "render/Texture.h"
#include "scene/Spinner.h"
#include "support/TempFolder.h"

using namespace qw;

namespace {

// One frame's pixels as a single row-by-row block. Row 0 is the bottom of the picture: the sky
// check reads near height - 4. At(3, 2) in a frame 540 wide is element 2 * 540 + 3 = 1083. At
// doesn't check its arguments, so x and y must already be inside the frame.
struct Frame {
  std::vector<RGBA32> pixels;
  int width = 0;
  int height = 0;
  RGBA32 At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Goes through std::to_string so that the channels appear in failure messages as numbers, not as
// characters. Alpha is left out.
std::string Show(RGBA32 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The fixed time step and the given seed make separate runs reach the same state at the same
// frame, which the pixel-for-pixel comparison of the two GL paths depends on.
AppOptions ShowcaseOptions() {
  AppOptions options;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/Showcase";
  options.fixedDt = 1.0f / 60.0f;
  options.seedGiven = true;
  options.seed = 1;
  return options;
}

// Runs the showcase for ten frames and reads the last one back.
Frame DrawShowcase(App& app) {
  // Starts the app itself, so callers pass one that hasn't been started. EXPECT is used because
  // gtest's ASSERT macros can't return from a function that has a result.
  EXPECT_TRUE(app.Start());
  for (int i = 0; i < 10; ++i) app.RunOneFrame();
  Frame frame;
  frame.width = app.GetPlatform().Width();
  frame.height = app.GetPlatform().Height();
  EXPECT_TRUE(app.GetPlatform().ReadPixels(frame.pixels));
  return frame;
}

// Projects the node's position through the main camera and returns the pixel there. The offset is
// added in world axes, so the node's own rotation and scale don't affect it. On failure it records
// the reason and returns a default pixel.
RGBA32 Where(const Frame& frame, World& world, const char* node, Vec3 offset = Vec3(0.0f)) {
  Camera* camera = RenderScene::Of(world).MainCamera();
  Node* target = world.Find(node);
  EXPECT_NE(nullptr, camera);
  EXPECT_NE(nullptr, target) << node;
  // The EXPECTs above only record a failure and carry on, so this return is what prevents a null
  // dereference.
  if (!camera || !target) return {};
  Vec3 screen = camera->WorldToScreenPoint(target->Position() + offset);
  EXPECT_GT(screen.z, 0.0f) << node << " is in front of the camera";
  // Written as a negation so that a NaN depth is rejected too. The bounds are compared as floats
  // before the cast, because the cast truncates towards zero and would turn -0.5 into the valid
  // column 0.
  if (!(screen.z > 0.0f) || screen.x < 0 || screen.y < 0 || screen.x >= static_cast<float>(frame.width) ||
      screen.y >= static_cast<float>(frame.height)) {
    ADD_FAILURE() << node << " is off the screen at " << screen.x << ", " << screen.y;
    return {};
  }
  return frame.At(static_cast<int>(screen.x), static_cast<int>(screen.y));
}

// Checks relations between channels instead of exact values, so small shading differences pass. An
// ASSERT failing here leaves only this helper; the calling test continues.
void ExpectShowcaseColours(const Frame& frame, World& world) {
  ASSERT_EQ(540, frame.width);
  ASSERT_EQ(960, frame.height);
  RGBA32 sky = frame.At(frame.width / 2, frame.height - 4);
  EXPECT_TRUE(sky.b > 230 && sky.b > sky.r + 20) << "sky at the top " << Show(sky);
  RGBA32 ground = Where(frame, world, "Ground", {-3.5f, 0.1f, 4});  // clear of every prop
  EXPECT_TRUE(ground.g > ground.r + 40 && ground.g > ground.b + 40) << "green ground " << Show(ground);
  RGBA32 box = Where(frame, world, "Box");
  // With green at 100, for example, red must be above 140.
  EXPECT_TRUE(box.r > 100 && box.r > box.g * 1.4 && box.g > box.b) << "orange box " << Show(box);
  RGBA32 sphere = Where(frame, world, "Sphere");
  EXPECT_TRUE(sphere.r > 180 && sphere.g > 150 && sphere.b < 120) << "yellow sphere " << Show(sphere);
  RGBA32 cylinder = Where(frame, world, "Cylinder");
  EXPECT_TRUE(cylinder.r > 150 && cylinder.g > 150 && cylinder.b > 150) << "white-grey cylinder " << Show(cylinder);
  // The water quad is blended over the ground: turquoise, but not the opaque material colour.
  RGBA32 water = Where(frame, world, "Water");
  EXPECT_TRUE(water.b > water.r + 40 && water.g > water.r + 40) << "turquoise water " << Show(water);
  EXPECT_GT(water.r, 39) << "the ground shows through the water " << Show(water);
}

}  // namespace

TEST(Render, DrawsTheShowcaseWhereItsCameraSaysEachObjectIs) {
  App app(ShowcaseOptions(), {&RegisterSceneComponents}, test::OpenTestWindow());
  Frame frame = DrawShowcase(app);
  ExpectShowcaseColours(frame, app.GetWorld());
  // Only "path" is looked for because no API was requested here: both "ES 3.0 path" and "core
  // path" contain it.
  EXPECT_NE(std::string::npos, app.GetPlatform().Describe().find("path")) << app.GetPlatform().Describe();
}

// Each app lives in its own block, so the first window is closed before the second opens. The
// frames are declared outside and outlive both.
TEST(Render, TheEsAndDesktopCorePathsDrawTheSamePicture) {
  WindowOptions es, core;
  es.api = WindowOptions::Api::ES;
  core.api = WindowOptions::Api::Core;
  Frame a, b;
  {
    App app(ShowcaseOptions(), {&RegisterSceneComponents}, test::OpenTestWindow(es));
    a = DrawShowcase(app);
    EXPECT_NE(std::string::npos, app.GetPlatform().Describe().find("ES 3.0 path"));
  }
  {
    App app(ShowcaseOptions(), {&RegisterSceneComponents}, test::OpenTestWindow(core));
    b = DrawShowcase(app);
    EXPECT_NE(std::string::npos, app.GetPlatform().Describe().find("core path"));
  }
  // The loop indexes both frames by the size of the first, so the sizes must match before it runs.
  ASSERT_EQ(a.pixels.size(), b.pixels.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) differing += !(a.pixels[i] == b.pixels[i]);
  EXPECT_EQ(0u, differing) << "of " << a.pixels.size() << " pixels";
}

TEST(Render, AnImageGivenUpAfterItsUploadIsReadAgainForANewContext) {
  App app(ShowcaseOptions(), {&RegisterSceneComponents}, test::OpenTestWindow());
  ASSERT_TRUE(app.Start());
  World& world = app.GetWorld();
  const Texture& water = app.GetResources().Load<Texture>("textures/track/Water");
  // Without this the later check that the pixels are gone could pass without any upload having
  // happened.
  ASSERT_TRUE(water.HoldsPixels());
  world.Find("Water")->GetComponent<MeshRenderer>()->GetMaterial(0)->SetMainTexture(&water);
  for (int i = 0; i < 3; ++i) app.RunOneFrame();
  EXPECT_FALSE(water.HoldsPixels()) << "the driver's copy is the only one";

  // A renderer of its own on the same context counts as a new one: nothing it holds was made by
  // it, so everything is uploaded again, the image read again from its file.
  const int width = app.GetPlatform().Width(), height = app.GetPlatform().Height();
  std::vector<RGBA32> before, after;
  // Rendered directly, not through RunOneFrame, so the world doesn't advance and the second
  // renderer draws exactly the same moment.
  app.GetPlatform().Render(RenderScene::Of(world));
  ASSERT_TRUE(app.GetPlatform().ReadPixels(before));
  {
    GlFunctions gl;
    const char* missing = "";
    ASSERT_TRUE(gl.Load(&SDL_GL_GetProcAddress, missing)) << missing;
    // The flag is taken from the platform's own description, so the second renderer uses the same
    // path as the context it shares. The block destroys it while the app, and with it the context,
    // is still alive.
    GlRenderer renderer(gl, app.GetPlatform().Describe().find("ES 3.0 path") != std::string::npos);
    ASSERT_TRUE(renderer.Ok());
    renderer.Render(RenderScene::Of(world), width, height);
    renderer.ReadPixels(after, width, height);
    EXPECT_FALSE(water.HoldsPixels()) << "given up again after the new upload";
  }
  ASSERT_EQ(before.size(), after.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < before.size(); ++i) differing += !(before[i] == after[i]);
  EXPECT_EQ(0u, differing) << "of " << before.size() << " pixels";
}

TEST(Render, ARenderersOwnMaterialRecoloursOnlyThatRenderer) {
  App app(ShowcaseOptions(), {&RegisterSceneComponents}, test::OpenTestWindow());
  ASSERT_TRUE(app.Start());
  World& world = app.GetWorld();
  // The box and the cone share the orange material; the box gets its own blue copy.
  auto* box = world.Find("Box")->GetComponent<MeshRenderer>();
  auto* cone = world.Find("Cone")->GetComponent<MeshRenderer>();
  // If the two didn't start with the same material, the cone staying orange would prove nothing
  // about the box's copy.
  ASSERT_EQ(box->SharedMaterial(0), cone->SharedMaterial(0));
  box->GetMaterial(0)->SetColor(RGBA{0.1f, 0.2f, 1.0f, 1.0f});
  for (int i = 0; i < 3; ++i) app.RunOneFrame();
  Frame frame;
  frame.width = app.GetPlatform().Width();
  frame.height = app.GetPlatform().Height();
  ASSERT_TRUE(app.GetPlatform().ReadPixels(frame.pixels));
  RGBA32 boxPixel = Where(frame, world, "Box");
  RGBA32 conePixel = Where(frame, world, "Cone", {0, -0.25f, 0});
  EXPECT_TRUE(boxPixel.b > boxPixel.r + 40) << "blue box " << Show(boxPixel);
  EXPECT_TRUE(conePixel.r > conePixel.b + 60) << "the cone stays orange " << Show(conePixel);
}

TEST(Render, NothingDrawsWhereARendererIsDisabledOrItsNodeInactive) {
  App app(ShowcaseOptions(), {&RegisterSceneComponents}, test::OpenTestWindow());
  ASSERT_TRUE(app.Start());
  World& world = app.GetWorld();
  world.Find("Sphere")->SetActive(false);
  world.Find("Box")->GetComponent<MeshRenderer>()->SetEnabled(false);
  app.RunOneFrame();
  Frame frame;
  frame.width = app.GetPlatform().Width();
  frame.height = app.GetPlatform().Height();
  ASSERT_TRUE(app.GetPlatform().ReadPixels(frame.pixels));
  // Behind both stands the ground (or the sky above the horizon): no yellow, no orange.
  Camera* camera = RenderScene::Of(world).MainCamera();
  // Fixed world points, read without the screen check in Where, so they must project inside the
  // frame.
  for (Vec3 p : {Vec3(0, 0.75f, 1), Vec3(-2.2f, 0.5f, 0)}) {
    Vec3 s = camera->WorldToScreenPoint(p);
    RGBA32 c = frame.At(static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_FALSE(c.r > 150 && c.b < 120) << "nothing yellow or orange left at " << s.x << ", " << s.y << ": "
                                         << Show(c);
  }
}

TEST(Render, AScreenshotOfFrameNIsAPngOfTheScene) {
  // Declared before the app, so the folder is destroyed after it.
  const test::TempFolder folder("render-shot");
  const std::filesystem::path file = folder / "frame-4.png";
  AppOptions options = ShowcaseOptions();
  options.screenshot = file.string();
  options.screenshotFrame = 4;
  App app(options, {&RegisterSceneComponents}, test::OpenTestWindow());
  ASSERT_TRUE(app.Start());
  EXPECT_EQ(0, app.Run());
  EXPECT_EQ(4, app.GetWorld().GetTime().FrameCount()) << "the run ends with the screenshot";

  std::optional<std::string> bytes = Files::ReadText(file);
  ASSERT_TRUE(bytes) << file;
  std::string error;
  std::unique_ptr<Texture> png = Texture::Decode(*bytes, "shot", error);
  ASSERT_NE(nullptr, png) << error;
  Frame frame;
  frame.width = png->Width();
  frame.height = png->Height();
  // Copying the decoded image into a Frame lets the same colour checks run on the file. They would
  // fail if its rows came back upside down.
  frame.pixels.assign(png->Pixels().begin(), png->Pixels().end());
  ExpectShowcaseColours(frame, app.GetWorld());
}

// The water's scale has determinant -7 * 2.4 * 1 = -16.8, and the negative sign is what reverses
// the winding. The sphere's zero scale makes its matrix singular, so a plain inverse for its
// normals doesn't exist; the colour check shows that it is still lit.
TEST(Render, MirroredAndFlattenedNodesStillShowTheirOutside) {
  App app(ShowcaseOptions(), {&RegisterSceneComponents}, test::OpenTestWindow());
  ASSERT_TRUE(app.Start());
  World& world = app.GetWorld();
  // A mirror flips the winding on screen; the one-sided water quad would vanish if it were culled.
  world.Find("Water")->SetLocalScale({-7, 2.4f, 1});
  world.Find("Sphere")->SetLocalScale({1.5f, 1.5f, 0});  // flat as a coin seen face on
  app.RunOneFrame();
  Frame frame;
  frame.width = app.GetPlatform().Width();
  frame.height = app.GetPlatform().Height();
  ASSERT_TRUE(app.GetPlatform().ReadPixels(frame.pixels));
  RGBA32 water = Where(frame, world, "Water");
  EXPECT_TRUE(water.b > water.r + 40 && water.g > water.r + 40) << "mirrored water " << Show(water);
  RGBA32 disc = Where(frame, world, "Sphere");
  EXPECT_TRUE(disc.r > 150 && disc.g > 120 && disc.b < 120) << "flattened sphere, lit, not black " << Show(disc);
}
