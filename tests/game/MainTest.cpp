/*
 * Runs the shipped start scene headless through App and checks what it leaves behind: the service
 * calls recorded in events.jsonl, the stored player record, the open panel and the mode of the
 * run. Before each test the fixture empties the data folder, starts the app and fetches the Main
 * component; the tests then call Main directly and step frames of 0.25 s. Calls, Events and
 * StoredRecord read the folder again each time, so they show what has been written to disk and not
 * what the app holds in memory. Quit followed by Launch plays a second session on the same folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameComponents.h"
#include "app/App.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "flow/Game.h"
#include "flow/GameSettings.h"
#include "flow/Main.h"
#include "prefs/PreferenceStore.h"
#include "services/InterstitialAd.h"
#include "services/Services.h"
#include "ui/CountUp.h"
#include "ui/UIManager.h"

using namespace qw;

namespace {

// The shipped start scene run by the real application, headless, with a data folder of its own.
struct MainScene : ::testing::Test {
  // The process id and the test name in the path keep tests that run side by side out of each
  // other's records.
  std::filesystem::path data;
  std::unique_ptr<App> app;
  // Borrowed from the app's world: it dangles as soon as app is reset, until Launch looks it up
  // again.
  Main* main = nullptr;

  // An ASSERT that fails inside Launch only leaves Launch, but googletest then skips the test
  // body, so the tests can use main without checking it.
  void SetUp() override {
    data = std::filesystem::temp_directory_path() / ("qw-main-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so an earlier run that was cut short may have left a folder of
    // the same name.
    std::filesystem::remove_all(data);
    Launch();
  }
  void TearDown() override {
    // The app has to end before its folder goes, so that nothing it does while closing down meets
    // a deleted folder.
    app.reset();
    std::filesystem::remove_all(data);
  }
  void Launch() {
    // Assigning the new app alone would build it while the old one still lived, and both would
    // work on the same data folder.
    app.reset();
    AppOptions options;
    options.headless = true;
    // Four frames make one second, which is how the frame counts in the tests turn into time.
    options.fixedDt = 0.25f;
    options.assetsDir = QW_ASSETS_DIR;
    options.dataDir = data.string();
    app = std::make_unique<App>(options, std::vector<App::Registration>{&RegisterGameComponents});
    ASSERT_TRUE(app->Start());
    Node* node = app->GetWorld().Find("Main");
    ASSERT_NE(nullptr, node);
    main = node->GetComponent<Main>();
    ASSERT_NE(nullptr, main);
  }
  // The request is carried out by a frame, so one more is run. The app object stays, which lets a
  // test still read its world after quitting.
  void Quit() {
    app->RequestQuit();
    app->RunOneFrame();
  }
  // Each recorded service call as "Service.Call".
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    std::ifstream in(data / "events.jsonl");
    // Each line of the file is one JSON object, kept in the order of the calls. With no file the
    // loop does not run and the list is empty.
    for (std::string line; std::getline(in, line);) {
      auto event = nlohmann::json::parse(line);
      calls.push_back(event["service"].get<std::string>() + "." + event["call"].get<std::string>());
    }
    return calls;
  }
  // Keeps the whole event, so that a test can look at its parameters; index 0 is the earliest
  // match.
  std::vector<nlohmann::json> Events(const std::string& call) const {
    std::vector<nlohmann::json> found;
    std::ifstream in(data / "events.jsonl");
    for (std::string line; std::getline(in, line);)
      if (auto event = nlohmann::json::parse(line); event["call"] == call) found.push_back(event);
    return found;
  }
  // Opens a second store on the folder instead of asking the app's own, so a change that is still
  // only in memory does not show.
  std::string StoredRecord() const {
    PreferenceStore onDisk(data);
    return onDisk.GetString(PlayerData::PreferenceKey);
  }
};

}  // namespace

TEST_F(MainScene, StartUpCallsTheServicesInOrderAndStartsADemoRunBehindTheHomePanel) {
  const std::vector<std::string> startUp = {
      "SocialAnalytics.Init",        "SocialAnalytics.ActivateApp",       "InstallAttribution.SetDevKey",
      "InstallAttribution.SetAppId", "InstallAttribution.TrackAppLaunch", "ProgressionAnalytics.Initialize"};
  // Comparing whole lists also catches an extra call or a changed order.
  EXPECT_EQ(startUp, Calls());
  EXPECT_EQ(GameMode::Demo, main->Game()->Mode());
  EXPECT_EQ(PanelType::Home, main->UIManager()->ActivePanel());
  EXPECT_EQ("0", main->UIManager()->ShownBestScore());
  EXPECT_EQ(1.0f, AudioSystem::Of(app->GetWorld()).MasterVolume()) << "sound is on in a fresh record";

  app->RunOneFrame();
  EXPECT_EQ("ProgressionAnalytics.OnAppStarted", Calls().back()) << "before the first frame";
  EXPECT_EQ(7u, Calls().size());
}

TEST_F(MainScene, TheAttributionKeysReachNoLogLineAndNoRecordedEvent) {
  // The fixture has already launched once, before any capture existed. Launching again puts the
  // start-up calls, which pass the keys on, within the captured log.
  app.reset();
  LogCapture log;
  Launch();
  app->RunOneFrame();
  main->OnGameOver(false);
  Quit();
  const GameSettings& settings = GameSettings::Instance(app->GetWorld());
  // Searching for an empty text succeeds at position 0, so with an empty key the checks below
  // would fail on every line and say nothing useful.
  ASSERT_FALSE(settings.AttributionDevKey.empty());
  ASSERT_FALSE(settings.ItunesAppID.empty());
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(std::string::npos, line.text.find(settings.AttributionDevKey)) << line.text;
    EXPECT_EQ(std::string::npos, line.text.find(settings.ItunesAppID)) << line.text;
  }
  std::ifstream in(data / "events.jsonl");
  const std::string events((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string::npos, events.find(settings.AttributionDevKey));
  EXPECT_EQ(std::string::npos, events.find(settings.ItunesAppID));
}

TEST_F(MainScene, ARealRunIsReportedAsStartedWithMinusOneAndCompletedWithItsScore) {
  main->PlayGame();
  EXPECT_EQ(PanelType::Game, main->UIManager()->ActivePanel());
  EXPECT_EQ(GameMode::LevelStart, main->Game()->Mode());
  main->Game()->SetScore(40);
  main->OnGameOver(false);
  EXPECT_EQ(PanelType::GameOver, main->UIManager()->ActivePanel());
  // The score counts up over the panel's first second (frames of 0.25 s here).
  for (int frame = 0; frame * 0.25f <= CountUp::kDelay + CountUp::kDuration; ++frame) app->RunOneFrame();
  EXPECT_EQ("40", main->UIManager()->ShownScore());
  EXPECT_EQ(40, main->PlayerData().BestScore()) << "a better run score becomes the best score";

  const auto progression = Events("AddProgressionEvent");
  // Exactly two events, Start and Complete, although two runs have begun: the demo at launch and
  // the real one.
  ASSERT_EQ(2u, progression.size()) << "the demo run at start-up sends no start event";
  EXPECT_EQ("Start", progression[0]["status"]);
  EXPECT_EQ("game", progression[0]["name"]);
  EXPECT_EQ(-1, progression[0]["score"]);
  EXPECT_EQ("Complete", progression[1]["status"]);
  EXPECT_EQ(40, progression[1]["score"]);
}

// No advert after installation's first game over or level completion; one at every later one.
TEST_F(MainScene, AdvertsComeFromTheSecondTurnOn) {
  PreferenceStore& store = PreferenceStore::Of(app->GetWorld());
  // The stored turn goes 1, 2, 3 in this test while the requests go 0, 1, 2: only the first turn
  // passes without one.
  main->OnGameOver(false);
  EXPECT_EQ(1, store.GetInt(Main::AdsTurnKey));
  EXPECT_TRUE(Events("RequestInterstitial").empty());
  main->AdvanceAdsTurn();  // a level completion
  EXPECT_EQ(2, store.GetInt(Main::AdsTurnKey));
  EXPECT_EQ(1u, Events("RequestInterstitial").size());
  // 14 frames of 0.25 s are 3.5 s.
  for (int frame = 0; frame < 14; ++frame) app->RunOneFrame();  // the card goes after a few seconds
  main->OnGameOver(true);  // leaving a run from the in-game home control counts too
  EXPECT_EQ(3, store.GetInt(Main::AdsTurnKey));
  EXPECT_EQ(2u, Events("RequestInterstitial").size());
  EXPECT_EQ(PanelType::Home, main->UIManager()->ActivePanel()) << "leaving returns home, not to game over";
  EXPECT_EQ(GameMode::Demo, main->Game()->Mode());
  EXPECT_EQ(2, app->GetWorld().FindComponent<InterstitialAd>()->ShownCount());
}

TEST_F(MainScene, CoinsRaiseTheBestScoreAndReachTheOpenPanel) {
  main->AddCoins(25);
  EXPECT_EQ(25, main->PlayerData().Coins());
  EXPECT_EQ(25, main->PlayerData().BestScore());
  EXPECT_EQ(25, main->UIManager()->ShownCoins());
  // The best score is set well above the balance: 25 + 5 = 30 coins stay below 100, so the best
  // must not move.
  main->PlayerData().SetBestScore(100);
  main->AddCoins(5);
  EXPECT_EQ(100, main->PlayerData().BestScore()) << "only a balance above the best raises it";
  main->AddCoins(0);
  EXPECT_EQ(30, main->UIManager()->ShownCoins());
}

// The record is written at pause, resume and quit, and within a second of any change.
TEST_F(MainScene, TheRecordIsWrittenAtPauseQuitAndWithinASecondOfAChange) {
  // Two frames later 0.5 s have passed and nothing is stored; after four frames it is 1 s and the
  // record is there.
  main->AddCoins(3);
  app->RunOneFrame();
  app->RunOneFrame();
  EXPECT_EQ("", StoredRecord()) << "not yet: half a second of real time has passed";
  app->RunOneFrame();
  app->RunOneFrame();
  EXPECT_EQ("3,3,0,True,True,False,", StoredRecord());

  main->PlayerData().SetHapticOn(false);
  // No frame runs between the change and the check, so the pause itself has to write the record.
  app->GetWorld().BroadcastPause(true);
  EXPECT_EQ("3,3,0,True,False,False,", StoredRecord());

  main->AddCoins(4);
  Quit();
  // The 4 new coins on top of 3 move the first two fields together, as the balance of 7 also beats
  // the best score of 3.
  EXPECT_EQ("7,7,0,True,False,False,", StoredRecord());
  EXPECT_EQ("ProgressionAnalytics.OnAppEnded", Calls()[Calls().size() - 2]);
  const auto achieved = Events("LogAppEvent");
  ASSERT_EQ(1u, achieved.size());
  EXPECT_EQ(SocialAnalytics::kEventLevelAchieved, achieved[0]["event"].get<std::string>());
  // The level travels as text, so the check compares with "0" and not with a number.
  EXPECT_EQ("0", achieved[0]["parameters"][std::string(SocialAnalytics::kParameterLevel)]);
  EXPECT_FALSE(achieved[0].contains("valueToSum"));
}

// Two launches with the same data folder: coins and options carry over.
TEST_F(MainScene, ASecondLaunchKeepsCoinsAndOptions) {
  main->AddCoins(12);
  main->PlayerData().SetSoundOn(false);
  main->PlayerData().SetLevelProgress(2);
  // Quitting writes the record, and Launch, unlike SetUp, leaves the folder alone, so the second
  // app reads what the first one stored.
  Quit();
  Launch();
  EXPECT_EQ(12, main->PlayerData().Coins());
  EXPECT_FALSE(main->PlayerData().SoundOn());
  EXPECT_EQ(0.0f, AudioSystem::Of(app->GetWorld()).MasterVolume()) << "a muted player starts muted";
  EXPECT_EQ(2, main->Game()->LevelNumber()) << "runs start at the stored level";
}

// Stored numbers may be anything: a balance or an advert turn at the top of the range stays there.
TEST_F(MainScene, NumbersAtTheTopOfTheRangeStayThere) {
  // This is the largest 32-bit signed value. Adding 1 to it in plain int arithmetic is undefined
  // in C++, so the sum has to be limited before it is made.
  main->PlayerData().SetCoins(2147483647);
  main->AddCoins(1);
  EXPECT_EQ(2147483647, main->PlayerData().Coins());
  PreferenceStore& store = PreferenceStore::Of(app->GetWorld());
  store.SetInt(Main::AdsTurnKey, 2147483647);
  main->AdvanceAdsTurn();
  EXPECT_EQ(2147483647, store.GetInt(Main::AdsTurnKey));
}
