/*
 * Converts floats and doubles to and from text with the conventions of to_chars and from_chars,
 * either through the standard library or through code built on snprintf, strtof and strtod. The
 * fallbacks are compiled in both cases, while one preprocessor test picks what the public
 * functions call. Writing formats into a local buffer and then copies the result to the caller's
 * range if it fits. Reading first measures the number, then parses a terminated copy of just those
 * characters, so the C functions cannot run past the range.
 */
#include "core/FloatChars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

// libstdc++ 11 and later have the floating-point overloads; libc++ 14 does not.
#if defined(__GLIBCXX__) && defined(__cpp_lib_to_chars)
#define QW_STD_FLOAT_CHARS 1
#endif

namespace qw {

namespace detail {

namespace {

std::to_chars_result Copy(char* first, char* last, const char* text, int length) {
  // A negative length is an snprintf error. On failure nothing is written, and on success no
  // terminator is added.
  if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, text, static_cast<std::size_t>(length));
  return {first + length, std::errc()};
}

// How long the number at the front is, by from_chars' general-format grammar; 0 when none.
std::size_t NumberLength(const char* first, const char* last) {
  const char* p = first;
  if (p < last && *p == '-') ++p;
  auto matches = [&](const char* word) {
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(last - p) < n) return false;
    // Setting bit 0x20 folds ASCII capitals to lower case, so "INF" matches "inf".
    for (std::size_t i = 0; i < n; ++i)
      if ((p[i] | 0x20) != word[i]) return false;
    return true;
  };
  // The longer word is tried first; otherwise "infinity" would match "inf" and leave "inity"
  // unread.
  if (matches("infinity")) return static_cast<std::size_t>(p + 8 - first);
  if (matches("inf")) return static_cast<std::size_t>(p + 3 - first);
  if (matches("nan")) return static_cast<std::size_t>(p + 3 - first);
  const char* digitsStart = p;
  while (p < last && *p >= '0' && *p <= '9') ++p;
  bool digits = p > digitsStart;
  if (p < last && *p == '.') {
    const char* fraction = ++p;
    while (p < last && *p >= '0' && *p <= '9') ++p;
    digits = digits || p > fraction;
  }
  if (!digits) return 0;
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (e < last && (*e == '+' || *e == '-')) ++e;
    const char* exponent = e;
    while (e < last && *e >= '0' && *e <= '9') ++e;
    // An exponent counts only when it has a digit: "2e+" has length 1, and the caller's pointer
    // stops at the 'e'.
    if (e > exponent) p = e;
  }
  return static_cast<std::size_t>(p - first);
}

template <class T>
std::from_chars_result Parse(const char* first, const char* last, T& value) {
  // strtod alone would also take leading spaces, a plus sign and hexadecimal. Cutting the text
  // first prevents that: "0x10" has length 1 and reads as 0.
  const std::size_t length = NumberLength(first, last);
  char text[128];
  if (length == 0 || length >= sizeof text) return {first, std::errc::invalid_argument};
  std::memcpy(text, first, length);
  text[length] = '\0';
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text, &end);
  // Where the locale's decimal sign is not a dot, strtod stops after the 1 of "1.5"; this makes
  // that an error, not a wrong value.
  if (static_cast<std::size_t>(end - text) != length) return {first, std::errc::invalid_argument};
  const auto narrowed = static_cast<T>(parsed);
  // For a float, 1e39 narrows to infinity and 1e-50 to zero, though both are ordinary doubles.
  // Written infinities and zeros pass. The caller's value stays untouched on every error.
  if (errno == ERANGE || (std::isinf(narrowed) && !std::isinf(parsed)) || (narrowed == 0 && parsed != 0))
    return {first + length, std::errc::result_out_of_range};
  value = narrowed;
  return {first + length, std::errc()};
}

}  // namespace

std::to_chars_result FallbackToChars(char* first, char* last, float value) {
  // These must go before the loop: NaN never compares equal, and "inf" has no 'e' for strchr to
  // find.
  if (std::isnan(value)) return Copy(first, last, std::signbit(value) ? "-nan" : "nan", std::signbit(value) ? 4 : 3);
  if (std::isinf(value)) return Copy(first, last, value < 0 ? "-inf" : "inf", value < 0 ? 4 : 3);
  char text[64];
  // The fewest significant digits that read back exactly; then the shorter of plain and exponent
  // forms, as the standard's shortest text is.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
    if (std::strtof(text, nullptr) != value) continue;
    char plain[64];
    const int exponent = static_cast<int>(std::strtol(std::strchr(text, 'e') + 1, nullptr, 10));
    // Decimals needed to keep the same digits in plain form: 0.015 is "1.5e-02" at two digits, so
    // 2 - 1 + 2 = 3. A negative result means a whole number, as for 1500.
    const int decimals = digits - 1 - exponent;
    // Fixed notation writes a whole number's every digit ("123456792"), as libstdc++ does.
    const int plainLength =
        std::snprintf(plain, sizeof plain, "%.*f", decimals > 0 ? decimals : 0, static_cast<double>(value));
    // The exponent form as to_chars writes it: mantissa without trailing dot, "e+NN".
    char scientific[64];
    char mantissa[32];
    std::snprintf(mantissa, sizeof mantissa, "%.*e", digits - 1, static_cast<double>(value));
    *std::strchr(mantissa, 'e') = '\0';
    int scientificLength = std::snprintf(scientific, sizeof scientific, "%se%c%02d", mantissa, exponent < 0 ? '-' : '+',
                                         exponent < 0 ? -exponent : exponent);
    // A tie goes to the plain form. 1000 stays "1000" (4 against 5 characters), but 100000 becomes
    // "1e+05" (6 against 5).
    if (plainLength <= scientificLength) return Copy(first, last, plain, plainLength);
    return Copy(first, last, scientific, scientificLength);
  }
  // Nine significant digits distinguish all IEEE single floats, so the loop normally returns
  // before this.
  const int length = std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return Copy(first, last, text, length);
}

// The precision counts significant digits, and %g drops trailing zeros: at 3, 1234.5 gives
// "1.23e+03" and 0.5 gives "0.5".
std::to_chars_result FallbackToChars(char* first, char* last, double value, int precision) {
  if (std::isnan(value)) return Copy(first, last, std::signbit(value) ? "-nan" : "nan", std::signbit(value) ? 4 : 3);
  if (std::isinf(value)) return Copy(first, last, value < 0 ? "-inf" : "inf", value < 0 ? 4 : 3);
  char text[400];
  const int length = std::snprintf(text, sizeof text, "%.*g", precision, value);
  return Copy(first, last, text, length);
}

std::from_chars_result FallbackFromChars(const char* first, const char* last, float& value) {
  return Parse(first, last, value);
}
std::from_chars_result FallbackFromChars(const char* first, const char* last, double& value) {
  return Parse(first, last, value);
}

}  // namespace detail

#ifdef QW_STD_FLOAT_CHARS
std::to_chars_result FloatToChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
std::to_chars_result FloatToChars(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::general, precision);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
std::to_chars_result FloatToChars(char* first, char* last, float value) {
  return detail::FallbackToChars(first, last, value);
}
std::to_chars_result FloatToChars(char* first, char* last, double value, int precision) {
  return detail::FallbackToChars(first, last, value, precision);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return detail::FallbackFromChars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
  return detail::FallbackFromChars(first, last, value);
}
#endif

}  // namespace qw
