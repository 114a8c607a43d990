// Shattered debris drawn for real: a red box in front of the camera breaks into red pieces that
// fly and are gone once their life is over.

#include <gtest/gtest.h>

#include "fracture/MeshFracture.h"
#include "platform/RenderSupport.h"
#include "render/Camera.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"

using namespace qw;

namespace {

// Runs one frame before reading the screen, so every call also moves the world on by a frame. The
// margins accept a red that is not exactly 255, 0, 0 and reject black, white and grey.
int RedPixels(App& app) {
  app.RunOneFrame();
  std::vector<RGBA32> pixels;
  EXPECT_TRUE(app.GetPlatform().ReadPixels(pixels));
  int red = 0;
  for (const RGBA32& p : pixels) red += (p.r > 150 && p.g < 60 && p.b < 60) ? 1 : 0;
  return red;
}

}  // namespace

TEST(DebrisRender, AShatteredBoxIsDrawnAsItsPiecesUntilTheyAreGone) {
  std::unique_ptr<App> app = test::OpenEmptyTestScene(64);
  ASSERT_TRUE(app->Start());
  World& world = app->GetWorld();
  Camera& camera = world.CreateNode("Camera").AddComponent<Camera>();
  camera.Clear = ClearMode::Color;
  // Black has no red in it, so the clear adds nothing to the count and zero can mean that no piece
  // is left.
  camera.BackgroundColor = RGBA{0, 0, 0, 1};

  auto service = Node::NewTemplate("Services");
  service->AddComponent<MeshFracture>().PoolSize = 24;
  MeshFracture& fracture = *world.Instantiate(*service).GetComponent<MeshFracture>();

  auto mesh = std::make_shared<Mesh>("Box");
  Primitives::Box(*mesh);
  Material red("Unlit", "Red");
  red.SetColor("_Color", RGBA{1, 0, 0, 1});
  Node& box = world.CreateNode("Box");
  box.SetPosition({0, 0, 5});
  box.AddComponent<MeshFilter>().SetMesh(mesh);
  box.AddComponent<MeshRenderer>().SetSharedMaterial(0, &red);
  // The floor of 100 keeps the later comparison meaningful: with 101 pixels, a third is 33, so the
  // pieces must show at least 34.
  const int whole = RedPixels(*app);
  ASSERT_GT(whole, 100);

  ASSERT_GT(fracture.Shatter(box), 4);
  // Counted on the first frame after the break, before the pieces have had time to scatter.
  const int pieces = RedPixels(*app);
  EXPECT_GT(pieces, whole / 3) << "the pieces are drawn in the box's colour where it stood";
  // 240 frames pass here, and RedPixels runs one more before it counts.
  for (int frame = 0; frame < 60 * 4; ++frame) app->RunOneFrame();
  EXPECT_EQ(0, RedPixels(*app)) << "and gone after their life";
}
