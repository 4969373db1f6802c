// Axis-aligned rectangles and text on a white page are all these charts need.
#include "sim/Chart.h"

#include "engine/RenderBackend.h"
#include "engine/Texture.h"
#include "sim/Report.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace sim {
namespace {

// Draws score histograms, a side-by-side bar chart and survival curves in memory and saves them as
// pictures. The three chart functions work alike: they make a Page of fixed size, derive the axis
// scales from the statistics, paint with Fill and Text, and end with Save. Later paint covers
// earlier paint, so the order of the calls decides what stays visible. Rows count downwards, so a
// larger value becomes a smaller y by subtracting from bottom. The two Write functions at the end
// loop over the fields and carry on after a picture fails.
struct Rgb {
    std::uint8_t r, g, b;
};

constexpr Rgb kInk{40, 44, 52};
constexpr Rgb kGrid{225, 228, 234};
constexpr Rgb kBar{74, 128, 208};
constexpr Rgb kMedian{220, 90, 60};

// Four bytes a pixel: red, green, blue, alpha. The page holds a reference to the back-end, which
// must outlive it.
class Page {
public:
    Page(engine::RenderBackend& backend, int width, int height)
        : backend_(backend), pixels_(width, height) {
        // Setting every byte to 255 makes the page white and opaque at once; Text relies on this,
        // as it never writes alpha.
        std::fill(pixels_.rgba.begin(), pixels_.rgba.end(), std::uint8_t{255});
    }

    int Width() const { return pixels_.width; }
    int Height() const { return pixels_.height; }

    // Clipped to the page; x0 < x1 and y0 < y1 in any order.
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        // Clamping comes after the swap, so a rectangle partly off the page keeps its visible
        // part. The right and bottom edges are exclusive: Fill(70, 410, 770, 411, c) paints one
        // row of 700 pixels.
        x0 = std::clamp(x0, 0, Width());
        x1 = std::clamp(x1, 0, Width());
        y0 = std::clamp(y0, 0, Height());
        y1 = std::clamp(y1, 0, Height());
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* p = pixels_.At(x0, y);
            for (int x = x0; x < x1; ++x, p += 4) {
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = 255;
            }
        }
    }

    // `anchorX` is the text's left edge, centre or right edge as `align` says; y is its top.
    void Text(const std::string& text, int anchorX, int y, int size, Rgb c,
              engine::TextAlign align = engine::TextAlign::Left, bool bold = false) {
        const engine::PixelBuffer glyphs = backend_.RenderText(text, size, bold, align);
        int x = anchorX;
        // The text's width is known only after rendering, so the anchor is moved here: a centred
        // text 41 pixels wide starts 20 pixels left of it.
        if (align == engine::TextAlign::Center) x -= glyphs.width / 2;
        if (align == engine::TextAlign::Right) x -= glyphs.width;
        for (int gy = 0; gy < glyphs.height; ++gy) {
            const int py = y + gy;
            if (py < 0 || py >= Height()) continue;
            for (int gx = 0; gx < glyphs.width; ++gx) {
                const int px = x + gx;
                if (px < 0 || px >= Width()) continue;
                // Only the alpha of the rendered text is used, as coverage; the colour comes from
                // c. Ink red 40 over white at alpha 128 gives (40 * 128 + 255 * 127) / 255 = 147,
                // while alpha 0 leaves the page as it was.
                const int a = glyphs.At(gx, gy)[3];
                std::uint8_t* p = pixels_.At(px, py);
                p[0] = static_cast<std::uint8_t>((c.r * a + p[0] * (255 - a)) / 255);
                p[1] = static_cast<std::uint8_t>((c.g * a + p[1] * (255 - a)) / 255);
                p[2] = static_cast<std::uint8_t>((c.b * a + p[2] * (255 - a)) / 255);
            }
        }
    }

    bool Save(const std::string& path) { return backend_.SavePng(pixels_, path); }

private:
    engine::RenderBackend& backend_;
    engine::PixelBuffer pixels_;
};

// A round step for about `ticks` intervals over [0, top]: 1, 2 or 5 times a power of ten.
int NiceStep(double top, int ticks) {
    // The floor of 1 keeps the logarithm from going negative and the step from becoming 0, which
    // would make the callers' axis loops endless.
    const double raw = std::max(1.0, top / ticks);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // The smallest multiple that reaches the raw step wins, so there are about `ticks` intervals
    // or fewer. For top 5000 and 40 ticks raw is 125 and power 100; 100 is too small, so the step
    // is 200.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return static_cast<int>(m * power);
    return static_cast<int>(10 * power);
}

bool Histogram(engine::RenderBackend& backend, const FieldStats& s, const std::string& caption,
               const std::string& path) {
    Page page(backend, 800, 480);
    const int left = 70, right = 770, top = 70, bottom = 410;
    const Summary m = Summarise(s);
    page.Text(m.name + ": scores of " + std::to_string(m.games) + " games", left, 14, 22, kInk,
              engine::TextAlign::Left, true);
    page.Text(caption, left, 42, 14, kInk);

    // The top 1 % is left out so that one lucky game does not squash the rest.
    const int maxScore = std::max(1, s.ScorePercentile(0.99));
    const int bins = 40;
    const int binWidth = std::max(1, NiceStep(maxScore, bins));
    // The extra bin takes maxScore itself. With maxScore 5000 and bins 200 wide there are 26 bins,
    // the last one starting at 5000.
    const int binCount = maxScore / binWidth + 1;
    // Scores beyond the last bin are counted in it through the min below, so the bars still add up
    // to all the games: with 26 bins of 200, a score of 9000 would be bin 45 and lands in bin 25.
    std::vector<std::int64_t> counts(static_cast<std::size_t>(binCount), 0);
    for (auto [score, count] : s.scores)
        counts[static_cast<std::size_t>(std::min(score / binWidth, binCount - 1))] += count;
    // The tallest bar fills the plot's whole height, and the minimum of 1 avoids a division by
    // zero when all bins are empty.
    const std::int64_t peak = std::max<std::int64_t>(1, *std::max_element(counts.begin(), counts.end()));

    const int yStep = NiceStep(static_cast<double>(peak), 5);
    for (int y = 0; y <= peak; y += yStep) {
        const int py = bottom - static_cast<int>(static_cast<double>(y) / peak * (bottom - top));
        page.Fill(left, py, right, py + 1, kGrid);
        page.Text(std::to_string(y), left - 8, py - 8, 13, kInk, engine::TextAlign::Right);
    }
    // Pixels per point of score. The axis ends at the end of the last bin, not at maxScore, so 26
    // bins of 200 spread 5200 points over 700 pixels.
    const double xScale = static_cast<double>(right - left) / (binCount * binWidth);
    for (int b = 0; b < binCount; ++b) {
        // One pixel is taken off each side to leave a gap between neighbours. NiceStep holds the
        // bins to 41 at most, so a column is about 17 pixels or wider and the bar never vanishes.
        const int x0 = left + static_cast<int>(b * binWidth * xScale) + 1;
        const int x1 = left + static_cast<int>((b + 1) * binWidth * xScale) - 1;
        const int y0 = bottom - static_cast<int>(static_cast<double>(counts[static_cast<std::size_t>(b)]) /
                                                 peak * (bottom - top));
        page.Fill(x0, y0, x1, bottom, kBar);
    }
    const int xStep = NiceStep(binCount * binWidth, 8);
    for (int x = 0; x <= binCount * binWidth; x += xStep) {
        const int px = left + static_cast<int>(x * xScale);
        page.Fill(px, bottom, px + 1, bottom + 5, kInk);
        page.Text(std::to_string(x), px, bottom + 8, 13, kInk, engine::TextAlign::Center);
    }
    page.Fill(left, bottom, right, bottom + 1, kInk);
    // Drawn after the bars, so the line stays visible across them.
    const int medianX = left + static_cast<int>(m.median * xScale);
    page.Fill(medianX - 1, top, medianX + 1, bottom, kMedian);
    page.Text("median " + std::to_string(m.median), medianX + 6, top, 13, kMedian);
    page.Text("score", (left + right) / 2, bottom + 30, 14, kInk, engine::TextAlign::Center);
    page.Text("games", left - 60, top - 24, 13, kInk);
    return page.Save(path);
}

bool SideBySide(engine::RenderBackend& backend, const std::vector<FieldStats>& stats,
                const std::string& caption, const std::string& path) {
    Page page(backend, 1000, 560);
    const int left = 80, right = 980, top = 80, bottom = 470;
    page.Text("Scores by field: 10th to 90th percentile, median marked", left, 14, 22, kInk,
              engine::TextAlign::Left, true);
    page.Text(caption, left, 42, 14, kInk);
    int maxScore = 1;
    // One scale serves all the fields, so their bars can be compared; scores above a field's 90th
    // percentile play no part in it.
    for (const FieldStats& s : stats) maxScore = std::max(maxScore, s.ScorePercentile(0.9));
    const int yStep = NiceStep(maxScore, 6);
    // The next step strictly above the maximum, which leaves room for the number over the tallest
    // bar: 1200 with a step of 200 gives 1400.
    const int yTop = (maxScore / yStep + 1) * yStep;
    auto yOf = [&](double score) {
        return bottom - static_cast<int>(score / yTop * (bottom - top));
    };
    for (int y = 0; y <= yTop; y += yStep) {
        page.Fill(left, yOf(y), right, yOf(y) + 1, kGrid);
        page.Text(std::to_string(y), left - 8, yOf(y) - 8, 13, kInk, engine::TextAlign::Right);
    }
    // The guard avoids a division by zero for an empty list, which then gives a chart of axes
    // alone.
    const int column = (right - left) / std::max<int>(1, static_cast<int>(stats.size()));
    for (std::size_t k = 0; k < stats.size(); ++k) {
        const Summary m = Summarise(stats[k]);
        const int cx = left + column * static_cast<int>(k) + column / 2;
        // The bar is half a column wide and the median mark two thirds, so the mark sticks out on
        // both sides and shows even when the bar is very flat.
        page.Fill(cx - column / 4, yOf(m.p90), cx + column / 4, yOf(m.p10), kBar);
        page.Fill(cx - column / 3, yOf(m.median) - 1, cx + column / 3, yOf(m.median) + 2, kMedian);
        page.Text(m.name, cx, bottom + 10, 14, kInk, engine::TextAlign::Center);
        page.Text(std::to_string(m.median), cx, yOf(m.p90) - 20, 13, kInk,
                  engine::TextAlign::Center);
    }
    page.Fill(left, bottom, right, bottom + 1, kInk);
    page.Text("score", left - 70, top - 24, 13, kInk);
    return page.Save(path);
}

// A curve per bot: the share of its games still going after n moves.
bool Survival(engine::RenderBackend& backend, const std::vector<StudyBot>& bots, std::size_t field,
              const std::string& path) {
    static constexpr Rgb kLines[] = {{150, 150, 150}, {74, 128, 208}, {220, 90, 60},
                                     {60, 160, 90},   {150, 90, 190}, {200, 160, 40}};
    Page page(backend, 800, 480);
    const int left = 70, right = 770, top = 70, bottom = 410;
    // There must be at least one bot, and `field` must mean the same field in every bot's
    // statistics, since the title takes its name from the first.
    const std::string name = bots.front().plain->stats[field].name;
    page.Text(name + ": share of games still going after n moves", left, 14, 22, kInk,
              engine::TextAlign::Left, true);
    // Out to where the longest-lived bot has 1 % of its games left.
    int longest = 1;
    for (const StudyBot& b : bots) {
        // Lengths are tried from the longest down, stopping at the first that at least 1 % of the
        // games reached. If one of 200 games lasted 900 moves and two lasted 700, 900 has 0.5 %
        // and is passed over, and 700 has 1.5 % and is taken.
        const FieldStats& s = b.plain->stats[field];
        for (auto it = s.lengths.rbegin(); it != s.lengths.rend(); ++it)
            if (s.Surviving(it->first - 1) >= 0.01) {
                longest = std::max(longest, it->first);
                break;
            }
    }
    const int xStep = NiceStep(longest, 8);
    const int xTop = (longest / xStep + 1) * xStep;
    const double xScale = static_cast<double>(right - left) / xTop;
    for (int y = 0; y <= 100; y += 20) {
        const int py = bottom - (bottom - top) * y / 100;
        page.Fill(left, py, right, py + 1, kGrid);
        page.Text(std::to_string(y) + "%", left - 8, py - 8, 13, kInk, engine::TextAlign::Right);
    }
    for (int x = 0; x <= xTop; x += xStep) {
        const int px = left + static_cast<int>(x * xScale);
        page.Fill(px, bottom, px + 1, bottom + 5, kInk);
        page.Text(std::to_string(x), px, bottom + 8, 13, kInk, engine::TextAlign::Center);
    }
    page.Fill(left, bottom, right, bottom + 1, kInk);
    page.Text("moves", (left + right) / 2, bottom + 30, 14, kInk, engine::TextAlign::Center);
    for (std::size_t k = 0; k < bots.size(); ++k) {
        // The colours repeat from the seventh bot on.
        const Rgb colour = kLines[k % std::size(kLines)];
        const FieldStats& s = bots[k].plain->stats[field];
        // Starting at the 100 % line, each pixel column is filled from the previous height to the
        // new one, so a sudden drop shows as a vertical stroke and not as a gap.
        int lastY = top;
        for (int px = left; px < right; ++px) {
            const int moves = static_cast<int>((px - left) / xScale);
            const int py = bottom - static_cast<int>(s.Surviving(moves) * (bottom - top));
            page.Fill(px, std::min(lastY, py) - 1, px + 2, std::max(lastY, py) + 1, colour);
            lastY = py;
        }
        // The legend has a row of 20 pixels per bot, in the order of the list and inside the top
        // right of the plot.
        const int ly = top + 4 + 20 * static_cast<int>(k);
        page.Fill(right - 190, ly + 6, right - 170, ly + 9, colour);
        page.Text(bots[k].label, right - 164, ly, 13, kInk);
    }
    return page.Save(path);
}

}  // namespace

bool WriteSurvivalCharts(engine::RenderBackend& backend, const std::vector<StudyBot>& bots,
                         const std::string& folder) {
    bool ok = true;
    // The first bot's fields set the loop and the file names, so the list must not be empty and
    // every bot needs at least as many fields, in the same order.
    for (std::size_t f = 0; f < bots.front().plain->stats.size(); ++f) {
        const std::string path = folder + "/survival-" + bots.front().plain->stats[f].name + ".png";
        if (!Survival(backend, bots, f, path)) {
            std::cerr << "vexalon-sim: could not write " << path << '\n';
            ok = false;
        }
    }
    return ok;
}

bool WriteCharts(engine::RenderBackend& backend, const std::vector<FieldStats>& stats,
                 const std::string& caption, const std::string& folder) {
    bool ok = true;
    for (const FieldStats& s : stats)
        if (!Histogram(backend, s, caption, folder + "/score-" + s.name + ".png")) {
            std::cerr << "vexalon-sim: could not write the chart of " << s.name << '\n';
            ok = false;
        }
    if (!SideBySide(backend, stats, caption, folder + "/fields.png")) {
        std::cerr << "vexalon-sim: could not write " << folder << "/fields.png\n";
        ok = false;
    }
    return ok;
}

}  // namespace sim
