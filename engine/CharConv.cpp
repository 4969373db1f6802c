// The float conversions: the standard library's where it has them, else the C library's held
// to the standard's rules on what is accepted and what is written.
#include "CharConv.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

namespace charconv_fallback {

std::to_chars_result ToCharsFixed(char* first, char* last, double value, int precision) {
    const int length = std::snprintf(nullptr, 0, "%.*f", precision, value);
    if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
    // snprintf ends with a zero byte that the caller's range need not have room for.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// GCC cannot see that the first call measured the text this one writes.
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
    std::snprintf(text.data(), text.size(), "%.*f", precision, value);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    std::copy_n(text.data(), length, first);
    return {first + length, std::errc{}};
}

std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    const bool digitOrPoint = p != last && ((*p >= '0' && *p <= '9') || *p == '.');
    const bool word = p != last && (lower(*p) == 'i' || lower(*p) == 'n');
    if (!digitOrPoint && !word) return {first, std::errc::invalid_argument};
    // strtof would read "0x1p3" as hexadecimal; the fixed and scientific formats stop at 'x'.
    if (p + 1 < last && *p == '0' && lower(p[1]) == 'x') {
        value = negative ? -0.0f : 0.0f;
        return {p + 1, std::errc{}};
    }
    const std::string text(first, last);  // strtof needs a terminated string
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0.0f))
        return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc{}};
}

}  // namespace charconv_fallback

#if defined(__cpp_lib_to_chars)

std::to_chars_result ToCharsFixed(char* first, char* last, double value, int precision) {
    return std::to_chars(first, last, value, std::chars_format::fixed, precision);
}

std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}

#else

std::to_chars_result ToCharsFixed(char* first, char* last, double value, int precision) {
    return charconv_fallback::ToCharsFixed(first, last, value, precision);
}

std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return charconv_fallback::FromChars(first, last, value);
}

#endif

}  // namespace engine
