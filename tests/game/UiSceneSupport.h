#pragma once
// The shipped main scene run headless by the real application at 60 frames a second, for tests of
// the panels and what drives them: the UI manager, its panels, the options menu and the coin
// fly-in. Each test gets a data folder of its own, which may start with a stored player record.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GameComponents.h"
#include "app/App.h"
#include "flow/Main.h"
#include "gui/Text.h"
#include "presentation/Extensions.h"
#include "ui/UIManager.h"
#include "ui/UIPanel.h"

namespace qw::test {

class UiScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  // The fixed frame time the app runs at; a fixture may set another before SetUp.
  float frameTime = kFrame;
  // The assets folder the app reads; a fixture may point it at a copy of its own before SetUp.
  std::string assetsDir = QW_ASSETS_DIR;
  // The screen the headless app lays its canvas out for; a fixture may set another before Launch.
  int windowWidth = 540, windowHeight = 960;
  // The seed of the world's random numbers; none takes one from the clock, as the app does.
  std::optional<std::uint64_t> seed;

  void SetUp() override { Launch(); }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(data);
  }

  // Starts the app again; storedRecord (the player record's stored text) is written first when given.
  void Launch(const std::string& storedRecord = "", std::vector<std::pair<std::string, std::string>> flags = {}) {
    app.reset();
    data = std::filesystem::temp_directory_path() / ("qw-ui-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    if (!storedRecord.empty())
      std::ofstream(data / "prefs.json") << "{\"" << PlayerData::PreferenceKey << "\": \"" << storedRecord << "\"}";
    Open(std::move(flags));
  }
  // Closes the app and starts it again on the same data folder, as a player reopening the game.
  void Restart() {
    app.reset();
    Open({});
  }
  void Open(std::vector<std::pair<std::string, std::string>> flags) {
    AppOptions options;
    options.headless = true;
    options.fixedDt = frameTime;
    options.assetsDir = assetsDir;
    options.dataDir = data.string();
    options.windowWidth = windowWidth;
    options.windowHeight = windowHeight;
    options.noServices = true;
    options.gameValues = std::move(flags);
    if (seed) {
      options.seed = *seed;
      options.seedGiven = true;
    }
    app = std::make_unique<App>(options, std::vector<App::Registration>{&RegisterGameComponents});
    ASSERT_TRUE(app->Start());
    Node* node = app->GetWorld().Find("Main");
    ASSERT_NE(nullptr, node);
    main = node->GetComponent<Main>();
    ASSERT_NE(nullptr, main);
  }

  World& GetWorld() { return app->GetWorld(); }
  UIManager& Ui() { return *main->UIManager(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) app->RunOneFrame();
  }
  // A node of a panel by name or path, and its label.
  Node* Child(PanelType panel, std::string_view path) {
    UIPanel* p = Ui().Panel(panel);
    return p ? Extensions::FindIncludingInactive(&p->Transform(), path) : nullptr;
  }
  Text* Label(PanelType panel, std::string_view path) {
    Node* node = Child(panel, path);
    return node ? node->GetComponent<Text>() : nullptr;
  }
  std::string Shown(PanelType panel, std::string_view path) {
    Text* text = Label(panel, path);
    return text ? text->GetText() : "<no label " + std::string(path) + ">";
  }

  std::filesystem::path data;
  std::unique_ptr<App> app;
  Main* main = nullptr;
};

}  // namespace qw::test
