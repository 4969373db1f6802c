// The cells' colours as players with the three common colour deficiencies see them: each
// palette simulated with the published full-severity matrices of Machado, Oliveira and
// Fernandes (2009) on linear sRGB, then compared in CIE L*a*b* by the CIE76 distance.
#include "app/BoardTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

struct Vision {
    const char* name;
    Matrix matrix;
};

const std::vector<Vision> kVisions = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}}}},
};

// Neighbouring values closer than this are easily mistaken for each other; about the gap
// between two clearly different named colours.
constexpr double kApart = 20;

double Linear(float c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

std::array<double, 3> Lab(engine::Color color, const Matrix& m) {
    const std::array<double, 3> rgb = {Linear(color.r), Linear(color.g), Linear(color.b)};
    std::array<double, 3> seen{};
    for (int k = 0; k < 3; ++k)
        seen[k] = std::clamp(m[k][0] * rgb[0] + m[k][1] * rgb[1] + m[k][2] * rgb[2], 0.0, 1.0);
    // sRGB to XYZ under D65, then L*a*b* with the D65 white.
    const double x = (0.4124564 * seen[0] + 0.3575761 * seen[1] + 0.1804375 * seen[2]) / 0.95047;
    const double y = 0.2126729 * seen[0] + 0.7151522 * seen[1] + 0.0721750 * seen[2];
    const double z = (0.0193339 * seen[0] + 0.1191920 * seen[1] + 0.9503041 * seen[2]) / 1.08883;
    const auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Distance(engine::Color a, engine::Color b, const Matrix& m) {
    const auto la = Lab(a, m), lb = Lab(b, m);
    return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

struct Closest {
    double distance = 1e9;
    std::string where;
};

Closest ClosestNeighbours(const std::vector<engine::Color>& colors) {
    Closest closest;
    for (const Vision& vision : kVisions)
        for (std::size_t k = 0; k + 1 < colors.size(); ++k)
            if (double d = Distance(colors[k], colors[k + 1], vision.matrix); d < closest.distance)
                closest = {d, std::string(vision.name) + ", values " + std::to_string(k) + " and " +
                                  std::to_string(k + 1)};
    return closest;
}

TEST(CellColours, TheSafePaletteKeepsNeighbouringValuesApartForEveryEye) {
    const BoardTemplates::CellPalette safe = BoardTemplates::ColourSafePalette();
    ASSERT_EQ(safe.colors.size(), BoardTemplates::DefaultPalette().colors.size());
    ASSERT_EQ(safe.textColors.size(), safe.colors.size());
    const Closest closest = ClosestNeighbours(safe.colors);
    EXPECT_GE(closest.distance, kApart) << closest.where;
}

// Why the switch is there: the game's own palette folds neighbours together for some eyes.
TEST(CellColours, TheDefaultPaletteDoesNotAndSoTheSwitchIsNeeded) {
    const Closest closest = ClosestNeighbours(BoardTemplates::DefaultPalette().colors);
    EXPECT_LT(closest.distance, kApart) << closest.where;
}

TEST(CellColours, TheNumberStandsOutOnEveryFaceOfTheSafePalette) {
    const BoardTemplates::CellPalette safe = BoardTemplates::ColourSafePalette();
    const Matrix& normal = kVisions.front().matrix;
    for (std::size_t k = 0; k < safe.colors.size(); ++k)
        EXPECT_GE(Distance(safe.colors[k], safe.textColors[k], normal), 40) << "value " << k;
}

}  // namespace
