// A label drawn for real: its letters' colour and their dark outline show inside its rect, and
// nothing of it leaks outside.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/App.h"
#include "gui/Canvas.h"
#include "gui/Text.h"
#include "platform/RenderSupport.h"
#include "render/Camera.h"

using namespace qw;

namespace {

constexpr int kScreen = 200;
constexpr RGBA32 kBackground{77, 153, 230, 255};

bool Near(RGBA32 a, RGBA32 b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace

TEST(TextRender, ALabelDrawsItsLettersAndOutlineInsideItsRectOnly) {
  std::unique_ptr<App> app = test::OpenEmptyTestScene(kScreen);
  ASSERT_TRUE(app->Start());
  World& world = app->GetWorld();

  Camera& sky = world.CreateNode("Main Camera").AddComponent<Camera>();
  sky.Clear = ClearMode::Color;
  sky.BackgroundColor = RGBA(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f);
  Canvas& canvas = world.CreateNode("Canvas").AddComponent<Canvas>();
  canvas.ReferenceWidth = canvas.ReferenceHeight = kScreen;  // one canvas unit per pixel
  Node& label = world.CreateNode("Label", &canvas.GetNode());
  label.AddComponent<RectTransform>().SizeDelta = {160, 80};  // pixels 20..180 across, 60..140 up
  Text& text = label.AddComponent<Text>();
  text.FontSize = 60;
  text.Color = RGBA(1.0f, 0.9f, 0.2f, 1.0f);
  text.OutlineColor = RGBA(0.0f, 0.0f, 0.0f, 1.0f);
  text.OutlineWidth = 4;
  text.SetText("88");
  for (int i = 0; i < 2; ++i) app->RunOneFrame();

  std::vector<RGBA32> pixels;
  ASSERT_TRUE(app->GetPlatform().ReadPixels(pixels));
  ASSERT_EQ(static_cast<std::size_t>(kScreen * kScreen), pixels.size());
  int fill = 0, outline = 0, leaks = 0;
  for (int y = 0; y < kScreen; ++y)
    for (int x = 0; x < kScreen; ++x) {
      const RGBA32 c = pixels[static_cast<std::size_t>(y * kScreen + x)];
      const bool inside = x >= 20 && x < 180 && y >= 60 && y < 140;
      if (!inside) {
        leaks += !Near(c, kBackground, 2);
        continue;
      }
      fill += c.r > 230 && c.g > 200 && c.b < 80;
      outline += c.r < 30 && c.g < 30 && c.b < 30;
    }
  // Two 8s at 60 units: strokes of about 8 units, each ringed by 4 units of outline.
  EXPECT_GT(fill, 1000) << "letter colour";
  EXPECT_GT(outline, 700) << "outline";
  EXPECT_EQ(0, leaks) << "pixels changed outside the label's rect";
}

TEST(TextRender, TheOutlineLooksAsEightMovedCopiesOfTheLettersUnderThemWould) {
  // The label's outline is one grown quad per letter that the UI shader fills from eight taps of
  // the atlas. Here the same label is also drawn the long way, as nine labels without outlines:
  // eight in the outline's colour, each moved the outline's width in one of the eight directions,
  // and the letters on top. Both must give the same picture, pixel for pixel up to the rounding
  // of the eight blends, over a background that shows through a see-through outline.
  struct Case {
    const char* what;
    float fontSize, width, outlineAlpha;
  };
  const Case cases[] = {
      {"a thick opaque outline", 60, 4, 1.0f},
      {"a thin see-through outline", 40, 2.5f, 0.6f},
      {"a wide outline round small letters", 24, 6, 0.9f},
  };
  constexpr float kDiagonal = 0.70710678f;
  const Vec2 directions[] = {{1, 0},  {kDiagonal, kDiagonal},   {0, 1},  {-kDiagonal, kDiagonal},
                             {-1, 0}, {-kDiagonal, -kDiagonal}, {0, -1}, {kDiagonal, -kDiagonal}};
  for (const Case& c : cases) {
    std::unique_ptr<App> app = test::OpenEmptyTestScene(kScreen);
    ASSERT_TRUE(app->Start());
    World& world = app->GetWorld();
    Camera& camera = world.CreateNode("Main Camera").AddComponent<Camera>();
    camera.Clear = ClearMode::Color;
    camera.BackgroundColor = RGBA(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f);
    Canvas& canvas = world.CreateNode("Canvas").AddComponent<Canvas>();
    canvas.ReferenceWidth = canvas.ReferenceHeight = kScreen;  // one canvas unit per pixel
    const RGBA outlineColor(0.5f, 0.05f, 0.1f, c.outlineAlpha);
    auto label = [&](const char* name, Vec2 offset, const RGBA& color, float outline) -> Text& {
      Node& node = world.CreateNode(name, &canvas.GetNode());
      RectTransform& rect = node.AddComponent<RectTransform>();
      rect.SizeDelta = {180, 120};
      rect.AnchoredPosition = offset;
      Text& text = node.AddComponent<Text>();
      text.FontSize = c.fontSize;
      text.Color = color;
      text.OutlineColor = outlineColor;
      text.OutlineWidth = outline;
      text.SetText("Wo8g");
      return text;
    };
    auto frame = [&] {
      for (int i = 0; i < 2; ++i) app->RunOneFrame();
      std::vector<RGBA32> pixels;
      EXPECT_TRUE(app->GetPlatform().ReadPixels(pixels));
      return pixels;
    };
    const RGBA letters(1.0f, 0.9f, 0.2f, 1.0f);
    Text& outlined = label("Outlined", {0, 0}, letters, c.width);
    const std::vector<RGBA32> onePass = frame();
    outlined.GetNode().SetActive(false);
    for (const Vec2& direction : directions) label("Copy", direction * c.width, outlineColor, 0);
    label("Letters", {0, 0}, letters, 0);
    const std::vector<RGBA32> copies = frame();

    ASSERT_EQ(onePass.size(), copies.size());
    int differ = 0, covered = 0, worst = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
      const RGBA32 a = onePass[i], b = copies[i];
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      differ += !Near(a, b, 4);
      covered += !Near(b, kBackground, 2);
    }
    EXPECT_GT(covered, 1000) << c.what << ": the letters and their outline show";
    EXPECT_EQ(0, differ) << c.what << ": pixels that differ by more than 4 (the worst by " << worst << ")";
  }
}
