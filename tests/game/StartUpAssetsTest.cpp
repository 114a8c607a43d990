/*
 * Runs the whole application headless, through command-line arguments, against a temporary copy of
 * the shipped assets. FreshCopy must come before Run, since SetUp merely works out the paths, and
 * any damage goes between the two. One test starts the undamaged copy as a baseline; the other
 * breaks one asset per row and checks the exit status, the logged line and the files left in the
 * data folder. A LogCapture made before Run collects the lines to check.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "GameComponents.h"
#include "app/App.h"
#include "core/Log.h"

using namespace qw;

namespace {

namespace fs = std::filesystem;

// The game run as the program runs it, on a copy of the shipped assets with one thing damaged.
struct StartUpAssets : ::testing::Test {
  fs::path folder;
  fs::path assets;
  fs::path data;

  void SetUp() override {
    // The process id and the test name keep tests that run side by side out of each other's
    // folders. The removal below clears what an earlier process with the same id may have left.
    folder = fs::temp_directory_path() / ("qw-startup-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    assets = folder / "assets";
    data = folder / "data";
  }
  void TearDown() override { fs::remove_all(folder); }

  // Removes the data folder along with the assets, so neither the damage nor the log of the row
  // before is carried over. The parent folder is created first, since fs::copy makes just the last
  // folder of its target.
  void FreshCopy() {
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(QW_ASSETS_DIR, assets, fs::copy_options::recursive);
  }

  int Run() {
    std::vector<std::string> args = {"quillwave",  "--headless",  "--frames", "5", "--assets",   assets.string(),
                                     "--data-dir", data.string(), "--seed",   "3", "--fixed-dt", "0.05"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not grow or change until RunApplication
    // returns.
    for (std::string& a : args) argv.push_back(a.data());
    return RunApplication(static_cast<int>(argv.size()), argv.data(), {&RegisterGameComponents});
  }
};

// A file that cannot be opened reads as an empty string, with no error raised.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  // The stream is a temporary, closed at the end of this statement, so the bytes are written out
  // before Run reads the file.
  std::ofstream(file, std::ios::binary) << bytes;
}

// Changes the first match alone. Text that is not found fails the test, so damage that no longer
// fits the shipped file cannot go unnoticed; the ASSERT leaves just this function, and the row
// still runs.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = ReadBytes(file);
  const auto at = text.find(from);
  ASSERT_NE(std::string::npos, at) << from << " in " << file;
  WriteBytes(file, text.replace(at, from.size(), to));
}

}  // namespace

TEST_F(StartUpAssets, TheShippedAssetsStartWithoutAnError) {
  FreshCopy();
  LogCapture log;
  EXPECT_EQ(0, Run());
  EXPECT_EQ(0, log.Count(LogLevel::Error));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Quillwave started"));
}

// Each damaged asset that start-up reads stops the program with status 1 and one line naming the
// file (and the field where there is one), before any frame runs and before anything is stored.
TEST_F(StartUpAssets, ADamagedStartUpAssetStopsStartUpWithOneLine) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& assets)> damage;
    std::vector<std::string> line;  // pieces the one line holds
  };
  const Case cases[] = {
      {"truncated settings",
       [](const fs::path& a) {
         WriteBytes(a / "GameSettings.json", ReadBytes(a / "GameSettings.json").substr(0, 400));
       },
       {"assets/GameSettings.json", "not valid JSON"}},
      {"mistyped settings field",
       [](const fs::path& a) { Replace(a / "GameSettings.json", "\"MaxProps\"", "\"MaxProp\""); },
       {"assets/GameSettings.json", "field \"MaxProp\"", "unknown field"}},
      {"settings value of the wrong kind",
       [](const fs::path& a) {
         Replace(a / "GameSettings.json", "\"AttributionDevKey\": \"local-dev-key\"", "\"AttributionDevKey\": 7");
       },
       {"assets/GameSettings.json", "field \"AttributionDevKey\""}},
      {"settings without their component",
       [](const fs::path& a) { WriteBytes(a / "GameSettings.json", R"({ "name": "GameSettings" })"); },
       {"assets/GameSettings.json", "no GameSettings component"}},
      {"settings missing",
       [](const fs::path& a) { fs::remove(a / "GameSettings.json"); },
       {"missing asset \"GameSettings\"", "assets/GameSettings.json"}},
      {"physics material the settings name is missing",
       [](const fs::path& a) { fs::remove(a / "physics" / "Water.json"); },
       {"assets/GameSettings.json", "field \"WaterMaterial\"", "missing asset \"physics/Water\""}},
      {"physics material a scene collider names is missing",
       [](const fs::path& a) {
         // The new node goes in front of the children already there, and its closing comma needs
         // one to follow. The expected "Main/Rail" relies on the first children list in the file
         // being the root's.
         Replace(
             a / "scenes" / "Main.json", "\"children\": [",
             R"("children": [ { "name": "Rail", "components": [ { "type": "BoxCollider", "Material": "physics/Rubber" } ] },)");
       },
       {"assets/scenes/Main.json", "node \"Main/Rail\"", "field \"Material\"", "missing asset \"physics/Rubber\""}},
      {"damaged physics material",
       [](const fs::path& a) { WriteBytes(a / "physics" / "Structure.json", R"({ "DynamicFriction": "high" })"); },
       {"assets/physics/Structure.json", "DynamicFriction"}},
      {"damaged default font",
       [](const fs::path& a) {
         const std::string font = ReadBytes(fs::path(QW_GENERATED_ASSETS_DIR) / "fonts" / "DejaVuSans-Bold.ttf");
         // Makes sure that the cut below really shortens the font; a source file that could not be
         // read would have size 0 and stop here.
         ASSERT_GT(font.size(), 3000u);
         WriteBytes(a / "fonts" / "DejaVuSans-Bold.ttf", font.substr(0, 3000));  // found before the build's copy
       },
       {"assets/fonts/DejaVuSans-Bold.ttf", "default font"}},
      {"default font that is not a font",
       [](const fs::path& a) { WriteBytes(a / "fonts" / "DejaVuSans-Bold.ttf", "not a font at all"); },
       {"assets/fonts/DejaVuSans-Bold.ttf", "default font"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshCopy();
    c.damage(assets);
    LogCapture log;
    EXPECT_EQ(1, Run());
    // Lines of every level count, so a stray warning or the "Quillwave started" message would fail
    // the row too.
    EXPECT_EQ(1u, log.Lines().size()) << "first: " << (log.Lines().empty() ? "" : log.Lines().front().text);
    // front() on an empty list is undefined, so a row that logged nothing ends here, already
    // failed by the count above.
    if (log.Lines().empty()) continue;
    const LogCapture::Line& line = log.Lines().front();
    EXPECT_EQ(LogLevel::Error, line.level);
    for (const std::string& piece : c.line) EXPECT_NE(std::string::npos, line.text.find(piece)) << line.text;
    // Nothing is stored or recorded for a run that did not start: its data folder holds its log alone,
    // which keeps the line.
    std::vector<std::string> stored;
    // directory_iterator throws when the folder does not exist, so even a run that fails to start
    // must have created it.
    for (const auto& entry : fs::directory_iterator(data)) stored.push_back(entry.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"quillwave.log"}, stored);
    EXPECT_NE(std::string::npos, ReadBytes(data / "quillwave.log").find("error: " + line.text)) << line.text;
  }
}
