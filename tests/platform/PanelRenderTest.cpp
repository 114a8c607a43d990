// The game's four panels drawn for real in the offscreen window: every label of the open panel puts
// pixels inside its own rect on screen. Each frame is compared with the same frame drawn with the
// panel's labels switched off (the game stands still meanwhile), so only the letters differ.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameComponents.h"
#include "app/App.h"
#include "flow/Game.h"
#include "flow/Main.h"
#include "gui/Canvas.h"
#include "gui/Text.h"
#include "platform/RenderSupport.h"
#include "ui/UIManager.h"
#include "ui/UIPanel.h"

using namespace qw;

namespace {

constexpr int kWidth = 540, kHeight = 960;

class PanelRender : public ::testing::Test {
 protected:
  void SetUp() override {
    AppOptions options;
    options.assetsDir = QW_ASSETS_DIR;
    options.fixedDt = 1.0f / 60.0f;
    options.dataDir = "";  // the record in memory
    WindowOptions window;
    window.width = kWidth;
    window.height = kHeight;
    app = std::make_unique<App>(options, std::vector<App::Registration>{&RegisterGameComponents},
                                test::OpenTestWindow(window));
    ASSERT_TRUE(app->Start());
    Main& main = *app->GetWorld().Find("Main")->GetComponent<Main>();
    ui = main.UIManager();
    // The demo race's position labels move from frame to frame: the panels are drawn without it.
    main.Game()->SetEnabled(false);
    ASSERT_NE(nullptr, ui);
    app->GetWorld().GetTime().SetTimeScale(0.0f);  // the scene behind stands still; panels animate on real time
  }

  std::vector<RGBA32> Draw(int frames = 1) {
    for (int i = 0; i < frames; ++i) app->RunOneFrame();
    std::vector<RGBA32> pixels;
    EXPECT_TRUE(app->GetPlatform().ReadPixels(pixels));
    return pixels;
  }

  // The labels of the open panel that have something to show.
  std::vector<Text*> Labels(PanelType panel) {
    std::vector<Text*> labels;
    ui->Panel(panel)->Transform().GetComponentsInChildren(labels);
    labels.erase(std::remove_if(labels.begin(), labels.end(),
                                [](Text* t) { return !t->IsActiveAndEnabled() || t->GetText().empty(); }),
                 labels.end());
    return labels;
  }

  // Pixels inside the label's rect on screen that differ between the two frames.
  int ChangedInside(const Text& label, const std::vector<RGBA32>& with, const std::vector<RGBA32>& without) {
    const Canvas& canvas = *ui->GetComponent<Canvas>();
    Vec3 corners[4];
    label.GetRectTransform()->GetWorldCorners(corners);
    Vec2 lo(1e9f), hi(-1e9f);
    for (const Vec3& c : corners) {
      lo = glm::min(lo, canvas.WorldToScreenPoint(c));
      hi = glm::max(hi, canvas.WorldToScreenPoint(c));
    }
    int changed = 0;
    for (int y = std::max(0, static_cast<int>(lo.y)); y < std::min(kHeight, static_cast<int>(hi.y)); ++y)
      for (int x = std::max(0, static_cast<int>(lo.x)); x < std::min(kWidth, static_cast<int>(hi.x)); ++x) {
        const RGBA32 a = with[static_cast<std::size_t>(y * kWidth + x)];
        const RGBA32 b = without[static_cast<std::size_t>(y * kWidth + x)];
        changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
      }
    return changed;
  }

  std::unique_ptr<App> app;
  UIManager* ui = nullptr;
};

}  // namespace

TEST_F(PanelRender, EveryLabelOfEveryPanelDrawsInsideItsRect) {
  HomePanelInitialiser home(5678);
  GameOverPanelInitialiser over(1234, 5678);
  LevelCompletePanelInitialiser complete(57, 30, 1);
  struct Case {
    PanelType panel;
    const PanelInitialiser* record;
    int labels;  // at least
  } cases[] = {{PanelType::Home, &home, 4},
               {PanelType::Game, nullptr, 7},
               {PanelType::GameOver, &over, 5},
               {PanelType::LevelComplete, &complete, 8}};
  for (const Case& c : cases) {
    ui->ShowPanel(c.panel, c.record);
    if (c.panel == PanelType::Game) {
      ui->UpdateScore(1234);
      ui->UpdateCoins(57);
      ui->UpdateLevelProgress(2, 0.6f);
      ui->ShowPerfect(true);
      ui->ShowHoldToFlip(true);
    }
    const std::vector<RGBA32> with = Draw(30);  // opened in full
    const std::vector<Text*> labels = Labels(c.panel);
    EXPECT_GE(static_cast<int>(labels.size()), c.labels) << EnumName(c.panel);
    for (Text* label : labels) label->SetEnabled(false);
    const std::vector<RGBA32> without = Draw();
    for (Text* label : labels) {
      label->SetEnabled(true);
      EXPECT_GE(ChangedInside(*label, with, without), 40)
          << EnumName(c.panel) << " label " << label->GetNode().Path() << " \"" << label->GetText() << "\"";
    }
  }
}
