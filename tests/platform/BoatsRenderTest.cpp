// The shipped boats drawn for real, each in two racers' colours, floating on water and seen from
// ahead and from where the chase camera sits: every boat shows its racer's colour (and never the
// other racer's), its white cabin, its light-blue glass and its dark trim. With QW_BOAT_PICTURES=DIR
// the two views are also written as DIR/boats-front.png and DIR/boats-chase.png, to look at.

#include <cstdlib>

#include <gtest/gtest.h>

#include "GameComponents.h"
#include "platform/PngWriter.h"
#include "platform/RenderSupport.h"
#include "players/Boat.h"
#include "presentation/Extensions.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"
#include "scene/Resources.h"

using namespace qw;

namespace {

const RGBA kRed{1.0f, 0x5A / 255.0f, 0x5F / 255.0f, 1};   // the first racer colour of the settings
const RGBA kBlue{0x3D / 255.0f, 0x7B / 255.0f, 1.0f, 1};  // the second

enum class Shade { Red, Blue, White, Glass, Dark, Other };

Shade Classify(const RGBA32& p) {
  const int r = p.r, g = p.g, b = p.b;
  const int most = std::max({r, g, b}), least = std::min({r, g, b});
  if (r > 120 && g < r * 0.6 && b < r * 0.6) return Shade::Red;
  if (b > 120 && r < b * 0.5 && g < b * 0.7) return Shade::Blue;
  if (least > 175 && most - least < 30) return Shade::White;
  if (b > 150 && r > b * 0.5 && r < b * 0.85 && g > b * 0.75 && g < b * 0.97) return Shade::Glass;
  if (most < 95 && most - least < 25) return Shade::Dark;
  return Shade::Other;
}

struct Counts {
  int red = 0, blue = 0, white = 0, glass = 0, dark = 0;
};

struct Boats : ::testing::Test {
  void SetUp() override {
    AppOptions options;
    options.assetsDir = QW_ASSETS_DIR;
    options.scene = "scenes/Empty";
    options.fixedDt = 1.0f / 60.0f;
    WindowOptions window;
    window.width = 960;
    window.height = 540;
    app = std::make_unique<App>(options, std::vector<App::Registration>{&RegisterGameComponents},
                                test::OpenTestWindow(window));
    ASSERT_TRUE(app->Start());
    World& world = app->GetWorld();

    camera = &world.CreateNode("Camera").AddComponent<Camera>();
    camera->FieldOfView = 35;
    camera->Clear = ClearMode::Color;
    // Ground green behind the water: none of the boats' shades.
    camera->BackgroundColor = RGBA{0x7C / 255.0f, 0xCB / 255.0f, 0x5B / 255.0f, 1};
    sun = &world.CreateNode("Sun").AddComponent<Light>();
    sun->Intensity = 0.65f;

    water.SetColor(RGBA{0x27 / 255.0f, 0xC4 / 255.0f, 0xE0 / 255.0f, 1});
    auto quad = std::make_shared<Mesh>("Water");
    Primitives::Quad(*quad);
    Node& surface = world.CreateNode("Water");
    surface.SetRotation(Math::Euler(90, 0, 0));
    surface.SetLocalScale(Vec3(40));
    surface.AddComponent<MeshFilter>().SetMesh(quad);
    surface.AddComponent<MeshRenderer>().SetSharedMaterial(0, &water);

    // The normal boat in red and blue, then the upgrade in red and blue, side by side.
    const char* templates[] = {"boats/Boat", "boats/Boat", "boats/BoatUpgrade", "boats/BoatUpgrade"};
    for (int i = 0; i < 4; ++i) {
      Node& copy = world.Instantiate(world.GetResources()->LoadTemplate(templates[i]));
      copy.SetPosition({-2.25f + 1.5f * static_cast<float>(i), 0, 0});
      Boat* boat = copy.GetComponent<Boat>();
      ASSERT_NE(nullptr, boat) << templates[i];
      boat->Setup(i % 2 == 0 ? kRed : kBlue, RGBA(1, 1, 1, 1));
      boat->ShowCrown(i % 2 == 1);  // the blue ones lead
      boats.push_back(boat);
    }
    // Under way at 6 units a second for half a second, so the trails stream out behind.
    for (int frame = 30; frame > 0; --frame) {
      for (Boat* boat : boats)
        boat->GetNode().SetPosition(boat->GetNode().Position() * Vec3(1, 0, 0) + Vec3(0, 0, -0.1f * frame));
      app->RunOneFrame();
    }
  }

  // Draws the boats from `eye` looking at `target`; counts each boat's shades inside its screen box.
  std::vector<Counts> Draw(const Vec3& eye, const Vec3& target, const char* picture) {
    camera->GetNode().SetPositionAndRotation(eye, Math::LookRotation(target - eye));
    // The light comes from above and behind the camera, as in the game.
    const Vec3 ahead = glm::normalize((target - eye) * Vec3(1, 0, 1));
    sun->GetNode().SetRotation(Math::LookRotation(ahead + Vec3(0.3f, -1.2f, 0)));
    app->RunOneFrame();
    EXPECT_TRUE(app->GetPlatform().ReadPixels(pixels));
    const int w = app->GetPlatform().Width(), h = app->GetPlatform().Height();
    if (const char* folder = std::getenv("QW_BOAT_PICTURES")) {
      std::string error;
      EXPECT_TRUE(WritePng(std::string(folder) + "/" + picture, pixels, w, h, error)) << error;
    }
    std::vector<Counts> counts;
    for (const Boat* boat : boats) {
      const Bounds bounds = boat->Model()->GetComponent<MeshRenderer>()->WorldBounds();
      Vec3 lo(1e9f), hi(-1e9f);
      for (int c = 0; c < 8; ++c) {
        const Vec3 corner = bounds.center + bounds.extents * Vec3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
        const Vec3 screen = camera->WorldToScreenPoint(corner);
        lo = glm::min(lo, screen);
        hi = glm::max(hi, screen);
      }
      Counts n;
      for (int y = std::max(0, static_cast<int>(lo.y)); y < std::min(h, static_cast<int>(hi.y)); ++y)
        for (int x = std::max(0, static_cast<int>(lo.x)); x < std::min(w, static_cast<int>(hi.x)); ++x) {
          switch (Classify(pixels[static_cast<std::size_t>(y * w + x)])) {
            case Shade::Red: ++n.red; break;
            case Shade::Blue: ++n.blue; break;
            case Shade::White: ++n.white; break;
            case Shade::Glass: ++n.glass; break;
            case Shade::Dark: ++n.dark; break;
            case Shade::Other: break;
          }
        }
      counts.push_back(n);
    }
    return counts;
  }

  // The last picture's pixel where a world point shows.
  RGBA32 At(const Vec3& point) const {
    const Vec3 screen = camera->WorldToScreenPoint(point);
    const int w = app->GetPlatform().Width(), h = app->GetPlatform().Height();
    const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
    EXPECT_TRUE(screen.z > 0 && x >= 0 && y >= 0 && x < w && y < h) << "on screen";
    if (pixels.empty() || !(screen.z > 0 && x >= 0 && y >= 0 && x < w && y < h)) return {};
    return pixels[static_cast<std::size_t>(y * w + x)];
  }

  void ExpectEveryPart(const std::vector<Counts>& counts, int colour, int white, int glass, int dark) {
    ASSERT_EQ(4u, counts.size());
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::string(i < 2 ? "the boat" : "the upgrade") + (i % 2 == 0 ? " in red" : " in blue"));
      const Counts& n = counts[static_cast<std::size_t>(i)];
      const int own = i % 2 == 0 ? n.red : n.blue, other = i % 2 == 0 ? n.blue : n.red;
      EXPECT_GT(own, colour) << "the racer's colour on the hull";
      EXPECT_LT(other, own / 50 + 5) << "and not the other racer's";
      EXPECT_GT(n.white, white) << "the white cabin";
      EXPECT_GT(n.glass, glass) << "the glass";
      EXPECT_GT(n.dark, dark) << "the dark trim";
    }
  }

  std::unique_ptr<App> app;
  Camera* camera = nullptr;
  Light* sun = nullptr;
  std::vector<RGBA32> pixels;
  Material water{"Lit", "Water"};
  std::vector<Boat*> boats;
};

}  // namespace

TEST_F(Boats, EachShowsItsRacersColourItsWhiteCabinGlassAndTrimFromAheadAndFromBehind) {
  ExpectEveryPart(Draw({2.6f, 2.2f, 5.2f}, {0, 0.15f, 0}, "boats-front.png"), 800, 200, 250, 300);
  // The leaders' crowns float over their cabins in gold; the others have none.
  for (int i = 0; i < 4; ++i) {
    const Vec3 crown = boats[static_cast<std::size_t>(i)]->Crown()->Position() + Vec3(0, 0.02f, 0);
    const RGBA32 p = At(crown);
    const bool gold = p.r > 180 && p.g > 120 && p.b < 100;
    EXPECT_EQ(i % 2 == 1, gold) << "boat " << i << " at its crown " << int(p.r) << ", " << int(p.g) << ", " << int(p.b);
  }

  ExpectEveryPart(Draw({0, 2.0f, -5.0f}, {0, 0.2f, 0.5f}, "boats-chase.png"), 1500, 500, 200, 600);
  // A white trail on the water behind each stern (the water alone is a deep turquoise).
  for (const Boat* boat : boats) {
    const Node* trail = Extensions::FindIncludingInactive(&boat->GetNode(), "SpeedTrail");
    ASSERT_NE(nullptr, trail);
    const RGBA32 p = At(trail->Position() + Vec3(0, 0, -0.4f));
    EXPECT_GT(p.r, 90) << "behind " << boat->GetNode().Name() << ": " << int(p.r) << ", " << int(p.g) << ", "
                       << int(p.b);
  }
}
