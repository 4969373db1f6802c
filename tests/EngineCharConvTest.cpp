// The browser build's float conversions (snprintf and strtof held to the rules of std::to_chars
// and std::from_chars) against the standard library's, which the native build has.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/CharConv.h"

namespace {

namespace fallback = engine::charconv_fallback;

struct Fixed {
    double value;
    int precision;
};

TEST(CharConvFallback, FixedTextMatchesTheStandardLibrary) {
    const Fixed cases[] = {
        {0.0, 0},   {0.0, 2},    {-0.0, 1},        {1.5, 0},      {2.5, 0},    {0.125, 2},
        {0.375, 2}, {1.005f, 2}, {999.95f, 1},     {-12.345f, 2}, {1234.5, 1}, {2199999, 0},
        {0.1, 20},  {1e-7, 3},   {3.0f / 7.0f, 9}, {16777217, 1}, {-0.04, 1},  {100.0, 99},
    };
    for (const Fixed& c : cases) {
        char expected[160], actual[160];
        auto e = std::to_chars(expected, expected + sizeof expected, c.value,
                               std::chars_format::fixed, c.precision);
        auto a = fallback::ToCharsFixed(actual, actual + sizeof actual, c.value, c.precision);
        ASSERT_EQ(e.ec, std::errc{});
        ASSERT_EQ(a.ec, std::errc{}) << c.value;
        EXPECT_EQ(std::string_view(actual, a.ptr - actual),
                  std::string_view(expected, e.ptr - expected))
            << c.value << " with " << c.precision << " places";
    }
}

TEST(CharConvFallback, FixedTextThatDoesNotFitIsRefusedAndAnExactFitIsNot) {
    char buffer[4];
    auto tooSmall = fallback::ToCharsFixed(buffer, buffer + 3, 12.5, 1);  // "12.5" needs 4
    EXPECT_EQ(tooSmall.ec, std::errc::value_too_large);
    EXPECT_EQ(tooSmall.ptr, buffer + 3);
    // No byte is kept for a terminating zero, as std::to_chars writes none.
    auto exact = fallback::ToCharsFixed(buffer, buffer + 4, 12.5, 1);
    ASSERT_EQ(exact.ec, std::errc{});
    EXPECT_EQ(std::string_view(buffer, exact.ptr - buffer), "12.5");
}

TEST(CharConvFallback, ParsingAcceptsAndStopsWhereTheStandardLibraryDoes) {
    const char* cases[] = {
        "0",     "1.5",   "-2.25", ".5",        "5.",  "1e3", "1e",  "1e+",    "2.5x",
        "0x1p3", "-0x10", "inf",   "-Infinity", "nan", "1,5", "0.1", "3.4e38", "1e-3",
        "",      "-",     "+1",    " 1",        ".",   "e5",  "x",   "-.",     "1e40",
    };
    for (const char* text : cases) {
        const char* end = text + std::strlen(text);
        float expected = -7.0f, actual = -7.0f;
        auto e = std::from_chars(text, end, expected);
        auto a = fallback::FromChars(text, end, actual);
        EXPECT_EQ(a.ec, e.ec) << "'" << text << "'";
        EXPECT_EQ(a.ptr - text, e.ptr - text) << "'" << text << "'";
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(actual)) << "'" << text << "'";
        } else {
            // Unchanged (-7) where the text was refused, as the standard asks.
            EXPECT_EQ(actual, expected) << "'" << text << "'";
            EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << "'" << text << "'";
        }
    }
}

TEST(CharConvFallback, ParsingReadsOnlyTheGivenRange) {
    // The digits after the range must not be read, though strtof would run on to them.
    const char text[] = "12345";
    float value = 0;
    auto r = fallback::FromChars(text, text + 2, value);
    ASSERT_EQ(r.ec, std::errc{});
    EXPECT_EQ(r.ptr, text + 2);
    EXPECT_EQ(value, 12.0f);
}

}  // namespace
