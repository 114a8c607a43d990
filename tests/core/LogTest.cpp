/*
 * Checks how log lines are put together and where they go. A LogCapture takes the lines logged
 * during its lifetime and then hands back the sink it replaced, while LengthSink is put in and
 * taken out by hand through Log::SetSink. Text expected of mixed arguments comes from a standard
 * stream, so the log must format numbers just as a stream does.
 */
#include <gtest/gtest.h>

#include "core/Log.h"
#include "core/Text.h"
#include "support/AllocationCounter.h"

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

using namespace qw;

TEST(Log, CaptureSeesLevelsAndRestoresThePreviousSink) {
  LogCapture outer;
  {
    LogCapture inner;
    Log::Error("CreateProp did ont handle type ", "Count");
    Log::Info("Level placed at ", 12.5f);
    EXPECT_TRUE(inner.Contains(LogLevel::Error, "did ont handle type Count"));
    EXPECT_TRUE(inner.Contains(LogLevel::Info, "Level placed at 12.5"));
    EXPECT_FALSE(inner.Contains(LogLevel::Warning, "Level"));
    EXPECT_EQ(1, inner.Count(LogLevel::Error));
  }
  Log::Warning("after");
  // One line only: the inner capture kept its two lines from the outer one, and its end put the
  // outer one back.
  ASSERT_EQ(1u, outer.Lines().size());
  EXPECT_EQ("after", outer.Lines()[0].text);
}

TEST(Text, FloatsUseTheirShortestExactText) {
  EXPECT_EQ("0.5", Strings::FormatFloat(0.5f));
  EXPECT_EQ("1", Strings::FormatFloat(1.0f));
  // Eight digits are needed here; fewer would read back as a different float.
  EXPECT_EQ("0.33333334", Strings::FormatFloat(1.0f / 3.0f));
  EXPECT_EQ("-3.25", Strings::FormatFloat(-3.25f));
}

TEST(Log, LinesOfTextAndNumbersReadAsAStreamWritesThem) {
  LogCapture log;
  const std::string name = "Player";
  // Streams the same parts with default settings, so 1.0 / 3.0 is expected as 0.333333, not the
  // longer text FormatFloat would aim for.
  const auto line = [](const auto&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
  };
  Log::Info(name, " OnBoatRearExitRamp ", "JumpRamp3");
  Log::Info("Level ", 3, " asks for ", 12u, " racers, ", -7LL, "; ", 0.1f, " ", 1.0 / 3.0, " ", 1e20, " ", 'x', true);
  Log::Info(std::numeric_limits<double>::infinity(), " ", -std::numeric_limits<float>::infinity());
  ASSERT_EQ(3u, log.Lines().size());
  EXPECT_EQ("Player OnBoatRearExitRamp JumpRamp3", log.Lines()[0].text);
  EXPECT_EQ(
      line("Level ", 3, " asks for ", 12u, " racers, ", -7LL, "; ", 0.1f, " ", 1.0 / 3.0, " ", 1e20, " ", 'x', true),
      log.Lines()[1].text);
  EXPECT_EQ(line(std::numeric_limits<double>::infinity(), " ", -std::numeric_limits<float>::infinity()),
            log.Lines()[2].text);

  // A line longer than the buffer is still written whole.
  const std::string longText(3000, 'a');
  Log::Info(longText, "!");
  EXPECT_EQ(longText + "!", log.Lines().back().text);
}

namespace {
// Keeps only how long the last line was, so writing to it allocates nothing.
struct LengthSink : LogSink {
  std::size_t lines = 0, last = 0;
  void Write(LogLevel, std::string_view line) override {
    ++lines;
    last = line.size();
  }
};
}  // namespace

TEST(Log, PuttingALineTogetherDuringPlayAllocatesNothing) {
  LengthSink sink;
  // The sink lives on this test's stack, so the previous one must be back before the test returns.
  LogSink* previous = Log::SetSink(&sink);
  const std::string name = "AIPlayer3";
  const std::int64_t before = AllocationCount();
  for (int i = 0; i < 100; ++i) Log::Info(name, " OnBoatFrontEnterRamp ", "JumpRamp", i, " at ", 12.5f);
  const std::int64_t allocations = AllocationCount() - before;
  Log::SetSink(previous);
  EXPECT_EQ(0, allocations);
  EXPECT_EQ(100u, sink.lines);
  // The sink keeps no text, so the last line, with i at 99, is checked by length.
  EXPECT_EQ(std::string_view("AIPlayer3 OnBoatFrontEnterRamp JumpRamp99 at 12.5").size(), sink.last);
}
