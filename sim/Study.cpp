// Medians are compared, not means: one long game moves a mean and says little of the many.
#include "sim/Study.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>

namespace sim {
namespace {

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The value is an exponent: 11 is shown as 2048. Zero or less means no tile to show.
std::string Label(int value) { return value <= 0 ? "-" : std::to_string(1LL << value); }

// Compares medians of the same field in two runs. Only `with` may be null; `without` has to be
// there, which StudyBots ensures by dropping bots that have no plain run.
std::string Gain(const Report* with, const Report* without, std::size_t field) {
    if (with == nullptr || field >= with->stats.size()) return "-";
    const int a = with->stats[field].ScorePercentile(0.5);
    const int b = without->stats[field].ScorePercentile(0.5);
    // A negative number brings its own sign, so only the plus is added. Medians of 1200 against
    // 1000 give "+200 (+20%)", 900 against 1000 "-100 (-10%)".
    std::string text = (a >= b ? "+" : "") + std::to_string(a - b);
    // A zero baseline has no percentage, so the difference then stands alone.
    if (b > 0)
        text += " (" + (a >= b ? std::string("+") : std::string()) + Fixed(100.0 * (a - b) / b, 0) +
                "%)";
    return text;
}

// Needs a header row, and no row may have more cells than it, because the header sets the number
// of widths.
void Table(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    auto line = [&](const std::vector<std::string>& row) {
        out << '|';
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string pad(widths[c] - row[c].size(), ' ');
            // The first two columns hold names and are padded on the right; the figures are padded
            // on the left so their digits line up.
            out << ' ' << (c < 2 ? row[c] + pad : pad + row[c]) << " |";
        }
        out << '\n';
    };
    line(rows.front());
    out << '|';
    // The closing colon is Markdown's mark for right alignment. It takes the place of one dash, so
    // a width of 5 gives "----:" and the column still lines up.
    for (std::size_t c = 0; c < widths.size(); ++c)
        out << (c < 2 ? ' ' + std::string(widths[c], '-') + " |"
                      : ' ' + std::string(widths[c] - 1, '-') + ": |");
    out << '\n';
    for (std::size_t r = 1; r < rows.size(); ++r) line(rows[r]);
}

}  // namespace

// Runs count as the same bot when this label matches, so two search budgets become two bots. A
// time budget takes precedence over a node count.
std::string BotLabel(const RunOptions& o) {
    if (o.bot != "search") return o.bot;
    return o.search.micros > 0 ? "search " + std::to_string(o.search.micros) + "us"
                               : "search " + std::to_string(o.search.nodes);
}

// The result points into `reports`, so that vector has to outlive it and stay unchanged.
std::vector<StudyBot> StudyBots(const std::vector<Report>& reports) {
    std::vector<StudyBot> bots;
    for (const Report& r : reports) {
        const std::string label = BotLabel(r.options);
        auto it = std::find_if(bots.begin(), bots.end(),
                               [&](const StudyBot& b) { return b.label == label; });
        if (it == bots.end()) {
            bots.push_back({label});
            // push_back may move the elements, so the iterator is taken again.
            it = bots.end() - 1;
        }
        // A reference to the pointer itself, so the assignment below fills the chosen member.
        // secondChanceOnly counts only when bonuses are on. A later report of the same bot and
        // kind replaces the earlier one.
        const Report*& slot = !r.options.economy.bonuses           ? it->plain
                              : r.options.economy.secondChanceOnly ? it->secondChance
                                                                   : it->bonuses;
        slot = &r;
    }
    // Gains and spread are measured from the plain run, so a bot without one is left out, even if
    // it has runs with bonuses.
    std::erase_if(bots, [](const StudyBot& b) { return b.plain == nullptr; });
    if (bots.empty()) throw std::invalid_argument("the study needs a report without bonuses");
    const std::vector<FieldStats>& fields = bots.front().plain->stats;
    for (const StudyBot& b : bots)
        for (const Report* r : {b.plain, b.bonuses, b.secondChance}) {
            if (r == nullptr) continue;
            // The tables look fields up by position, so the shapes must match in order too. The
            // size is compared first, which keeps the index in range.
            bool same = r->stats.size() == fields.size();
            for (std::size_t f = 0; same && f < fields.size(); ++f)
                same = r->stats[f].shape == fields[f].shape;
            if (!same)
                throw std::invalid_argument("the study's reports play other fields (" + b.label +
                                            ")");
        }
    return bots;
}

void WriteStudy(std::ostream& out, const std::vector<Report>& reports) {
    const std::vector<StudyBot> bots = StudyBots(reports);
    // Any bot's list would do, since StudyBots has checked that they all hold the same fields.
    const std::vector<FieldStats>& fields = bots.front().plain->stats;
    const StudyBot* random = nullptr;
    for (const StudyBot& b : bots)
        if (b.label == "random") random = &b;

    std::vector<std::vector<std::string>> rows = {{"field", "bot", "games", "p10", "median", "p90",
                                                   "best top", "moves", "skill spread",
                                                   "bonuses add", "second chance adds"}};
    // Fields are the outer loop, so the bots of one field stand in neighbouring rows.
    for (std::size_t f = 0; f < fields.size(); ++f)
        for (const StudyBot& b : bots) {
            const FieldStats& s = b.plain->stats[f];
            const Summary m = Summarise(s);
            std::string spread = "-";
            if (random != nullptr) {
                const int floor = random->plain->stats[f].ScorePercentile(0.5);
                // A median of 4500 over random's 1500 reads "3.0x". Without a random run, or with
                // a random median of 0, the dash stays.
                if (floor > 0) spread = Fixed(static_cast<double>(m.median) / floor, 1) + "x";
            }
            rows.push_back({m.name, b.label, std::to_string(m.games), std::to_string(m.p10),
                            std::to_string(m.median), std::to_string(m.p90), Label(m.bestValue),
                            Fixed(m.movesPerGame, 0), spread, Gain(b.bonuses, b.plain, f),
                            Gain(b.secondChance, b.plain, f)});
        }
    Table(out, rows);
}

}  // namespace sim
