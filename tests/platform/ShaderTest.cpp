// Each shader and blend mode, drawn for real: quads facing a camera over a black background, and
// the colour at the screen centre compared with what the shader should make of its inputs.

#include <gtest/gtest.h>

#include <cmath>

#include "app/App.h"
#include "platform/RenderSupport.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"
#include "render/RenderScene.h"

using namespace qw;

namespace {

class ShaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = test::OpenEmptyTestScene(64);
    ASSERT_TRUE(app->Start());
    Primitives::Quad(quad);
    Camera& camera = World().CreateNode("Camera").AddComponent<Camera>();
    camera.Clear = ClearMode::Color;
    camera.BackgroundColor = RGBA{0, 0, 0, 1};
    RenderScene::Of(World()).Settings().AmbientLight = RGBA{0.25f, 0.25f, 0.25f, 1};
  }

  qw::World& World() { return app->GetWorld(); }

  // A quad facing the camera at this distance, filling the middle of the screen.
  Material& AddQuad(float distance, std::string shader, float size = 2.0f) {
    Node& node = World().CreateNode("Quad");
    node.SetLocalPosition({0, 0, distance});
    node.SetLocalScale({size, size, 1});
    node.AddComponent<MeshFilter>().SetMesh(&quad);
    auto& material = *materials.emplace_back(std::make_unique<Material>(std::move(shader)));
    node.AddComponent<MeshRenderer>().SetSharedMaterial(0, &material);
    lastQuad = &node;
    return material;
  }

  RGBA32 Centre() {
    app->RunOneFrame();
    std::vector<RGBA32> pixels;
    EXPECT_TRUE(app->GetPlatform().ReadPixels(pixels));
    return pixels[static_cast<std::size_t>(32 * 64 + 32)];
  }

  static void ExpectNear(RGBA32 expected, RGBA32 actual, int tolerance, const char* what) {
    auto close = [&](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    EXPECT_TRUE(close(expected.r, actual.r) && close(expected.g, actual.g) && close(expected.b, actual.b))
        << what << ": expected about (" << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b)
        << "), got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ")";
  }

  std::unique_ptr<App> app;
  Mesh quad;
  Node* lastQuad = nullptr;
  std::vector<std::unique_ptr<Material>> materials;
};

}  // namespace

TEST_F(ShaderTest, UnlitShowsItsColourAndLitAddsTheLightToTheAmbient) {
  AddQuad(5, "Unlit").SetColor(RGBA{0.2f, 0.4f, 0.8f});
  ExpectNear({51, 102, 204}, Centre(), 2, "unlit ignores light");

  materials.back()->Shader = "Lit";
  ExpectNear({13, 26, 51}, Centre(), 2, "lit with no light: ambient 0.25 only");

  // A white light shining straight at the quad's face (along +z, the way the camera looks).
  Light& sun = World().CreateNode("Sun").AddComponent<Light>();
  sun.Color = RGBA{1, 1, 1, 1};
  sun.Intensity = 0.75f;
  ExpectNear({51, 102, 204}, Centre(), 2, "lit, facing the light: ambient 0.25 + light 0.75");
}

TEST_F(ShaderTest, TextureScaleAndOffsetMoveTheTexture) {
  // Two columns: black on the left half, white on the right.
  Texture stripes(2, 1);
  stripes.SetPixel(0, 0, {0, 0, 0, 255});
  stripes.SetPixel(1, 0, {255, 255, 255, 255});
  stripes.SetFilter(Texture::Filter::Nearest);
  Material& m = AddQuad(5, "Unlit");
  m.SetMainTexture(&stripes);
  m.MainTextureOffset = {0.25f, 0};  // the centre (u = 0.5) samples u = 0.75: white
  ExpectNear({255, 255, 255}, Centre(), 1, "offset by a quarter");
  m.MainTextureOffset = {0.75f, 0};  // u = 1.25 wraps to 0.25: black
  ExpectNear({0, 0, 0}, Centre(), 1, "offset past the edge repeats");
  m.MainTextureOffset = {0, 0};
  m.MainTextureScale = {0.5f, 1};  // u = 0.25: black
  ExpectNear({0, 0, 0}, Centre(), 1, "half scale");
  stripes.Fill({10, 200, 30, 255});  // pixels changed after the first upload reach the GPU
  ExpectNear({10, 200, 30}, Centre(), 1, "texture uploaded again after a change");
}

TEST_F(ShaderTest, AlphaAndAdditiveBlendOverWhatIsBehind) {
  AddQuad(8, "Unlit", 4).SetColor(RGBA{0, 0, 1});  // blue, behind
  Material& front = AddQuad(5, "VertexColorTransparent");
  front.SetColor(RGBA{1, 0, 0, 0.25f});
  front.Blend = BlendMode::Alpha;
  ExpectNear({64, 0, 191}, Centre(), 2, "a quarter red over blue");
  front.Blend = BlendMode::Additive;
  front.Shader = "Particles";
  front.SetColor("_TintColor", RGBA{1, 0, 0, 0.5f});
  ExpectNear({128, 0, 255}, Centre(), 2, "half red added to blue");
}

TEST_F(ShaderTest, TransparentQuadsDrawFarToNearWithinAQueueAndByQueueAcrossQueues) {
  // Added near first: drawing in the order added would put the far one on top.
  Material& nearQuad = AddQuad(5, "VertexColorTransparent");
  nearQuad.SetColor(RGBA{1, 0, 0, 0.5f});
  nearQuad.Blend = BlendMode::Alpha;
  Material& farQuad = AddQuad(7, "VertexColorTransparent", 3);
  farQuad.SetColor(RGBA{0, 1, 0, 0.5f});
  farQuad.Blend = BlendMode::Alpha;
  // Far green at half over black gives (0, 128, 0); near red at half over that gives (128, 64, 0).
  ExpectNear({128, 64, 0}, Centre(), 2, "far first, near on top");
  // A later queue draws last however far it is.
  farQuad.SetRenderQueue(3100);
  ExpectNear({64, 128, 0}, Centre(), 2, "queue 3100 over queue 3000");
}

TEST_F(ShaderTest, UiDrawsOverTheSceneAndUnknownShadersDrawMagenta) {
  AddQuad(5, "Unlit", 4).SetColor(RGBA{0, 0, 1});
  Material& ui = AddQuad(9, "UI");  // behind the blue quad, yet drawn over it
  ui.SetColor(RGBA{0, 1, 0, 1});
  ui.Blend = BlendMode::Alpha;
  ExpectNear({0, 255, 0}, Centre(), 1, "UI ignores depth");
  ui.Shader = "NoSuchShader";
  ui.Blend = BlendMode::Opaque;
  ui.SetRenderQueue(1000);  // drawn first, then hidden behind the blue quad by depth
  ExpectNear({0, 0, 255}, Centre(), 1, "the fallback is an ordinary opaque draw");
  materials.front()->Shader = "NoSuchShader";
  ExpectNear({255, 0, 255}, Centre(), 1, "magenta for a shader nobody knows");
}

TEST_F(ShaderTest, AMeshOrTextureGivenNewContentsIsUploadedAgain) {
  // Two meshes and two textures made by the same steps: their version numbers are equal, so only
  // the assignment itself can tell the renderer that the contents changed.
  auto square = [](float left, float right) {
    Mesh m;
    const Vec3 corners[] = {{left, -1, 0}, {left, 1, 0}, {right, 1, 0}, {right, -1, 0}};
    const std::uint32_t triangles[] = {0, 1, 2, 0, 2, 3};
    m.SetVertices(corners);
    m.SetTriangles(triangles);
    return m;
  };
  quad = square(-1, -0.5f);  // left of the centre
  Mesh right = square(-0.5f, 1);
  Texture red(1, 1), blue(1, 1);
  red.Fill({255, 0, 0, 255});
  blue.Fill({0, 0, 255, 255});
  Material& m = AddQuad(5, "Unlit", 1);
  m.SetMainTexture(&red);
  ExpectNear({0, 0, 0}, Centre(), 1, "nothing at the centre yet");
  ASSERT_EQ(quad.Version(), right.Version());
  quad = right;
  ExpectNear({255, 0, 0}, Centre(), 1, "the new geometry covers the centre");
  ASSERT_EQ(red.Version(), blue.Version());
  red = blue;
  ExpectNear({0, 0, 255}, Centre(), 1, "the new pixels are drawn");
}

TEST_F(ShaderTest, DecalsTakeTheirTintAndLieWhereTheirMeshPutsThem) {
  AddQuad(8, "Unlit", 4).SetColor(RGBA{0, 0, 1});  // blue, behind
  // Normals far off the view axis: a particle quad would be pushed aside by them, a decal is not.
  Mesh tilted;
  Primitives::Quad(tilted);
  std::vector<Vec3> normals(tilted.Normals().size(), Vec3(5, 5, 0));
  tilted.SetNormals(normals);
  Material& decal = AddQuad(5, "Decal");
  lastQuad->GetComponent<MeshFilter>()->SetMesh(&tilted);
  decal.Blend = BlendMode::Alpha;
  decal.SetColor(RGBA{0, 1, 0, 1});  // "_Color" plays no part
  decal.SetColor("_TintColor", RGBA{1, 0, 0, 0.5f});
  ExpectNear({128, 0, 128}, Centre(), 2, "half red tint over blue, drawn in place");
  decal.SetColor("_TintColor", RGBA{1, 0, 0, 0});
  ExpectNear({0, 0, 255}, Centre(), 1, "a tint faded to nothing leaves the water showing");
}

TEST_F(ShaderTest, EveryShaderGivesAnUntexturedMaterialTheColourAWhiteTextureWouldGive) {
  // Without a texture a material is drawn by its shader's untextured program, which samples
  // nothing; with the white texture by the textured one. Both must show the same colour, over a
  // grey background that blended kinds let through, with a light on for the lit ones.
  Light& sun = World().CreateNode("Sun").AddComponent<Light>();
  sun.Color = RGBA{1, 0.9f, 0.8f, 1};
  sun.Intensity = 0.6f;
  AddQuad(9, "Unlit", 6).SetColor(RGBA{0.3f, 0.3f, 0.3f});
  struct Case {
    const char* shader;
    BlendMode blend;
  };
  const Case cases[] = {
      {"Lit", BlendMode::Opaque},  {"Unlit", BlendMode::Opaque}, {"VertexColorTransparent", BlendMode::Alpha},
      {"Water", BlendMode::Alpha}, {"Decal", BlendMode::Alpha},  {"Particles", BlendMode::Additive},
      {"UI", BlendMode::Alpha},
  };
  for (const Case& c : cases) {
    Material& m = AddQuad(5, c.shader);
    m.Blend = c.blend;
    m.SetColor(RGBA{0.2f, 0.6f, 0.9f, 0.7f});
    m.SetColor("_TintColor", RGBA{0.9f, 0.5f, 0.1f, 0.6f});
    const RGBA32 untextured = Centre();
    m.SetMainTexture(&Textures::White());
    const RGBA32 textured = Centre();
    ExpectNear(textured, untextured, 1, c.shader);
    EXPECT_NE((RGBA32{77, 77, 77, 255}), untextured) << c.shader << ": the quad shows";
    lastQuad->SetActive(false);
  }
}

TEST_F(ShaderTest, ALitFaceShowsTheLightByItsAngleToItAndAFaceWithoutNormalsIsFullyLit) {
  // Lit surfaces are lit at their corners: a flat face's corners share its normal, so the whole
  // face shows ambient + light x cos(angle), as it did when each pixel worked it out.
  Light& sun = World().CreateNode("Sun").AddComponent<Light>();  // shining along +z, into the quad
  sun.Color = RGBA{1, 1, 1, 1};
  sun.Intensity = 0.75f;
  Material& m = AddQuad(5, "Lit");
  m.SetColor(RGBA{0.2f, 0.4f, 0.8f});
  m.Cull = CullMode::Off;
  for (float degrees : {0.0f, 30.0f, 60.0f, 75.0f}) {
    lastQuad->SetLocalRotation(glm::angleAxis(glm::radians(degrees), Dir::Up));
    const float light = 0.25f + 0.75f * std::cos(glm::radians(degrees));
    auto level = [&](float c) { return static_cast<std::uint8_t>(std::lround(255 * c * light)); };
    ExpectNear({level(0.2f), level(0.4f), level(0.8f)}, Centre(), 2, "turned from the light");
  }
  // A mesh with no normals (all zero) is lit fully rather than left black.
  Mesh flat;
  const Vec3 corners[] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  const std::uint32_t triangles[] = {0, 1, 2, 0, 2, 3};
  flat.SetVertices(corners);
  flat.SetTriangles(triangles);
  lastQuad->SetLocalRotation(kIdentity);
  lastQuad->GetComponent<MeshFilter>()->SetMesh(&flat);
  ExpectNear({51, 102, 204}, Centre(), 2, "no normals: ambient + the whole light");
}

TEST_F(ShaderTest, ASecondTextureLaidOverTheMainOneShowsWhatItsOwnBlendedLayerShowed) {
  // One pass with the second texture laid over the main one by its alpha must give the colour two
  // passes gave: the main texture drawn, then the second texture blended over it as its own quad.
  Light& sun = World().CreateNode("Sun").AddComponent<Light>();
  sun.Color = RGBA{1, 0.9f, 0.8f, 1};
  sun.Intensity = 0.6f;
  Texture base(1, 1);
  base.Fill({40, 120, 160, 255});
  // Clear on the left half, a pale streak at about 60 % on the right.
  Texture streaks(2, 1);
  streaks.SetPixel(0, 0, {255, 255, 255, 0});
  streaks.SetPixel(1, 0, {230, 240, 250, 150});
  streaks.SetFilter(Texture::Filter::Nearest);
  for (const char* shader : {"Water", "Lit", "Unlit"}) {
    Material& layered = AddQuad(5, shader);
    Node* layeredQuad = lastQuad;
    layered.SetColor(RGBA{0.8f, 0.9f, 1.0f});
    layered.SetMainTexture(&base);
    layered.SetSecondTexture(&streaks);
    layered.SecondTextureOffset = {0.25f, 0};  // the centre (u = 0.5) samples u = 0.75: the streak
    const RGBA32 onePass = Centre();
    layered.SetSecondTexture(nullptr);
    const RGBA32 below = Centre();
    Material& over = AddQuad(5, shader);
    over.Blend = BlendMode::Alpha;
    over.SetMainTexture(&streaks);
    over.MainTextureOffset = {0.25f, 0};
    const RGBA32 twoPasses = Centre();
    ExpectNear(twoPasses, onePass, 2, shader);
    EXPECT_GT(onePass.r, below.r + 40) << shader << ": the streak shows";
    // The second texture's own offset moves it alone: u = 1.25 wraps to the clear half.
    lastQuad->SetActive(false);
    layered.SetSecondTexture(&streaks);
    layered.SecondTextureOffset = {0.75f, 0};
    ExpectNear(below, Centre(), 1, shader);
    layeredQuad->SetActive(false);
  }
}
