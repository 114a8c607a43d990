// Canvas scaling and rect layout at the portrait window and at a wide one.

#include <cmath>

#include <gtest/gtest.h>

#include "gui/GuiSupport.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/Layers.h"
#include "support/ExpectMath.h"

using namespace qw;
using test::GuiScene;
using test::RectPlacement;

namespace {

void ExpectRect(const UiRect& expected, const UiRect& actual, const std::string& what) {
  EXPECT_NEAR(expected.x, actual.x, 1e-3f) << what;
  EXPECT_NEAR(expected.y, actual.y, 1e-3f) << what;
  EXPECT_NEAR(expected.width, actual.width, 1e-3f) << what;
  EXPECT_NEAR(expected.height, actual.height, 1e-3f) << what;
}

}  // namespace

TEST(CanvasScale, TheMatchRuleBlendsWidthAndHeightRatiosLogarithmically) {
  const Vec2 reference(1080, 1920);
  struct Case {
    Vec2 screen;
    float match, scale;
  } cases[] = {
      {{540, 960}, 0.5f, 0.5f},  // the reference's shape: every rule agrees
      {{540, 960}, 0.0f, 0.5f},
      {{2160, 3840}, 1.0f, 2.0f},
      {{1280, 720}, 0.0f, 1280.0f / 1080.0f},
      {{1280, 720}, 1.0f, 720.0f / 1920.0f},
      {{1280, 720}, 0.5f, std::sqrt(1280.0f / 1080.0f * 720.0f / 1920.0f)},  // 2/3: the geometric mean
      {{2160, 960}, 0.5f, 1.0f},                                             // twice as wide, half as tall
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.scale, Canvas::ScaleFactorFor(c.screen, reference, c.match), 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST(CanvasScale, ExpandFitsTheWholeReferenceOnTheScreenAndGrowsTheCanvasAlongTheLongerSide) {
  struct Case {
    int width, height;
    float canvasWidth, canvasHeight;  // at least the reference both ways, equal to it one way
  } cases[] = {
      {540, 960, 1080, 1920},        // the reference's shape
      {540, 1170, 1080, 2340},       // a taller phone: more height
      {768, 1024, 1440, 1920},       // a tablet upright: more width
      {1280, 720, 3413.333f, 1920},  // a wide window: the height rules
      {1280, 590, 4165.424f, 1920},
      {1, 1, 1920, 1920},  // a one-pixel window: height rules, and nothing divides by zero
  };
  for (const Case& c : cases) {
    GuiScene ui(c.width, c.height);
    ui.canvas->ScaleMode = CanvasScaleMode::Expand;
    ui.Frame();
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
    ExpectRect({-c.canvasWidth / 2, -c.canvasHeight / 2, c.canvasWidth, c.canvasHeight}, ui.canvas->Rect(), what);
    EXPECT_NEAR(static_cast<float>(c.width) / c.canvasWidth, ui.canvas->ScaleFactor(), 1e-5f) << what;
  }
}

TEST(CanvasScale, TheCanvasCoversTheScreenAndItsCameraMapsCanvasUnitsToPixels) {
  struct Case {
    int width, height;
    float canvasWidth, canvasHeight;
  } cases[] = {{540, 960, 1080, 1920}, {1280, 720, 1920, 1080}};
  for (const Case& c : cases) {
    GuiScene ui(c.width, c.height);
    ui.Frame();
    ExpectRect({-c.canvasWidth / 2, -c.canvasHeight / 2, c.canvasWidth, c.canvasHeight}, ui.canvas->Rect(), "canvas");
    const Camera* camera = ui.canvas->UICamera();
    ASSERT_NE(nullptr, camera);
    EXPECT_TRUE(camera->Orthographic);
    EXPECT_EQ(ClearMode::DepthOnly, camera->Clear);
    EXPECT_FALSE(camera->DrawsLayer(Layers::Default));
    EXPECT_TRUE(camera->DrawsLayer(Layers::UI));
    // The top-right corner of the canvas is the top-right pixel, for the camera and for the canvas.
    const Vec3 corner = ui.canvas->GetNode().TransformPoint(Vec3(c.canvasWidth / 2, c.canvasHeight / 2, 0));
    const Vec3 seen = camera->WorldToScreenPoint(corner);
    EXPECT_NEAR(static_cast<float>(c.width), seen.x, 1e-2f);
    EXPECT_NEAR(static_cast<float>(c.height), seen.y, 1e-2f);
    const Vec2 pixel = ui.canvas->WorldToScreenPoint(corner);
    EXPECT_NEAR(static_cast<float>(c.width), pixel.x, 1e-2f);
    test::ExpectVec(corner, ui.canvas->ScreenToWorldPoint({static_cast<float>(c.width), static_cast<float>(c.height)}),
                    1e-2f);
  }
}

TEST(CanvasScale, ACameraTheTemplateGivesDrawsTheCanvasAndIsNeverTheMainCamera) {
  World world;
  auto ui = Node::NewTemplate("UI");
  ui->AddComponent<Canvas>();
  ui->AddChild(Node::NewTemplate("Eye")).AddComponent<Camera>();  // marked main, as every camera is by default
  Node& copy = world.Instantiate(*ui);
  const Camera* camera = copy.GetComponent<Canvas>()->UICamera();
  ASSERT_EQ(copy.Child(0)->GetComponent<Camera>(), camera);
  EXPECT_TRUE(camera->Orthographic);
  EXPECT_FALSE(camera->IsMain);
  EXPECT_EQ(nullptr, RenderScene::Of(world).MainCamera());
}

TEST(RectLayout, AnchorsPivotsAndOffsetsPlaceRectsAtEitherWindowShape) {
  struct Case {
    const char* what;
    RectPlacement place;
    // Expected local position and rect for a canvas of w x h units.
    Vec2 (*position)(float w, float h);
    UiRect (*rect)(float w, float h);
  } cases[] = {
      {"pinned to the centre",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {10, 20}, {0.5f, 0.5f}},
       [](float, float) { return Vec2(10, 20); },
       [](float, float) {
         return UiRect{-100, -50, 200, 100};
       }},
      {"stretched with a 20-unit margin",
       {{0, 0}, {1, 1}, {-40, -40}, {0, 0}, {0.5f, 0.5f}},
       [](float, float) { return Vec2(0, 0); },
       [](float w, float h) {
         return UiRect{-(w - 40) / 2, -(h - 40) / 2, w - 40, h - 40};
       }},
      {"top-right corner, pivot on its own corner",
       {{1, 1}, {1, 1}, {120, 120}, {-30, -30}, {1, 1}},
       [](float w, float h) { return Vec2(w / 2 - 30, h / 2 - 30); },
       [](float, float) {
         return UiRect{-120, -120, 120, 120};
       }},
      {"a bar along the bottom edge",
       {{0, 0}, {1, 0}, {0, 150}, {0, 20}, {0.5f, 0}},
       [](float, float h) { return Vec2(0, -h / 2 + 20); },
       [](float w, float) {
         return UiRect{-w / 2, 0, w, 150};
       }},
      {"left half, pivot bottom-left",
       {{0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}},
       [](float w, float h) { return Vec2(-w / 2, -h / 2); },
       [](float w, float h) {
         return UiRect{0, 0, w / 2, h};
       }},
  };
  struct Screen {
    int width, height;
    float w, h;
  } screens[] = {{540, 960, 1080, 1920}, {1280, 720, 1920, 1080}};
  for (const Screen& s : screens) {
    GuiScene ui(s.width, s.height);
    std::vector<RectTransform*> rects;
    for (const Case& c : cases) rects.push_back(&ui.Add(c.what, c.place));
    ui.Frame();
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const std::string what = std::string(cases[i].what) + " at " + std::to_string(s.width);
      const Vec2 position = cases[i].position(s.w, s.h);
      test::ExpectVec(Vec3(position, 0), rects[i]->GetNode().LocalPosition(), 1e-3f);
      ExpectRect(cases[i].rect(s.w, s.h), rects[i]->Rect(), what);
    }
  }
}

TEST(RectLayout, ChildrenFollowTheirParentsRectAndScaleGrowsAroundThePivot) {
  GuiScene ui;
  RectTransform& panel = ui.Add("Panel", {{0, 0}, {1, 1}, {-100, -200}});
  RectTransform& button = ui.Add("Button", {{0.5f, 0}, {0.5f, 0}, {300, 120}, {0, 40}, {0.5f, 0}}, &panel.GetNode());
  ui.Frame();
  // The panel is 980 x 1720 around the centre; the button sits 40 up from its bottom edge.
  test::ExpectVec({0, -860 + 40, 0}, button.GetNode().LocalPosition(), 1e-3f);
  ExpectRect({-150, -820, 300, 120}, button.WorldRect(), "button in the world");

  panel.GetNode().SetLocalScale({0.5f, 0.5f, 1});
  ui.Frame();
  ExpectRect({-75, -410, 150, 60}, button.WorldRect(), "the panel halved about its centre");

  // Stretching the parent moves children with it on the next layout.
  panel.SizeDelta = {-100, -1000};
  panel.GetNode().SetLocalScale({1, 1, 1});
  ui.Frame();
  test::ExpectVec({0, -460 + 40, 0}, button.GetNode().LocalPosition(), 1e-3f);
}

TEST(RectLayout, SafeAreaRectsKeepTheCanvasMarginClearAtTopAndBottom) {
  struct Screen {
    int width, height;
    float h;
  } screens[] = {{540, 960, 1920}, {1280, 720, 1080}};
  for (const Screen& s : screens) {
    GuiScene ui(s.width, s.height);
    RectTransform& safe = ui.Add("Safe", {{0, 0}, {1, 1}, {0, 0}});
    safe.UseSafeArea = true;
    RectTransform& plain = ui.Add("Plain", {{0, 0}, {1, 1}, {0, 0}});
    // A button hugging the safe panel's top edge.
    RectTransform& top = ui.Add("Top", {{0.5f, 1}, {0.5f, 1}, {100, 100}, {0, 0}, {0.5f, 1}}, &safe.GetNode());
    ui.Frame();
    const float inset = 0.05f * s.h;
    EXPECT_NEAR(s.h - 2 * inset, safe.Rect().height, 1e-3f) << s.width;
    EXPECT_NEAR(s.h, plain.Rect().height, 1e-3f);
    EXPECT_NEAR(ui.canvas->Rect().width, safe.Rect().width, 1e-3f) << "only top and bottom are kept clear";
    EXPECT_NEAR(s.h / 2 - inset, top.WorldRect().Max().y, 1e-3f) << s.width;
  }
}

TEST(RectLayout, SetWorldPositionPutsThePivotOnTheWorldPointAndLayoutKeepsItThere) {
  GuiScene ui;
  RectTransform& panel = ui.Add("Panel", {{0, 0}, {0, 0}, {400, 400}, {300, 500}, {0, 0}});
  RectTransform& label = ui.Add("Label", {{1, 1}, {1, 1}, {80, 40}}, &panel.GetNode());
  ui.Frame();
  // A point on screen (say where a coin is drawn), taken to the canvas's plane.
  const Vec3 target = ui.canvas->ScreenToWorldPoint({100, 700});
  label.SetWorldPosition(target + Vec3(0, 0, 5));  // depth is not the label's concern
  EXPECT_NEAR(target.x, label.GetNode().Position().x, 1e-3f) << "moved at once";
  ui.Frame();
  ui.Frame();
  test::ExpectVec({target.x, target.y, 0}, label.GetNode().Position(), 1e-3f);
  // Relative to the panel's top-right corner (its anchor), in canvas units.
  const Vec3 corner = panel.GetNode().TransformPoint({400, 400, 0});
  EXPECT_NEAR(target.x - corner.x, label.AnchoredPosition.x, 1e-3f);
  EXPECT_NEAR(target.y - corner.y, label.AnchoredPosition.y, 1e-3f);
}
