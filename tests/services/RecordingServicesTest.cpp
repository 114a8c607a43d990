/*
 * Checks the recording services by reading back the events.jsonl they write, and the disabled ones
 * by their silence. CallEverything plays one fixed sequence of calls against either kind, and the
 * fixture turns the resulting file into JSON objects that are compared with the expected order and
 * fields. Other cases cover keeping identifiers out of the output, a folder that cannot be
 * created, and which services a World hands out.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Files.h"
#include "core/Log.h"
#include "scene/World.h"
#include "services/DisabledServices.h"
#include "services/RecordingServices.h"

using namespace qw;
namespace fs = std::filesystem;

namespace {

// Gives each test a directory of its own, named from the process id, suite and test, so runs side
// by side do not share files. Leftovers under that name are removed before the test as well as
// after it.
class RecordingServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("qw-services-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    fs::remove_all(root);
    fs::create_directories(root);
    // Only a path at this point: root exists, but this folder does not, so the recording services
    // have to create it themselves.
    folder = root / "quillwave";
  }
  void TearDown() override { fs::remove_all(root); }

  // A file that cannot be read counts as empty text, which Events turns into an empty list.
  std::string EventsText() const { return Files::ReadText(folder / "events.jsonl").value_or(""); }
  // Every line of events.jsonl, each required to be one JSON object.
  std::vector<nlohmann::json> Events() const {
    std::vector<nlohmann::json> events;
    std::istringstream lines(EventsText());
    for (std::string line; std::getline(lines, line);) {
      // With exceptions off, a malformed line parses to a discarded value, which is not an object,
      // so the check below fails and prints the line instead of the parser throwing.
      auto json = nlohmann::json::parse(line, nullptr, false);
      EXPECT_TRUE(json.is_object()) << line;
      events.push_back(json);
    }
    return events;
  }

  fs::path root;
  fs::path folder;
};

// Every call of every service once, in the order a start-up and a level would make them.
void CallEverything(Services& services) {
  services.Attribution().SetDevKey("dk-3f9a");
  services.Attribution().SetAppId("id-77c1");
  services.Attribution().TrackAppLaunch();
  // ActivateApp is called from the completion callback, so its place right after Init in the
  // expected list holds only if Init completes before it returns.
  services.Social().Init([&services] { services.Social().ActivateApp(); });
  services.Progression().Initialize();
  services.Progression().OnAppStarted();
  services.Progression().AddProgressionEvent(ProgressionStatus::Start, "Level 3", 0);
  services.Progression().AddProgressionEvent(ProgressionStatus::Complete, "Level 3", 120);
  services.Social().LogAppEvent(SocialAnalytics::kEventLevelAchieved, 3.0f,
                                {{std::string(SocialAnalytics::kParameterLevel), "3"}});
  services.Social().LogAppEvent("Plain", std::nullopt, {});
  services.Ads().RequestInterstitial();
  services.Progression().OnAppEnded();
}

TEST_F(RecordingServicesTest, EachCallIsOneJsonLineInCallOrder) {
  {
    // The services live in a scope of their own, so they are gone before the file is read.
    RecordingServices services(folder);
    CallEverything(services);
    EXPECT_TRUE(services.Social().IsInitialized());
    EXPECT_FALSE(services.Ads().IsShowing());
  }
  const std::vector<nlohmann::json> events = Events();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"InstallAttribution", "SetDevKey"},
      {"InstallAttribution", "SetAppId"},
      {"InstallAttribution", "TrackAppLaunch"},
      {"SocialAnalytics", "Init"},
      {"SocialAnalytics", "ActivateApp"},
      {"ProgressionAnalytics", "Initialize"},
      {"ProgressionAnalytics", "OnAppStarted"},
      {"ProgressionAnalytics", "AddProgressionEvent"},
      {"ProgressionAnalytics", "AddProgressionEvent"},
      {"SocialAnalytics", "LogAppEvent"},
      {"SocialAnalytics", "LogAppEvent"},
      {"InterstitialAds", "RequestInterstitial"},
      {"ProgressionAnalytics", "OnAppEnded"},
  };
  // Stops the test on a mismatch, since the loop and the fixed indices below rely on both lists
  // having the same 13 entries.
  ASSERT_EQ(events.size(), expected.size());
  double previous = 0.0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(events[i].dump());
    EXPECT_EQ(events[i]["service"], expected[i].first);
    EXPECT_EQ(events[i]["call"], expected[i].second);
    ASSERT_TRUE(events[i]["t"].is_number());
    // Times may repeat but not run backwards; two calls in quick succession can share one value.
    EXPECT_GE(events[i]["t"].get<double>(), previous);
    previous = events[i]["t"].get<double>();
  }
  EXPECT_EQ(events[0]["devKey"], "set");
  EXPECT_EQ(events[1]["appId"], "set");
  EXPECT_EQ(events[8]["status"], "Complete");
  EXPECT_EQ(events[8]["name"], "Level 3");
  EXPECT_EQ(events[8]["score"], 120);
  EXPECT_EQ(events[9]["event"], "LevelAchieved");
  EXPECT_EQ(events[9]["valueToSum"], 3.0);
  EXPECT_EQ(events[9]["parameters"], nlohmann::json::parse(R"({"Level": "3"})"));
  EXPECT_FALSE(events[10].contains("valueToSum"));

  // A later run appends.
  RecordingServices(folder).Ads().RequestInterstitial();
  // The second instance opened the same folder: 13 earlier lines plus its own make 14, so opening
  // must not truncate the file.
  EXPECT_EQ(Events().size(), expected.size() + 1);
}

TEST_F(RecordingServicesTest, TheDevKeyAndAppIdAreWrittenNowhere) {
  LogCapture log;
  {
    RecordingServices services(folder);
    CallEverything(services);
    services.Attribution().SetDevKey("");
  }
  // Both outlets are searched, the event file and the captured log. The file keeps only a word for
  // whether a value was given.
  for (const char* secret : {"dk-3f9a", "id-77c1"}) {
    EXPECT_EQ(EventsText().find(secret), std::string::npos) << secret;
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
  }
  EXPECT_EQ(Events().back()["devKey"], "empty");
}

TEST_F(RecordingServicesTest, AFolderThatCannotBeWrittenWarnsOnceAndTheGameGoesOn) {
  // A regular file in the path's way makes the folder impossible to create whatever the user's
  // permissions.
  std::ofstream(root / "blocked") << "a file where the folder should be";
  LogCapture log;
  RecordingServices services(root / "blocked" / "quillwave");
  CallEverything(services);
  EXPECT_TRUE(services.Social().IsInitialized());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  // Together with the count above, this shows that the single warning is the only line logged
  // across the whole sequence of calls.
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_FALSE(services.Events().IsOpen());
}

TEST_F(RecordingServicesTest, DisabledServicesSayNothingAndStillCompleteInit) {
  LogCapture log;
  DisabledServices services;
  bool completed = false;
  services.Social().Init([&completed] { completed = true; });
  // Read straight after Init, so the callback must have run inside the call; a start-up waiting on
  // it goes on even with the services disabled.
  EXPECT_TRUE(completed);
  EXPECT_TRUE(services.Social().IsInitialized());
  CallEverything(services);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(RecordingServicesTest, TheWorldGivesTheSetServicesOrDisabledOnes) {
  World bare;
  Services& fallback = Services::Of(bare);
  EXPECT_NE(dynamic_cast<DisabledServices*>(&fallback), nullptr);
  // Asking again must give the same fallback object, not a new one per call.
  EXPECT_EQ(&Services::Of(bare), &fallback);

  World world;
  RecordingServices recording(folder);
  // Registered under the base type, which is how Services::Of looks it up. The event is then read
  // while the services are still alive, so a record must reach the file without waiting for
  // destruction.
  world.SetService<Services>(&recording);
  Services::Of(world).Ads().RequestInterstitial();
  EXPECT_EQ(Events().size(), 1u);
}

}  // namespace
