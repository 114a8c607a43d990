#pragma once
// Numbers as the track template and the tool's messages write them: rounded to a fixed number of
// decimals, then in their shortest text (3, 0.05, -12.345; never "3.0" or "-0").

#include <charconv>
#include <cmath>
#include <string>

namespace trackgen {

// The value the text of a number rounded to `decimals` reads back as: the nearest double to an
// integer over a power of ten, which is exactly what a JSON reader makes of that text.
inline double Rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double r = std::round(value * scale) / scale;
  return r == 0 ? 0.0 : r;
}

inline std::string FormatNumber(double value, int decimals) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, Rounded(value, decimals));
  return std::string(text, result.ptr);
}

}  // namespace trackgen
