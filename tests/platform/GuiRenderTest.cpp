// The UI toolkit in a real window: images drawn where their rects are, in hierarchy order, a
// finger tap on a button's place on screen reaching its operation through input, layout and hit
// testing, and labels hanging in the 3D scene drawn by the scene's camera among its objects.

#include <SDL.h>

#include <gtest/gtest.h>

#include "gui/Button.h"
#include "gui/Canvas.h"
#include "gui/Image.h"
#include "particles/ParticleEmitter.h"
#include "platform/RenderSupport.h"
#include "render/Camera.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"
#include "scene/Layers.h"

using namespace qw;

namespace {

constexpr int kWidth = 270, kHeight = 480;  // portrait 9:16: a quarter of the reference

class GuiWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    AppOptions options;
    options.assetsDir = QW_ASSETS_DIR;
    options.scene = "scenes/Empty";
    options.fixedDt = 1.0f / 60.0f;
    WindowOptions window;
    window.width = kWidth;
    window.height = kHeight;
    app = std::make_unique<App>(options, std::vector<App::Registration>{&RegisterSceneComponents},
                                test::OpenTestWindow(window));
    ASSERT_TRUE(app->Start());
    Camera& scene = World().CreateNode("Camera").AddComponent<Camera>();
    scene.Clear = ClearMode::Color;
    scene.BackgroundColor = RGBA{0, 0, 0, 1};
    eye = &scene;
    canvas = &World().CreateNode("Canvas").AddComponent<Canvas>();
    Primitives::Box(box);
  }

  // A flat box of a colour in the scene, facing the camera, drawn with an unlit material.
  Node& AddSlab(const Vec3& at, const RGBA& color, int queue = -1) {
    materials.push_back(std::make_unique<Material>("Unlit"));
    Material& material = *materials.back();
    material.SetColor(color);
    if (color.a < 1.0f) material.Blend = BlendMode::Alpha;
    material.RenderQueue = queue;
    Node& node = World().CreateNode("Slab");
    node.SetLocalPosition(at);
    node.SetLocalScale({0.8f, 0.8f, 0.1f});
    node.AddComponent<MeshFilter>().SetMesh(&box);
    node.AddComponent<MeshRenderer>().SetSharedMaterial(0, &material);
    return node;
  }

  // The pixel where the scene camera sees a world point.
  RGBA32 Seen(const std::vector<RGBA32>& pixels, const Vec3& world) {
    const Vec3 s = eye->WorldToScreenPoint(world);
    return pixels[static_cast<std::size_t>(static_cast<int>(s.y) * app->GetPlatform().Width() + static_cast<int>(s.x))];
  }

  static bool Close(RGBA32 c, RGBA32 expected, int tolerance = 8) {
    return std::abs(c.r - expected.r) < tolerance && std::abs(c.g - expected.g) < tolerance &&
           std::abs(c.b - expected.b) < tolerance;
  }

  qw::World& World() { return app->GetWorld(); }

  // An image of a colour at a rect pinned to the canvas centre (reference units, 1080 x 1920).
  Image& AddImage(const std::string& name, Vec2 position, Vec2 size, RGBA color, Node* parent = nullptr) {
    Node& node = World().CreateNode(name, parent ? parent : &canvas->GetNode());
    auto& rect = node.AddComponent<RectTransform>();
    rect.AnchoredPosition = position;
    rect.SizeDelta = size;
    auto& image = node.AddComponent<Image>();
    image.Color = color;
    return image;
  }

  // The pixel at a point given in canvas units from the canvas centre.
  RGBA32 At(const std::vector<RGBA32>& pixels, Vec2 canvasPoint) {
    const Vec2 s = canvas->WorldToScreenPoint(canvas->GetNode().TransformPoint(Vec3(canvasPoint, 0)));
    return pixels[static_cast<std::size_t>(static_cast<int>(s.y) * app->GetPlatform().Width() + static_cast<int>(s.x))];
  }

  static std::string Show(RGBA32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
  }

  static void Push(Uint32 type, Vec2 pixel) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 1;
    e.tfinger.x = pixel.x / static_cast<float>(kWidth);
    e.tfinger.y = 1.0f - pixel.y / static_cast<float>(kHeight);  // SDL counts from the top
    ASSERT_EQ(1, SDL_PushEvent(&e)) << SDL_GetError();
  }

  std::unique_ptr<App> app;
  Camera* eye = nullptr;
  Canvas* canvas = nullptr;
  Mesh box{"Box"};
  std::vector<std::unique_ptr<Material>> materials;
};

}  // namespace

TEST_F(GuiWindow, ImagesShowTheirColourWhereTheirRectsAreInHierarchyOrder) {
  ASSERT_EQ(kWidth, app->GetPlatform().Width()) << "the window is the size asked for";
  Image& green = AddImage("Green", {0, 300}, {400, 400}, {0, 1, 0, 1});
  Image& red = AddImage("Red", {-200, 300}, {400, 400}, {1, 0, 0, 1});
  AddImage("Blue", {-100, 0}, {100, 100}, {0, 0, 1, 1}, &red.GetNode());  // drawn over its parent, at (-300, 300)
  // Made first, but moved below a later sibling (a plain folder node): drawn over the red one's right half.
  green.GetNode().SetParent(&World().CreateNode("Front", &canvas->GetNode()), false);
  Image& bar = AddImage("Bar", {0, -400}, {800, 100}, {1, 1, 1, 1});
  bar.Type = ImageType::Filled;
  bar.FillAmount = 0.5f;
  app->RunOneFrame();
  std::vector<RGBA32> pixels;
  ASSERT_TRUE(app->GetPlatform().ReadPixels(pixels));

  struct Probe {
    const char* what;
    Vec2 at;
    RGBA32 expected;
  } probes[] = {
      {"red alone", {-300, 450}, {255, 0, 0, 255}},
      {"green over red", {-100, 300}, {0, 255, 0, 255}},
      {"green alone", {150, 300}, {0, 255, 0, 255}},
      {"blue child over its red parent", {-300, 300}, {0, 0, 255, 255}},
      {"the filled half of the bar", {-200, -400}, {255, 255, 255, 255}},
      {"the empty half of the bar", {200, -400}, {0, 0, 0, 255}},
      {"the background", {0, 700}, {0, 0, 0, 255}},
  };
  for (const Probe& p : probes) {
    const RGBA32 c = At(pixels, p.at);
    EXPECT_TRUE(std::abs(c.r - p.expected.r) < 8 && std::abs(c.g - p.expected.g) < 8 &&
                std::abs(c.b - p.expected.b) < 8)
        << p.what << ": " << Show(c);
  }
}

TEST_F(GuiWindow, AFingerTapOnAButtonCallsItsOperation) {
  Image& image = AddImage("Play", {0, -300}, {500, 160}, {1, 1, 1, 1});
  image.GetNode().AddComponent<Button>().OnClick = {"Test.Play"};
  int plays = 0;
  World().GetOperations().Register("Test.Play", *canvas, [&] { ++plays; });
  app->RunOneFrame();  // the first layout

  const Vec2 button = canvas->WorldToScreenPoint(image.GetNode().Position());
  const Vec2 elsewhere(10, static_cast<float>(kHeight) - 10);
  Push(SDL_FINGERDOWN, button + Vec2(40, 5));
  app->RunOneFrame();
  EXPECT_TRUE(image.GetNode().GetComponent<Button>()->IsPressed());
  Push(SDL_FINGERUP, button + Vec2(40, 5));
  app->RunOneFrame();
  EXPECT_EQ(1, plays);

  Push(SDL_FINGERDOWN, elsewhere);
  app->RunOneFrame();
  Push(SDL_FINGERUP, button);
  app->RunOneFrame();
  EXPECT_EQ(1, plays) << "a press that began off the button is no click";
}

TEST_F(GuiWindow, ParticlesGivenASortingOrderDrawOverTheUi) {
  AddImage("Blue", {0, 0}, {900, 900}, {0, 0, 1, 1});
  Material spot("Particles", "Spot");
  spot.Blend = BlendMode::Alpha;
  // A big red spot in the middle of the blue panel, with and without a place in the UI's order.
  auto make = [&](int sortingOrder) -> ParticleEmitter& {
    auto templ = Node::NewTemplate("Spot");
    templ->SetLayer(Layers::FromName("UI"));
    auto& e = templ->AddComponent<ParticleEmitter>();
    e.PlayOnAwake = false;
    e.Looping = false;
    e.MaxParticles = 1;
    e.StartSpeed = 0;
    e.StartLifetime = 10;
    e.StartSize = MinMax::Constant(400);
    e.StartColor = RGBA{1, 0, 0, 1};
    e.RateOverTime = 0;
    e.Material = AssetRef<Material>("materials/Spot", &spot);
    e.SortingOrder = sortingOrder;
    return *World().Instantiate(*templ, &canvas->GetNode()).GetComponent<ParticleEmitter>();
  };
  std::vector<RGBA32> pixels;
  for (int order : {0, 100000}) {
    ParticleEmitter& emitter = make(order);
    emitter.Emit(1);
    app->RunOneFrame();
    ASSERT_TRUE(app->GetPlatform().ReadPixels(pixels));
    const RGBA32 c = At(pixels, {0, 0});
    if (order == 0) {
      EXPECT_TRUE(c.b > 200 && c.r < 40) << "drawn by depth, the spot is under the panel: " << Show(c);
    } else {
      EXPECT_TRUE(c.r > 200 && c.b < 40) << "in the UI's order, after the panel: " << Show(c);
    }
    World().Destroy(emitter.GetNode());
  }
}

TEST_F(GuiWindow, AWorldLabelIsDrawnByTheSceneCameraBehindOpaqueThingsAndInItsQueueAmongBlendedOnes) {
  // A red label 3 x 1 world units, 10 units ahead; in front of its left end an opaque green slab,
  // in front of its right end a half-transparent blue one in the ordinary transparent queue.
  Node& node = World().CreateNode("Label");
  node.SetLocalPosition({0, 0, 10});
  auto made = std::make_unique<Canvas>();
  made->RenderMode = CanvasRenderMode::WorldSpace;
  made->Size = {300, 100};
  made->WorldScale = 0.01f;
  Canvas& label = static_cast<Canvas&>(node.AddComponent(std::move(made)));
  Node& fill = World().CreateNode("Fill", &node);
  auto& rect = fill.AddComponent<RectTransform>();
  rect.AnchorMin = {0, 0};
  rect.AnchorMax = {1, 1};
  rect.SizeDelta = {0, 0};
  Image& red = fill.AddComponent<Image>();
  red.Color = {1, 0, 0, 1};
  AddSlab({-1, 0, 8}, {0, 1, 0, 1});
  AddSlab({1, 0, 8}, {0, 0, 1, 0.5f}, Material::kTransparentQueue);
  // Screen-space images are still drawn over everything, the label included.
  AddImage("Corner", {0, 700}, {200, 200}, {1, 1, 1, 1});

  struct Case {
    const char* what;
    int queue;  // the label image's own queue (-1: the canvas's, 3000)
    RGBA32 underBlue;
  } cases[] = {
      {"in the ordinary queue the label is farther, drawn first, and the blue slab blends over it",
       -1,
       {128, 0, 128, 255}},
      {"at queue 4000 it is drawn after the blue slab, over it", 4000, {255, 0, 0, 255}},
  };
  std::vector<RGBA32> pixels;
  for (const Case& c : cases) {
    red.SetRenderQueue(c.queue);
    app->RunOneFrame();
    ASSERT_TRUE(app->GetPlatform().ReadPixels(pixels));
    EXPECT_TRUE(Close(Seen(pixels, {0, 0, 10}), {255, 0, 0, 255}))
        << c.what << ": the label where it hangs " << Show(Seen(pixels, {0, 0, 10}));
    EXPECT_TRUE(Close(Seen(pixels, {0, 0.8f, 10}), {0, 0, 0, 255})) << c.what << ": nothing above it";
    EXPECT_TRUE(Close(Seen(pixels, {-1, 0, 10}), {0, 255, 0, 255}))
        << c.what << ": hidden by the opaque slab in front " << Show(Seen(pixels, {-1, 0, 10}));
    EXPECT_TRUE(Close(Seen(pixels, {1, 0, 10}), c.underBlue, 12)) << c.what << ": " << Show(Seen(pixels, {1, 0, 10}));
    EXPECT_TRUE(Close(At(pixels, {0, 700}), {255, 255, 255, 255})) << c.what << ": the screen's UI on top";
  }

  // The scene camera turned away and the label made 300 x 100 world units, which the UI camera
  // would show as a large patch in the middle of the screen: nothing red anywhere.
  eye->GetNode().SetLocalRotation(Math::AngleAxis(180, Dir::Up));
  label.WorldScale = 1.0f;
  app->RunOneFrame();
  ASSERT_TRUE(app->GetPlatform().ReadPixels(pixels));
  int redPixels = 0;
  for (const RGBA32& p : pixels) redPixels += p.r > 200 && p.g < 40 && p.b < 40;
  EXPECT_EQ(0, redPixels) << "drawn by the scene camera only";
}

TEST_F(GuiWindow, TheGraphicsOfAWorldLabelSeenAtASlantDrawInHierarchyOrder) {
  // A white back and a green patch on its right half, the label turned so that its right side lies
  // farther from the camera: by their own depths the patch would be drawn first and covered.
  Node& node = World().CreateNode("Label");
  node.SetLocalPosition({0, 0, 10});
  node.SetLocalRotation(Math::AngleAxis(-40, Dir::Up));  // its +x runs away from the camera
  auto made = std::make_unique<Canvas>();
  made->RenderMode = CanvasRenderMode::WorldSpace;
  made->Size = {400, 200};
  made->WorldScale = 0.01f;
  node.AddComponent(std::move(made));
  auto add = [&](const char* name, Vec2 anchorMin, Vec2 anchorMax, RGBA color) -> Node& {
    Node& child = World().CreateNode(name, &node);
    auto& rect = child.AddComponent<RectTransform>();
    rect.AnchorMin = anchorMin;
    rect.AnchorMax = anchorMax;
    rect.SizeDelta = {0, 0};
    child.AddComponent<Image>().Color = color;
    return child;
  };
  // Made first, then moved after the back in the hierarchy: the order is the hierarchy's, not the making's.
  Node& patch = add("Patch", {0.5f, 0}, {1, 1}, {0, 1, 0, 1});
  add("Back", {0, 0}, {1, 1}, {1, 1, 1, 1});
  patch.SetParent(&World().CreateNode("Front", &node), false);
  app->RunOneFrame();
  std::vector<RGBA32> pixels;
  ASSERT_TRUE(app->GetPlatform().ReadPixels(pixels));
  const Vec3 right = node.TransformPoint({100, 0, 0}), left = node.TransformPoint({-100, 0, 0});
  EXPECT_TRUE(Close(Seen(pixels, right), {0, 255, 0, 255})) << "the patch over the back " << Show(Seen(pixels, right));
  EXPECT_TRUE(Close(Seen(pixels, left), {255, 255, 255, 255})) << "the back " << Show(Seen(pixels, left));
}
