#include <gtest/gtest.h>

#include "core/Log.h"
#include "core/Text.h"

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
  ASSERT_EQ(1u, outer.Lines().size());
  EXPECT_EQ("after", outer.Lines()[0].text);
}

TEST(Text, FloatsUseTheirShortestExactText) {
  EXPECT_EQ("0.5", Strings::FormatFloat(0.5f));
  EXPECT_EQ("1", Strings::FormatFloat(1.0f));
  EXPECT_EQ("0.33333334", Strings::FormatFloat(1.0f / 3.0f));
  EXPECT_EQ("-3.25", Strings::FormatFloat(-3.25f));
}
