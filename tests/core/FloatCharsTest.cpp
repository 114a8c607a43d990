// The stand-ins for the floating-point to_chars/from_chars (used where the standard library has
// none, as in the browser build) must give the standard's answers. Here both exist, so every
// answer is compared with libstdc++'s.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "core/FloatChars.h"

namespace qw {
namespace {

// Both branches fill the same kind of buffer, so the caller's flag alone decides whose text comes
// back. Neither result can be read as a C string: to_chars writes no terminator, and the text ends
// at result.ptr.
std::string Shortest(float value, bool fallback) {
  char text[64];
  auto result = fallback ? detail::FallbackToChars(text, text + sizeof text, value)
                         : std::to_chars(text, text + sizeof text, value);
  EXPECT_EQ(result.ec, std::errc());
  return std::string(text, result.ptr);
}

std::string General(double value, int precision, bool fallback) {
  char text[400];
  auto result = fallback ? detail::FallbackToChars(text, text + sizeof text, value, precision)
                         : std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
  EXPECT_EQ(result.ec, std::errc());
  return std::string(text, result.ptr);
}

TEST(FloatChars, ShortestTextMatchesTheStandardLibrary) {
  const float table[] = {0.0f,
                         -0.0f,
                         1.0f,
                         -2.5f,
                         0.1f,
                         0.3f,
                         100.0f,
                         1e7f,
                         1e16f,
                         123456.7f,
                         123456792.0f,
                         16777216.0f,
                         3.14159265f,
                         1e-10f,
                         std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         0.016666668f,
                         540.0f,
                         1.0f / 3.0f};
  // Text is compared, not value, so a lost sign on -0.0 shows up although -0.0 == 0.0.
  for (float value : table) EXPECT_EQ(Shortest(value, true), Shortest(value, false)) << value;
  // Every kind of float: random bit patterns over the whole finite range.
  std::mt19937 random(20261225);
  // The fixed seed makes every run test the same values, and the bit patterns spread them evenly
  // over the exponents, where a uniform range of numbers would hardly reach the tiny ones.
  for (int i = 0; i < 20000; ++i) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    // Patterns with all exponent bits set are infinities or NaNs, about one in 256; the table
    // above covers the infinities.
    if (!std::isfinite(value)) continue;
    // ASSERT stops at the first mismatch instead of reporting thousands, and the printed bits let
    // that exact float be rebuilt.
    ASSERT_EQ(Shortest(value, true), Shortest(value, false)) << std::bit_cast<std::uint32_t>(value);
  }
}

TEST(FloatChars, ShortestTextReportsABufferTooSmall) {
  char text[3];
  // The shortest text, "123.25", needs six characters and the buffer has three.
  EXPECT_EQ(detail::FallbackToChars(text, text + sizeof text, 123.25f).ec, std::errc::value_too_large);
}

TEST(FloatChars, GeneralTextMatchesTheStandardLibrary) {
  const double table[] = {0.0,
                          1.0,
                          -1.5,
                          0.1,
                          1234567.0,
                          1e-5,
                          123456.5,
                          1e300,
                          2.5e-300,
                          0.0001234,
                          std::numeric_limits<double>::infinity()};
  // The precisions make notation and rounding both change: 1234567 is "1.23457e+06" at 6 digits
  // but "1234567" at 17, and 0.1 at 17 digits shows its binary error as 0.10000000000000001.
  for (double value : table)
    for (int precision : {1, 6, 17}) EXPECT_EQ(General(value, precision, true), General(value, precision, false));
}

TEST(FloatChars, ParsingMatchesTheStandardLibrary) {
  // Several entries parse only in part: "1e" and "1e+" give 1 and stop before the e, and "1..2"
  // stops at the second point. A leading space or plus sign is refused outright, as from_chars
  // demands.
  const std::string_view table[] = {"0",      "-0",    "1",           "-2.5",      "0.1",   ".5",      "5.",   "1e3",
                                    "1E-3",   "1e",    "1e+",         "2.5e+x",    "12abc", "",        "-",    "+1",
                                    " 1",     ".",     "inf",         "-Infinity", "infx",  "nan",     "0x10", "1e400",
                                    "3.5e38", "1e-50", "0.016666668", "--1",       "1..2",  "00012.50"};
  for (std::string_view text : table) {
    float mine = -7.0f, theirs = -7.0f;
    auto a = detail::FallbackFromChars(text.data(), text.data() + text.size(), mine);
    auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
    EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
    // Offsets from the start show how much was consumed, and print as numbers where a char pointer
    // would print as text.
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << '"' << text << '"';
    // A NaN equals nothing, itself included, so it needs its own check.
    if (std::isnan(theirs)) {
      EXPECT_TRUE(std::isnan(mine)) << text;
    } else {
      EXPECT_EQ(mine, theirs) << '"' << text << '"';
    }
    // Double is parsed separately because the range limits differ: 3.5e38 is past the largest
    // float, about 3.4e38, and 1e-50 is below the smallest, yet both are ordinary doubles. 1e400
    // is out of range for both types.
    double mineD = -7.0, theirsD = -7.0;
    auto c = detail::FallbackFromChars(text.data(), text.data() + text.size(), mineD);
    auto d = std::from_chars(text.data(), text.data() + text.size(), theirsD);
    EXPECT_EQ(c.ec, d.ec) << '"' << text << '"';
    EXPECT_EQ(c.ptr - text.data(), d.ptr - text.data()) << '"' << text << '"';
    if (!std::isnan(theirsD)) {
      EXPECT_EQ(mineD, theirsD) << text;
    }
  }
}

}  // namespace
}  // namespace qw
