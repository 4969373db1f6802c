// Floating-point numbers to and from text without locales. std::to_chars and std::from_chars
// where the standard library has them for floats; the browser build's library (libc++ 13)
// lacks them, and there the C library's snprintf and strtof stand in, bound to the same rules.
#pragma once

#include <charconv>

namespace engine {

// As std::to_chars(first, last, value, std::chars_format::fixed, precision).
std::to_chars_result ToCharsFixed(char* first, char* last, double value, int precision);
// As std::from_chars(first, last, value): no leading blanks or '+', no hexadecimal; value is
// left alone when the text is no number or out of range.
std::from_chars_result FromChars(const char* first, const char* last, float& value);

// The stand-ins themselves, built everywhere so they are tested against the real functions.
namespace charconv_fallback {
std::to_chars_result ToCharsFixed(char* first, char* last, double value, int precision);
std::from_chars_result FromChars(const char* first, const char* last, float& value);
}  // namespace charconv_fallback

}  // namespace engine
