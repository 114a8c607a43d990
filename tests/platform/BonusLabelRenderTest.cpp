// The flip-bonus label as shipped (effects/BonusEffect), drawn for real one unit above a boat-sized
// box that sits on half-transparent water, seen from the chase camera's place 8 units away: gold
// letters with a dark outline and the orange arrow, about a quarter of the portrait screen wide,
// over the water and the box. With QW_SCREENSHOT_DIR set, the frame is also written there as
// BonusLabel.png, to look at.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameComponents.h"
#include "flow/ObjectPool.h"
#include "gui/Canvas.h"
#include "platform/PngWriter.h"
#include "platform/RenderSupport.h"
#include "players/Player.h"
#include "presentation/FlipBonus.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"

using namespace qw;

namespace {

constexpr int kWidth = 540, kHeight = 960;  // portrait, half the reference

// A racer that stands where the test puts it.
class StandingRacer : public Player {
  QW_COMPONENT(StandingRacer)

 public:
  void OnBoatCollision() override {}
  void Update() override {}
};

struct Box {
  int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1, count = 0;
  void Add(int x, int y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y), ++count;
  }
};

class BonusLabelRender : public ::testing::Test {
 protected:
  void SetUp() override {
    AppOptions options;
    options.assetsDir = QW_ASSETS_DIR;
    options.scene = "scenes/Empty";
    options.fixedDt = 1.0f / 60.0f;
    options.dataDir = "";
    WindowOptions window;
    window.width = kWidth;
    window.height = kHeight;
    app = std::make_unique<App>(options, std::vector<App::Registration>{&RegisterGameComponents},
                                test::OpenTestWindow(window));
    ASSERT_TRUE(app->Start());
    Primitives::Box(box);
  }

  World& GetWorld() { return app->GetWorld(); }

  Node& AddBox(const char* name, const Vec3& at, const Vec3& size, const RGBA& color, const char* shader) {
    materials.push_back(std::make_unique<Material>(shader));
    Material& material = *materials.back();
    material.SetColor(color);
    if (color.a < 1.0f) material.Blend = BlendMode::Alpha;
    Node& node = GetWorld().CreateNode(name);
    node.SetLocalPosition(at);
    node.SetLocalScale(size);
    node.AddComponent<MeshFilter>().SetMesh(&box);
    node.AddComponent<MeshRenderer>().SetSharedMaterial(0, &material);
    return node;
  }

  std::unique_ptr<App> app;
  Mesh box{"Box"};
  std::vector<std::unique_ptr<Material>> materials;
};

}  // namespace

TEST_F(BonusLabelRender, TheShippedLabelReadsAboveTheBoatFromTheChaseCamera) {
  Node& sun = GetWorld().CreateNode("Sun");
  sun.SetLocalRotation(Math::Euler(50, 30, 0));
  sun.AddComponent<Light>();
  AddBox("Water", {0, -0.3f, 4}, {6, 0.2f, 30}, {0x27 / 255.0f, 0xC4 / 255.0f, 0xE0 / 255.0f, 0.85f}, "Unlit");
  // The racer's node stands unscaled; its boat is a child, as in the racer templates.
  Node& racerNode = GetWorld().CreateNode("Racer");
  StandingRacer& racer = racerNode.AddComponent<StandingRacer>();
  Node& boat = AddBox("Boat", {0, 0, 0}, {1, 0.5f, 2}, {1, 0.35f, 0.37f, 1}, "Lit");
  boat.SetParent(&racerNode, false);

  // Where the chase camera sits: up, to the right and behind, 8 units away, looking at the boat.
  Node& eye = GetWorld().CreateNode("Main Camera");
  Camera& camera = eye.AddComponent<Camera>();
  eye.SetLocalPosition(Math::Normalized(Vec3(1, 1, -1)) * 8.0f);
  eye.SetLocalRotation(Math::LookRotation(-eye.LocalPosition(), Dir::Up));

  Node& poolNode = GetWorld().CreateNode("BonusEffects");
  ObjectPool pool("BonusEffects", GetWorld().GetResources()->LoadTemplate("effects/BonusEffect"), poolNode, 8);
  Node* label = pool.AllocateObject();
  ASSERT_NE(nullptr, label);
  label->GetComponent<FlipBonus>()->Setup(racer, 15, 3, pool);
  app->RunOneFrame();
  app->RunOneFrame();
  std::vector<RGBA32> pixels;
  ASSERT_TRUE(app->GetPlatform().ReadPixels(pixels));
  if (const char* folder = std::getenv("QW_SCREENSHOT_DIR")) {
    std::string error;
    EXPECT_TRUE(WritePng(std::string(folder) + "/BonusLabel.png", pixels, kWidth, kHeight, error)) << error;
  }

  // The label's rect on screen: a quarter of the width or so, above the boat.
  const Canvas& canvas = *label->GetComponent<Canvas>();
  const Vec2 half = canvas.Rect().Size() * 0.5f;
  const Vec3 left = camera.WorldToScreenPoint(label->TransformPoint({-half.x, 0, 0}));
  const Vec3 right = camera.WorldToScreenPoint(label->TransformPoint({half.x, 0, 0}));
  const float width = right.x - left.x;
  EXPECT_TRUE(width > 0.2f * kWidth && width < 0.33f * kWidth) << width << " pixels wide";
  const Vec3 boatTop = camera.WorldToScreenPoint(boat.TransformPoint({0, 0.5f, 0}));

  Box gold, ink, orange;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const RGBA32 p = pixels[static_cast<std::size_t>(y * kWidth + x)];
      if (p.r > 235 && p.g > 180 && p.g < 220 && p.b < 90) gold.Add(x, y);
      if (p.r < 50 && p.g < 50 && p.b < 80) ink.Add(x, y);
      if (p.r > 235 && p.g > 100 && p.g < 170 && p.b < 80) orange.Add(x, y);
    }
  EXPECT_GT(gold.count, 300) << "the gold score";
  EXPECT_GT(ink.count, 300) << "its dark outline";
  EXPECT_GT(orange.count, 150) << "the arrow";
  EXPECT_GT(gold.y0, static_cast<int>(boatTop.y)) << "the letters are above the boat";
  EXPECT_TRUE(gold.x0 >= static_cast<int>(left.x) - 2 && gold.x1 <= static_cast<int>(right.x) + 2)
      << "the letters lie inside the label: " << gold.x0 << ".." << gold.x1 << " in " << left.x << ".." << right.x;
  EXPECT_LT(orange.x0, gold.x0) << "the arrow before the numbers";
}
