// Opaque copies of one mesh with one material are one instanced draw, each copy placed by its own
// transform (turned, stretched, mirrored; lit by its own normals), in the picture the copies drawn
// one by one give.

#include <gtest/gtest.h>

#include <vector>

#include "platform/RenderSupport.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"
#include "render/RenderScene.h"

using namespace qw;

namespace {

struct Copies {
  std::unique_ptr<App> app = test::OpenEmptyTestScene(96);
  Mesh sphere, box;
  Material lit{"Lit"}, unlit{"Unlit"};
  std::vector<MeshRenderer*> renderers;

  Copies() {
    Primitives::Sphere(sphere, 12, 8);
    Primitives::Box(box);
    lit.SetColor(RGBA{0.9f, 0.6f, 0.3f, 1});
    unlit.SetColor(RGBA{0.3f, 0.8f, 0.5f, 1});
    EXPECT_TRUE(app->Start());
    World& world = app->GetWorld();
    world.CreateNode("Camera").AddComponent<Camera>().Clear = ClearMode::Color;
    Node& sun = world.CreateNode("Sun");
    sun.SetLocalRotation(Math::Euler(50, 30, 0));
    sun.AddComponent<Light>();
    RenderSettings& settings = RenderScene::Of(world).Settings();
    settings.FogStart = 4.0f;
    settings.FogEnd = 14.0f;
  }
  void Add(Mesh& mesh, Material& material, const Vec3& at, const Vec3& turn, const Vec3& scale) {
    Node& node = app->GetWorld().CreateNode("Copy");
    node.SetLocalPosition(at);
    node.SetLocalRotation(Math::Euler(turn));
    node.SetLocalScale(scale);
    node.AddComponent<MeshFilter>().SetMesh(&mesh);
    renderers.push_back(&node.AddComponent<MeshRenderer>());
    renderers.back()->SetSharedMaterial(0, &material);
  }
  DrawStats Frame(std::vector<RGBA32>& pixels) {
    EXPECT_TRUE(app->RunOneFrame());
    EXPECT_TRUE(app->GetPlatform().ReadPixels(pixels));
    return app->GetPlatform().LastFrameDraws();
  }
};

}  // namespace

TEST(InstanceRender, CopiesOfOneMeshAndMaterialAreOneDrawInThePictureOfTheirOwnDraws) {
  Copies scene;
  // Twelve spheres in a 4 x 3 grid, each turned and stretched its own way, two of them mirrored;
  // and five boxes.
  for (int i = 0; i < 12; ++i) {
    const float x = -2.4f + 1.6f * static_cast<float>(i % 4), y = -1.4f + 1.4f * static_cast<float>(i / 4);
    const Vec3 scale =
        i == 3 || i == 8 ? Vec3(-0.9f, 1.2f, 0.8f) : Vec3(0.6f + 0.1f * static_cast<float>(i % 3), 1.1f, 0.9f);
    scene.Add(scene.sphere, scene.lit, {x, y, 6.0f + 0.7f * static_cast<float>(i % 5)}, {17.0f * i, 31.0f * i, 0},
              scale);
  }
  for (int i = 0; i < 5; ++i)
    scene.Add(scene.box, scene.unlit, {-2.0f + 1.0f * i, -2.6f, 5.0f}, {0, 25.0f * i, 10.0f}, Vec3(0.5f));
  std::vector<RGBA32> together, apart;
  const DrawStats drawn = scene.Frame(together);
  EXPECT_EQ(3, drawn.drawCalls) << "the spheres (the two mirrored ones apart) and the boxes";
  EXPECT_EQ(12 * scene.sphere.IndexCount() / 3 + 5 * 12, drawn.triangles);

  // Each copy with a material of its own: nothing is shared, every copy is a draw of its own.
  std::vector<Material> own;
  own.reserve(scene.renderers.size());
  for (MeshRenderer* renderer : scene.renderers) {
    own.push_back(*renderer->SharedMaterial(0));
    renderer->SetSharedMaterial(0, &own.back());
  }
  const DrawStats alone = scene.Frame(apart);
  EXPECT_EQ(17, alone.drawCalls);
  EXPECT_EQ(drawn.triangles, alone.triangles);
  ASSERT_EQ(apart.size(), together.size());
  int differ = 0;
  for (std::size_t i = 0; i < apart.size(); ++i) differ += apart[i] == together[i] ? 0 : 1;
  EXPECT_EQ(0, differ) << "pixels that differ";
}
