#pragma once
// Floating-point numbers to and from text, the same in every locale, as std::to_chars and
// std::from_chars give them: shortest round-trip text, "%g"-style text, and strict parsing (no
// leading space or '+', no hex). Some standard libraries (the browser build's libc++) have only the
// integer overloads; there the stand-ins in `detail` are used, which the tests hold to the
// standard's answers wherever both exist.

#include <charconv>

namespace qw {

// The shortest text that reads back as exactly this float.
std::to_chars_result FloatToChars(char* first, char* last, float value);
// Like std::chars_format::general with this precision (a stream's "%g").
std::to_chars_result FloatToChars(char* first, char* last, double value, int precision);
// The longest prefix of [first, last) that is a decimal number, "inf", "infinity" or "nan", with
// an optional leading minus. invalid_argument when there is none (ptr == first);
// result_out_of_range when it does not fit (value untouched).
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);

namespace detail {
std::to_chars_result FallbackToChars(char* first, char* last, float value);
std::to_chars_result FallbackToChars(char* first, char* last, double value, int precision);
std::from_chars_result FallbackFromChars(const char* first, const char* last, float& value);
std::from_chars_result FallbackFromChars(const char* first, const char* last, double& value);
}  // namespace detail

}  // namespace qw
