// A mesh asset with one triangle list per material, drawn for real: each sub-mesh comes out in the
// colour of its own material, and colours set on the renderer's own copies of the third and fourth
// materials (as a boat takes its racer's colours) show on the third and fourth sub-meshes only.

#include <fstream>

#include <gtest/gtest.h>

#include "platform/RenderSupport.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "scene/Resources.h"
#include "support/TempFolder.h"

using namespace qw;

namespace {

// Output streams don't create directories, so the parent folders are made first. The unnamed
// stream closes at the end of its statement, so the text is on disk before anything loads it.
void WriteAsset(const test::TempFolder& folder, const std::string& file, const std::string& text) {
  std::filesystem::create_directories((folder / file).parent_path());
  std::ofstream(folder / file) << text;
}

// Four square panels in a 2 x 2 grid facing the camera (-z), clockwise as seen from it: sub-mesh i is
// panel i, from the bottom left along the bottom row, then the top row.
std::string FourPanelMesh() {
  std::string vertices, submeshes;
  // With corners 0.6 from each centre, a panel spans 0.2 to 1.4 on either side of the axes. That
  // leaves a black gap 0.4 wide between neighbours and puts each centre well inside its own panel.
  const float centres[4][2] = {{-0.8f, -0.8f}, {0.8f, -0.8f}, {-0.8f, 0.8f}, {0.8f, 0.8f}};
  for (int i = 0; i < 4; ++i) {
    const float x = centres[i][0], y = centres[i][1];
    // Corners run bottom left, top left, top right, bottom right; the triangle indices below rely
    // on this order.
    for (auto [dx, dy] : {std::pair{-0.6f, -0.6f}, {-0.6f, 0.6f}, {0.6f, 0.6f}, {0.6f, -0.6f}})
      vertices += std::string(vertices.empty() ? "" : ", ") + "[" + std::to_string(x + dx) + ", " +
                  std::to_string(y + dy) + ", 0]";
    // Panels share no vertices, so panel i starts at index 4 * i: panel 2 has b = 8 and the
    // triangles 8, 9, 10 and 8, 10, 11.
    const int b = 4 * i;
    submeshes += std::string(i ? ", " : "") + "[" + std::to_string(b) + ", " + std::to_string(b + 1) + ", " +
                 std::to_string(b + 2) + ", " + std::to_string(b) + ", " + std::to_string(b + 2) + ", " +
                 std::to_string(b + 3) + "]";
  }
  return "{ \"vertices\": [" + vertices + "], \"submeshes\": [" + submeshes + "] }";
}

// Allows three levels of rounding per channel and ignores alpha: an expected 0x9F (159) accepts
// 156 to 162.
bool Near(const RGBA32& p, int r, int g, int b) {
  return std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
}

std::string Show(const RGBA32& p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

}  // namespace

// Loads the mesh, materials and template from files written here, then draws twice, before and
// after recolouring two slots. The folder is declared before the app, so it outlives it.
TEST(SubMeshRender, EachSubMeshShowsInItsMaterialsColourAndTheRenderersOwnCopiesRecolourTheirs) {
  const test::TempFolder folder("submesh-render");
  WriteAsset(folder, "meshes/test/FourPanels.json", FourPanelMesh());
  // The last two start white, so a later tint shows clearly on them, and white is what the shared
  // material must still hold at the end.
  const char* colours[4] = {"#333333", "#9FD8FF", "#FFFFFF", "#FFFFFF"};
  for (int i = 0; i < 4; ++i)
    WriteAsset(folder, "materials/test/Panel" + std::to_string(i) + ".json",
               std::string(R"({ "Shader": "Unlit", "Colors": { "_Color": ")") + colours[i] + "\" } }");
  WriteAsset(folder, "test/FourPanels.json", R"({ "position": [0, 0, 5], "components": [
      { "type": "MeshFilter", "Mesh": "meshes/test/FourPanels" },
      { "type": "MeshRenderer", "Materials": ["materials/test/Panel0", "materials/test/Panel1",
                                              "materials/test/Panel2", "materials/test/Panel3"] } ] })");

  std::unique_ptr<App> app = test::OpenEmptyTestScene(96);
  ASSERT_TRUE(app->Start());
  World& world = app->GetWorld();
  // Must come before LoadTemplate, whose template, mesh and materials exist only in the temporary
  // folder.
  world.GetResources()->AddFallbackRoot(folder.Path());
  Camera& camera = world.CreateNode("Camera").AddComponent<Camera>();
  camera.Clear = ClearMode::Color;
  camera.BackgroundColor = RGBA{0, 0, 0, 1};
  Node& panels = world.Instantiate(world.GetResources()->LoadTemplate("test/FourPanels"));
  auto* renderer = panels.GetComponent<MeshRenderer>();
  ASSERT_NE(nullptr, renderer);
  ASSERT_EQ(4, renderer->MaterialCount());
  ASSERT_EQ(4, renderer->GetMesh()->SubMeshCount());

  // Draws a frame and returns the pixel at each panel's centre, in sub-mesh order. The points
  // repeat the mesh's centres, moved to the template's z of 5.
  auto draw = [&] {
    app->RunOneFrame();
    std::vector<RGBA32> pixels;
    EXPECT_TRUE(app->GetPlatform().ReadPixels(pixels));
    std::vector<RGBA32> centres;
    const Vec3 points[4] = {{-0.8f, -0.8f, 5}, {0.8f, -0.8f, 5}, {-0.8f, 0.8f, 5}, {0.8f, 0.8f, 5}};
    for (const Vec3& point : points) {
      const Vec3 screen = camera.WorldToScreenPoint(point);
      const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
      EXPECT_TRUE(x >= 0 && y >= 0 && x < app->GetPlatform().Width() && y < app->GetPlatform().Height());
      // EXPECT doesn't leave the lambda, so after a failed read this avoids indexing an empty
      // vector and lets the colour checks report.
      centres.push_back(pixels.empty() ? RGBA32{}
                                       : pixels[static_cast<std::size_t>(y * app->GetPlatform().Width() + x)]);
    }
    return centres;
  };

  std::vector<RGBA32> before = draw();
  ASSERT_EQ(4u, before.size());
  EXPECT_TRUE(Near(before[0], 0x33, 0x33, 0x33)) << "dark grey trim " << Show(before[0]);
  EXPECT_TRUE(Near(before[1], 0x9F, 0xD8, 0xFF)) << "light blue glass " << Show(before[1]);
  EXPECT_TRUE(Near(before[2], 255, 255, 255)) << Show(before[2]);
  EXPECT_TRUE(Near(before[3], 255, 255, 255)) << Show(before[3]);

  // Fetched before GetMaterial gives the renderer its own copy, so the last check looks at the
  // material loaded from the asset.
  const Material* shared2 = renderer->SharedMaterial(2);
  // Dividing by 255 lets the byte come back on screen: 0x5A is 90, stored as about 0.353 and drawn
  // as 90 again.
  renderer->GetMaterial(2)->SetColor(RGBA{1, 0x5A / 255.0f, 0x5F / 255.0f, 1});
  renderer->GetMaterial(3)->SetColor(RGBA{0x3D / 255.0f, 0x7B / 255.0f, 1, 1});
  std::vector<RGBA32> after = draw();
  ASSERT_EQ(4u, after.size());
  EXPECT_TRUE(Near(after[0], 0x33, 0x33, 0x33)) << "the first two keep their colours " << Show(after[0]);
  EXPECT_TRUE(Near(after[1], 0x9F, 0xD8, 0xFF)) << Show(after[1]);
  EXPECT_TRUE(Near(after[2], 0xFF, 0x5A, 0x5F)) << "the third sub-mesh in the third colour " << Show(after[2]);
  EXPECT_TRUE(Near(after[3], 0x3D, 0x7B, 0xFF)) << "the fourth sub-mesh in the fourth colour " << Show(after[3]);
  EXPECT_EQ((RGBA{1, 1, 1, 1}), shared2->Color()) << "the shared material is untouched";
}
