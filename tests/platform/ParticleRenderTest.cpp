// Particles and trails drawn for real: big particles and a wide ribbon in front of a camera over a
// black background, with the colour read back where each should (and should not) be.

#include <gtest/gtest.h>

#include "app/App.h"
#include "particles/ParticleEmitter.h"
#include "particles/TrailRenderer.h"
#include "platform/RenderSupport.h"
#include "render/Camera.h"
#include "render/RenderScene.h"

using namespace qw;

namespace {

class ParticleRender : public ::testing::Test {
 protected:
  void SetUp() override {
    app = test::OpenEmptyTestScene(64);
    ASSERT_TRUE(app->Start());
    camera = &World().CreateNode("Camera").AddComponent<Camera>();
    camera->Clear = ClearMode::Color;
    camera->BackgroundColor = RGBA{0, 0, 0, 1};
    material.Blend = BlendMode::Alpha;
  }

  qw::World& World() { return app->GetWorld(); }

  // One still particle of this size at position, made by an emitter on a node turned sideways (a
  // quad that did not turn to the camera would be seen edge on).
  ParticleEmitter& AddParticle(Vec3 position, float size, RGBA color) {
    auto tree = Node::NewTemplate("Puff");
    tree->SetLocalPosition(position);
    tree->SetLocalRotation(Math::AngleAxis(90, Dir::Up));
    auto& e = tree->AddComponent<ParticleEmitter>();
    e.PlayOnAwake = false;
    e.StartSpeed = 0;
    e.ShapeRadius = 0;
    e.StartLifetime = 100;
    e.StartSize = MinMax::Constant(size);
    e.StartColor = color;
    e.Material = AssetRef<Material>("test", &material);
    ParticleEmitter& live = *World().Adopt(std::move(tree)).GetComponent<ParticleEmitter>();
    live.Emit(1);
    return live;
  }

  // The frame's pixel where the world point lands.
  RGBA32 At(const std::vector<RGBA32>& pixels, Vec3 world) {
    Vec3 s = camera->WorldToScreenPoint(world);
    return pixels[static_cast<std::size_t>(static_cast<int>(s.y) * 64 + static_cast<int>(s.x))];
  }
  std::vector<RGBA32> Draw() {
    app->RunOneFrame();
    std::vector<RGBA32> pixels;
    EXPECT_TRUE(app->GetPlatform().ReadPixels(pixels));
    return pixels;
  }

  static std::string Show(RGBA32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
  }

  std::unique_ptr<App> app;
  Camera* camera = nullptr;
  Material material{"Particles"};
};

}  // namespace

TEST_F(ParticleRender, ParticlesFaceTheCameraAsSoftSpotsOrTexturedSquares) {
  AddParticle({0, 0, 5}, 2, RGBA{1, 0, 0, 1});
  AddParticle({1.5f, 1.5f, 6}, 1, RGBA{0, 1, 0, 1});
  material.SetColor("_TintColor", RGBA{1, 1, 1, 1});
  std::vector<RGBA32> frame = Draw();
  RGBA32 centre = At(frame, {0, 0, 5});
  EXPECT_TRUE(centre.r > 240 && centre.g < 10) << "red at the red particle " << Show(centre);
  RGBA32 green = At(frame, {1.5f, 1.5f, 6});
  EXPECT_TRUE(green.g > 240 && green.r < 10) << "green where the second one is " << Show(green);
  RGBA32 corner = At(frame, {0.9f, 0.9f, 5});
  EXPECT_TRUE(corner.r < 10) << "a soft round spot leaves the quad's corners empty " << Show(corner);
  RGBA32 beside = At(frame, {-1.5f, 0, 5});
  EXPECT_TRUE(beside.r < 5 && beside.g < 5) << "nothing outside " << Show(beside);

  material.SetMainTexture(&Textures::White());
  material.SetColor("_TintColor", RGBA{1, 1, 1, 0.5f});
  frame = Draw();
  corner = At(frame, {0.9f, 0.9f, 5});
  EXPECT_NEAR(128, corner.r, 3) << "a texture gives the square, tinted to half " << Show(corner);

  // Turned towards the particle from the side: it still faces this camera.
  camera->GetNode().SetLocalPosition({-5, 0, 5});
  camera->GetNode().SetLocalRotation(Math::AngleAxis(90, Dir::Up));
  frame = Draw();
  RGBA32 side = At(frame, {0, 0.7f, 5});
  EXPECT_NEAR(128, side.r, 3) << "seen from the side " << Show(side);
}

TEST_F(ParticleRender, ATrailDrawsARibbonBehindItsNode) {
  auto tree = Node::NewTemplate("Wake");
  tree->SetLocalPosition({-3, 0, 5});
  auto& trail = tree->AddComponent<TrailRenderer>();
  trail.Time = 100;
  trail.StartColor = trail.EndColor = RGBA{0, 1, 0, 1};
  trail.Material = AssetRef<Material>("test", &material);
  Node& node = World().Adopt(std::move(tree));
  for (float x = -3; x <= 3; x += 0.5f) {
    node.SetLocalPosition({x, 0, 5});
    app->RunOneFrame();
  }
  std::vector<RGBA32> frame = Draw();
  RGBA32 middle = At(frame, {0, 0, 5});
  EXPECT_TRUE(middle.g > 240 && middle.r < 10) << "green ribbon " << Show(middle);
  RGBA32 above = At(frame, {0, 0.8f, 5});
  EXPECT_TRUE(above.g < 5) << "a ribbon one unit wide " << Show(above);
}

// A mirroring scale on a Local-space emitter must not turn its quads away from the camera.
TEST_F(ParticleRender, AMirroredEmitterStillShowsItsParticles) {
  material.SetColor("_TintColor", RGBA{1, 1, 1, 1});
  ParticleEmitter& emitter = AddParticle({0, 0, 5}, 2, RGBA{1, 0, 0, 1});
  emitter.GetNode().SetLocalScale({-1, 1, 1});
  RGBA32 centre = At(Draw(), {0, 0, 5});
  EXPECT_TRUE(centre.r > 240) << Show(centre);
}
