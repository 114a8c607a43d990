#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Log.h"
#include "core/LogFile.h"
#include "support/AllocationCounter.h"

using namespace qw;
namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of this process and test alone; the console's level as the game sets it, put back after.
class LogFileTest : public ::testing::Test {
 protected:
  fs::path folder = fs::temp_directory_path() / ("qw-logfile-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path path = folder / "quillwave.log";
  LogLevel before = Log::MinLevel();

  void SetUp() override {
    fs::remove_all(folder);
    Log::SetMinLevel(LogLevel::Warning);
  }
  void TearDown() override {
    Log::SetMinLevel(before);
    fs::remove_all(folder);
  }
};

// Keeps only how many lines reached it and the last one's length, so passing a line on allocates nothing.
struct CountingSink : LogSink {
  std::size_t lines = 0, last = 0;
  void Write(LogLevel, std::string_view line) override {
    ++lines;
    last = line.size();
  }
};

}  // namespace

// The file gets every line; the console only what its level lets through: warnings and errors
// always, information lines when the game runs --verbose. The folder is made when it is missing.
TEST_F(LogFileTest, TheFileGetsEveryLineAndTheConsoleWhatItsLevelAllows) {
  struct Case {
    LogLevel console;
    const char* expectedConsole;
  };
  const Case cases[] = {
      {LogLevel::Warning, "warning: a post had no prop\nerror: no font\n"},
      {LogLevel::Info, "Level placed at 12.5\nwarning: a post had no prop\nerror: no font\n"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder);
    Log::SetMinLevel(c.console);
    ::testing::internal::CaptureStderr();
    {
      LogFile file(path);
      EXPECT_TRUE(file.IsOpen());
      Log::Info("Level placed at ", 12.5f);
      Log::Warning("a post had no prop");
      Log::Error("no font");
    }
    Log::Info("after the file is closed");
    const std::string console = ::testing::internal::GetCapturedStderr();
    const std::string expectedAfter = c.console == LogLevel::Info ? "after the file is closed\n" : "";
    EXPECT_EQ(c.expectedConsole + expectedAfter, console);
    EXPECT_EQ("Level placed at 12.5\nwarning: a post had no prop\nerror: no font\n", ReadText(path));
  }
}

// Each launch starts its file afresh and keeps the one launch before it, no more.
TEST_F(LogFileTest, EachLaunchKeepsOnlyThePreviousLogBesideItsOwn) {
  for (int launch = 1; launch <= 3; ++launch) {
    LogCapture quiet;
    LogFile file(path);
    Log::Info("launch ", launch);
  }
  EXPECT_EQ("launch 3\n", ReadText(path));
  EXPECT_EQ("launch 2\n", ReadText(folder / "quillwave.log.1"));
  EXPECT_FALSE(fs::exists(folder / "quillwave.log.2"));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(2, files);
}

// Past its limit the file takes one last line saying so and then nothing, however short; the
// console (here a capture below the file) still gets every line.
TEST_F(LogFileTest, PastItsLimitTheFileEndsWithOneLineSayingSo) {
  LogCapture below;
  const std::string line(29, 'x');  // 30 bytes with its newline
  {
    LogFile file(path, 100);
    for (int i = 0; i < 5; ++i) Log::Info(line);
    Log::Warning("!");
  }
  EXPECT_EQ(6u, below.Lines().size());
  const std::string text = ReadText(path);
  EXPECT_EQ(line + "\n" + line + "\n" + line + "\n" + "log: 90 bytes written; later lines are not kept in this file\n",
            text);

  // A limit the first line already passes leaves the file with the last line alone.
  {
    LogFile file(path, 10);
    Log::Info(line);
  }
  EXPECT_EQ("log: 0 bytes written; later lines are not kept in this file\n", ReadText(path));
}

// A log file that cannot be made is one warning naming it; the log goes on as before, and play
// with it.
TEST_F(LogFileTest, AFileThatCannotBeOpenedIsOneWarningAndTheLogGoesOn) {
  struct Case {
    const char* what;
    fs::path target;
  };
  const Case cases[] = {
      {"a folder where the file goes", folder / "quillwave.log"},
      {"a file where its folder goes", folder / "file" / "quillwave.log"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder);
    fs::create_directories(folder / "quillwave.log");
    std::ofstream(folder / "file") << "not a folder";
    LogCapture log;
    {
      LogFile file(c.target);
      EXPECT_FALSE(file.IsOpen()) << c.what;
      Log::Info("still logged");
    }
    ASSERT_EQ(2u, log.Lines().size()) << c.what;
    EXPECT_EQ(LogLevel::Warning, log.Lines()[0].level) << c.what;
    EXPECT_NE(std::string::npos, log.Lines()[0].text.find(c.target.parent_path().string())) << log.Lines()[0].text;
    EXPECT_NE(std::string::npos, log.Lines()[0].text.find("no log file")) << log.Lines()[0].text;
    EXPECT_EQ("still logged", log.Lines()[1].text) << c.what;
    EXPECT_TRUE(fs::is_directory(folder / "quillwave.log")) << "a folder in the log's place is left as it is";
    EXPECT_FALSE(fs::exists(folder / "quillwave.log.1")) << c.what;
  }
}

// A test's capture keeps seeing every line while a file is open over it, and is the sink again after.
TEST_F(LogFileTest, OverACaptureLinesGoOnToIt) {
  LogCapture capture;
  {
    LogFile file(path);
    Log::Info("Quillwave started");
  }
  Log::Info("after");
  ASSERT_EQ(2u, capture.Lines().size());
  EXPECT_EQ("Quillwave started", capture.Lines()[0].text);
  EXPECT_EQ("after", capture.Lines()[1].text);
  EXPECT_EQ("Quillwave started\n", ReadText(path));
}

TEST_F(LogFileTest, WritingALineDuringPlayAllocatesNothing) {
  CountingSink below;
  LogSink* previous = Log::SetSink(&below);
  std::int64_t allocations = 0;
  {
    LogFile file(path, 2000);  // reaches its limit on the way
    const std::string name = "AIPlayer3";
    const std::int64_t start = AllocationCount();
    for (int i = 0; i < 100; ++i) Log::Info(name, " OnBoatFrontEnterRamp ", "JumpRamp", i, " at ", 12.5f);
    allocations = AllocationCount() - start;
  }
  Log::SetSink(previous);
  EXPECT_EQ(0, allocations);
  EXPECT_EQ(100u, below.lines);
  const std::string text = ReadText(path);
  EXPECT_EQ(0u, text.find("AIPlayer3 OnBoatFrontEnterRamp JumpRamp0 at 12.5\n"));
  EXPECT_NE(std::string::npos, text.find("later lines are not kept"));
}

// A file that opens but takes nothing (a full disk) is one warning naming it; later lines still go on.
TEST_F(LogFileTest, AFileThatTakesNothingIsOneWarningAndTheLogGoesOn) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  LogCapture below;
  {
    LogFile file("/dev/full");
    ASSERT_TRUE(file.IsOpen());
    for (int i = 0; i < 3; ++i) Log::Info("Level placed at ", i);
  }
  ASSERT_EQ(4u, below.Lines().size());
  EXPECT_EQ(LogLevel::Warning, below.Lines()[0].level);
  EXPECT_EQ("log: cannot write /dev/full (No space left on device); later lines are not kept in it",
            below.Lines()[0].text);
  for (int i = 0; i < 3; ++i) EXPECT_EQ("Level placed at " + std::to_string(i), below.Lines()[1 + i].text);
}
