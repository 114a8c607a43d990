#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "support/ExpectMath.h"

using namespace qw;
using namespace qw::test;

namespace {

// A live camera on its own node, with the screen size set.
Camera& MakeCamera(World& world, int width, int height) {
  RenderScene::Of(world).SetScreenSize(width, height);
  return world.CreateNode("Eye").AddComponent<Camera>();
}

// The point through the camera's clip space, divided by w.
Vec3 Ndc(const Camera& camera, const Vec3& world) {
  Vec4 clip = camera.ProjectionMatrix() * camera.ViewMatrix() * Vec4(world, 1.0f);
  return Vec3(clip) / clip.w;
}

}  // namespace

TEST(Camera, WorldToScreenOfAKnownPerspectiveCamera) {
  World world;
  Camera& camera = MakeCamera(world, 200, 100);
  camera.FieldOfView = 90;  // half height tan(45°) = 1: at depth d the view is ±d tall and ±2d wide

  struct Case {
    Vec3 world, screen;
  };
  const Case cases[] = {
      {{0, 0, 5}, {100, 50, 5}},     // straight ahead: the centre
      {{10, 0, 5}, {200, 50, 5}},    // +x is right: the right edge
      {{-10, 0, 5}, {0, 50, 5}},     // the left edge
      {{5, 0, 5}, {150, 50, 5}},     // aspect scales x: half way to the edge, not at it
      {{0, 5, 5}, {100, 100, 5}},    // +y is up: the top edge
      {{0, -5, 5}, {100, 0, 5}},     // the bottom edge, y = 0
      {{10, 5, 10}, {150, 75, 10}},  // twice as deep, half as far from the centre
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "world (" << c.world.x << ", " << c.world.y << ", " << c.world.z << ")");
    ExpectVec(c.screen, camera.WorldToScreenPoint(c.world));
  }

  // Turned a quarter about +y the camera looks along +x, and its right is world -z.
  camera.GetNode().SetRotation(Math::AngleAxis(90, Dir::Up));
  ExpectVec({100, 50, 5}, camera.WorldToScreenPoint({5, 0, 0}));
  ExpectVec({200, 50, 5}, camera.WorldToScreenPoint({5, 0, -10}));

  // Orthographic: half height 5 at any depth, half width 10.
  camera.GetNode().SetRotation(kIdentity);
  camera.Orthographic = true;
  ExpectVec({200, 100, 7}, camera.WorldToScreenPoint({10, 5, 7}));
  ExpectVec({100, 50, 40}, camera.WorldToScreenPoint({0, 0, 40}));
}

TEST(Camera, ScreenToWorldUndoesWorldToScreen) {
  World world;
  Camera& camera = MakeCamera(world, 320, 480);
  camera.GetNode().SetPositionAndRotation({3, -2, 7}, Math::Euler(20, 135, -10));
  camera.FieldOfView = 50;
  camera.OrthographicSize = 12;

  // Points given in the camera's frame so they are all in front of it.
  const Vec3 local[] = {{0, 0, 1}, {3, -2, 10}, {-40, 25, 90}, {0.1f, 0.1f, 0.31f}, {500, -300, 900}};
  for (bool orthographic : {false, true}) {
    camera.Orthographic = orthographic;
    for (const Vec3& l : local) {
      Vec3 p = camera.GetNode().Position() + camera.GetNode().Rotation() * l;
      SCOPED_TRACE(testing::Message() << (orthographic ? "orthographic " : "perspective ") << "local (" << l.x << ", "
                                      << l.y << ", " << l.z << ")");
      Vec3 screen = camera.WorldToScreenPoint(p);
      EXPECT_NEAR(l.z, screen.z, 1e-3f) << "z is the distance along the camera's forward";
      ExpectVec(p, camera.ScreenToWorldPoint(screen), 1e-5f * std::max(1.0f, Math::Magnitude(p)));
    }
  }
}

TEST(Camera, ProjectionMapsTheClipPlanesToTheEndsOfGlDepth) {
  World world;
  Camera& camera = MakeCamera(world, 300, 200);
  camera.GetNode().SetPositionAndRotation({-4, 6, 1}, Math::Euler(-15, 70, 5));
  camera.NearClip = 0.5f;
  camera.FarClip = 200;
  camera.FieldOfView = 70;
  camera.OrthographicSize = 8;
  const Node& eye = camera.GetNode();

  for (bool orthographic : {false, true}) {
    camera.Orthographic = orthographic;
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    EXPECT_NEAR(-1.0f, Ndc(camera, eye.Position() + eye.Rotation() * Vec3(0.1f, -0.2f, 0.5f)).z, 1e-4f);
    EXPECT_NEAR(1.0f, Ndc(camera, eye.Position() + eye.Rotation() * Vec3(30, 20, 200)).z, 1e-3f);
    float mid = Ndc(camera, eye.Position() + eye.Rotation() * Vec3(0, 0, 20)).z;
    EXPECT_GT(mid, -1.0f);
    EXPECT_LT(mid, 1.0f);

    // The drawn picture and the screen-point maths agree on where things land.
    for (const Vec3& l : {Vec3(1, 2, 3), Vec3(-5, 1, 12), Vec3(6, -4, 60)}) {
      Vec3 p = eye.Position() + eye.Rotation() * l;
      Vec3 ndc = Ndc(camera, p), screen = camera.WorldToScreenPoint(p);
      EXPECT_NEAR((ndc.x + 1) * 0.5f * 300, screen.x, 1e-2f);
      EXPECT_NEAR((ndc.y + 1) * 0.5f * 200, screen.y, 1e-2f);
    }
  }
}

TEST(Camera, LayersItDraws) {
  struct Case {
    std::vector<std::string> layers;
    std::vector<int> drawn;
  };
  const Case cases[] = {
      {{},
       {Layers::Default, Layers::Player, Layers::Pickup, Layers::Prop, Layers::Enemy, Layers::Water, Layers::Curve}},
      {{"UI"}, {Layers::UI}},
      {{"Player", "Water"}, {Layers::Player, Layers::Water}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layers.size() << " layers named");
    // Named in the template, as designers do: the copy reads them when it wakes.
    auto original = Node::NewTemplate("Eye");
    original->AddComponent<Camera>().Layers = c.layers;
    World world;
    auto* camera = world.Instantiate(*original).GetComponent<Camera>();
    for (int layer = 0; layer < Layers::Count; ++layer)
      EXPECT_EQ(std::ranges::count(c.drawn, layer) == 1, camera->DrawsLayer(layer)) << Layers::Name(layer);
  }

  World world;
  Camera& camera = MakeCamera(world, 200, 100);
  camera.Layers = {"Default", "Clouds"};
  LogCapture log;
  camera.RefreshLayers();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Clouds\"")) << "an unknown layer name is reported";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Eye")) << "with the camera's node";
  EXPECT_TRUE(camera.DrawsLayer(Layers::Default)) << "the known names still count";
  EXPECT_FALSE(camera.DrawsLayer(Layers::Player));
}

TEST(Camera, LensValuesThatWouldBreakTheMathsAreKeptButNotUsed) {
  struct Case {
    float fov, nearClip, farClip, orthoSize;
    bool orthographic;
  };
  const Case cases[] = {
      {0, 0.3f, 100, 5, false}, {180, 0.3f, 100, 5, false}, {60, 0, 100, 5, false},
      {60, 5, 5, 5, false},     {60, 10, 1, 5, false},      {60, 0.3f, 100, 0, true},
  };
  for (const Case& c : cases) {
    World world;
    Camera& camera = MakeCamera(world, 200, 100);
    camera.FieldOfView = c.fov;
    camera.NearClip = c.nearClip;
    camera.FarClip = c.farClip;
    camera.OrthographicSize = c.orthoSize;
    camera.Orthographic = c.orthographic;
    const Mat4 p = camera.ProjectionMatrix();
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(std::isfinite(p[col][row])) << "fov " << c.fov << " near " << c.nearClip << " far " << c.farClip;
    const Vec3 screen = camera.WorldToScreenPoint({1, 1, 5});
    EXPECT_TRUE(std::isfinite(screen.x) && std::isfinite(screen.y)) << "fov " << c.fov;
    EXPECT_EQ(c.fov, camera.FieldOfView) << "the designer's value stays as written";
  }
}
