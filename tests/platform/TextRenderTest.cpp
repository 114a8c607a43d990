// A label drawn for real: its letters' colour and their dark outline show inside its rect, and
// nothing of it leaks outside.

#include <gtest/gtest.h>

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
