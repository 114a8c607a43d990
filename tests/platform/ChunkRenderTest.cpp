// Large meshes drawn in runs (render/TriangleChunks.h): only the runs in the camera's view are
// drawn, and with the sky out of view the runs of opaque surfaces wholly past the fog's end are not
// drawn either. The pictures are those of every triangle drawn.

#include <gtest/gtest.h>

#include <vector>

#include "platform/RenderSupport.h"
#include "render/Camera.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/RenderScene.h"

using namespace qw;

namespace {

// A flat strip along +z at y = 0 from z = from, `quads` quads of one unit, the colour changing
// along it so that a run drawn in the wrong place would show.
void Strip(Mesh& mesh, float from, int quads) {
  std::vector<Vec3> vertices;
  std::vector<RGBA> colors;
  for (int i = 0; i <= quads; ++i) {
    const float z = from + static_cast<float>(i);
    vertices.insert(vertices.end(), {Vec3(-8.0f, 0.0f, z), Vec3(8.0f, 0.0f, z)});
    const float t = static_cast<float>(i % 16) / 15.0f;
    colors.insert(colors.end(), {RGBA{t, 0.5f, 1.0f - t, 1}, RGBA{1.0f - t, t, 0.5f, 1}});
  }
  std::vector<std::uint32_t> indices;
  for (int i = 0; i < quads; ++i) {
    const auto b = static_cast<std::uint32_t>(2 * i);
    indices.insert(indices.end(), {b, b + 2, b + 3, b, b + 3, b + 1});
  }
  mesh.SetVertices(vertices);
  mesh.SetColors(colors);
  mesh.SetTriangles(indices);
}

struct StripScene {
  std::unique_ptr<App> app = test::OpenEmptyTestScene(64);
  Mesh strip;
  Material material{"Unlit"};
  Camera* camera = nullptr;
  MeshRenderer* renderer = nullptr;

  StripScene(float from, int quads) {
    Strip(strip, from, quads);
    material.Cull = CullMode::Off;
    EXPECT_TRUE(app->Start());
    Node& eye = app->GetWorld().CreateNode("Camera");
    eye.SetLocalPosition({0, 6, 0});
    camera = &eye.AddComponent<Camera>();
    camera->Clear = ClearMode::Sky;
    Node& node = app->GetWorld().CreateNode("Strip");
    node.AddComponent<MeshFilter>().SetMesh(&strip);
    renderer = &node.AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(0, &material);
  }
  void Fog(float start, float end) {
    RenderSettings& settings = RenderScene::Of(app->GetWorld()).Settings();
    settings.FogStart = start;
    settings.FogEnd = end;
    settings.FogColor = settings.SkyHorizon;
  }
  DrawStats Frame(std::vector<RGBA32>& pixels) {
    EXPECT_TRUE(app->RunOneFrame());
    EXPECT_TRUE(app->GetPlatform().ReadPixels(pixels));
    return app->GetPlatform().LastFrameDraws();
  }
  // The same picture with the fog hiding nothing: a blended material (fully opaque colours, so the
  // same pixels) is drawn in the fog too.
  DrawStats Whole(std::vector<RGBA32>& pixels) {
    Material blended = material;
    blended.Blend = BlendMode::Alpha;
    blended.RenderQueue = Material::kOpaqueQueue;
    renderer->SetSharedMaterial(0, &blended);
    const DrawStats stats = Frame(pixels);
    renderer->SetSharedMaterial(0, &material);
    return stats;
  }
};

}  // namespace

TEST(ChunkRender, OnlyTheRunsOfALargeMeshInViewAreDrawnAndThePictureIsTheSame) {
  // 1,024 quads from z = -512 (16 runs of 128 triangles): the camera at z = 0 looking along +z sees
  // the half in front of it. The same strip cut into 16 meshes too small to have runs, each drawn
  // whole where its box is in view, gives the picture of every triangle.
  for (const Vec3 turn : {Vec3(20, 0, 0), Vec3(60, 90, 0), Vec3(30, 200, 0)}) {
    StripScene scene(-512.0f, 1024);
    scene.camera->GetNode().SetLocalRotation(Math::Euler(turn));
    scene.camera->Clear = ClearMode::Color;
    std::vector<RGBA32> chunked, pieces;
    const DrawStats drawn = scene.Frame(chunked);
    EXPECT_GT(drawn.triangles, 0) << turn.y;
    EXPECT_LE(drawn.triangles, 1024) << turn.y << ": the runs behind the camera are left out";

    std::vector<Mesh> parts(16);
    for (int i = 0; i < 16; ++i) {
      Strip(parts[static_cast<std::size_t>(i)], -512.0f + 64.0f * static_cast<float>(i), 64);
      Node& node = scene.app->GetWorld().CreateNode("Piece");
      node.AddComponent<MeshFilter>().SetMesh(&parts[static_cast<std::size_t>(i)]);
      node.AddComponent<MeshRenderer>().SetSharedMaterial(0, &scene.material);
    }
    scene.renderer->SetEnabled(false);
    const DrawStats split = scene.Frame(pieces);
    EXPECT_EQ(drawn.triangles, split.triangles) << turn.y;
    EXPECT_LE(drawn.drawCalls, split.drawCalls) << turn.y << ": runs that follow one another are one draw";
    EXPECT_TRUE(chunked == pieces) << turn.y;
    if (turn.y == 0.0f) {
      EXPECT_EQ(1024, drawn.triangles);
    }
  }
}

TEST(ChunkRender, RunsWhollyPastTheFogsEndAreNotDrawnWhileTheSkyIsOutOfView) {
  struct Case {
    const char* what;
    float pitch;  // degrees down
    bool fogIsHorizon;
    bool farRunsDrawn;
  };
  const Case cases[] = {
      {"looking down, no sky: the fog hides the far runs", 33.0f, true, false},
      {"looking level: the far runs stand against the sky", 0.0f, true, true},
      {"a fog colour other than the clear's", 33.0f, false, true},
  };
  for (const Case& c : cases) {
    StripScene scene(0.0f, 2048);
    scene.Fog(10.0f, 60.0f);
    if (!c.fogIsHorizon) RenderScene::Of(scene.app->GetWorld()).Settings().FogColor = RGBA{0.5f, 0.5f, 0.5f, 1};
    scene.camera->GetNode().SetLocalRotation(Math::Euler(c.pitch, 0, 0));
    std::vector<RGBA32> culled, whole;
    const DrawStats drawn = scene.Frame(culled);
    const DrawStats all = scene.Whole(whole);
    EXPECT_EQ(whole, culled) << c.what;
    if (c.farRunsDrawn) {
      EXPECT_EQ(all.triangles, drawn.triangles) << c.what;
    } else {
      // The view reaches about 114 units along the strip and the fog ends at 60 (60.5 with its
      // margin): the run from 64 to 128 is in view but wholly in the fog.
      EXPECT_EQ(128, drawn.triangles) << c.what;
      EXPECT_EQ(256, all.triangles) << c.what;
    }
  }
}
