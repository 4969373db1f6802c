// The study's table: runs grouped by bot and kind of run, the skill spread against random play
// and the bonuses' worth against the same bot's run without them.
#include "sim/Study.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A report of one field whose games scored `scores`.
sim::Report Made(const std::string& bot, std::vector<int> scores, bool bonuses = false,
                 bool secondChanceOnly = false, const std::string& shape = "CustomField_1") {
    sim::Report r;
    r.options.bot = bot;
    r.options.search.nodes = 300;
    r.options.economy.bonuses = bonuses;
    r.options.economy.secondChanceOnly = secondChanceOnly;
    sim::FieldStats s;
    s.shape = shape;
    s.name = "Hexagon";
    for (int score : scores) {
        sim::GameResult game;
        game.score = score;
        game.moves = score / 2;
        game.topValue = 5;
        s.Add(game);
    }
    r.stats.push_back(s);
    return r;
}

// The table's row for a bot, cut into its cells.
std::vector<std::string> Row(const std::string& table, const std::string& bot) {
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream parts(line);
        std::string cell;
        std::getline(parts, cell, '|');
        while (std::getline(parts, cell, '|')) {
            const auto first = cell.find_first_not_of(' ');
            const auto last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        if (cells.size() > 1 && cells[1] == bot) return cells;
    }
    return {};
}

TEST(SimStudy, SetsEachBotAgainstRandomPlayAndAgainstItselfWithoutBonuses) {
    const std::vector<sim::Report> reports = {
        Made("greedy", {100, 200, 300}, true), Made("random", {10, 20, 30}),
        Made("greedy", {100, 200, 300}),       Made("greedy", {150, 150, 400}, true, true),
        Made("search", {300, 500, 900}),       Made("random", {10, 25, 40}, true),
    };
    std::ostringstream out;
    sim::WriteStudy(out, reports);
    const std::string table = out.str();
    // field, bot, games, p10, median, p90, best top, moves, spread, bonuses, second chance;
    // the percentiles of three games are their ranks 0, 1 and 1.
    EXPECT_EQ(Row(table, "random"),
              (std::vector<std::string>{"Hexagon", "random", "3", "10", "20", "20", "32", "10",
                                        "1.0x", "+5 (+25%)", "-"}))
        << table;
    EXPECT_EQ(Row(table, "greedy"),
              (std::vector<std::string>{"Hexagon", "greedy", "3", "100", "200", "200", "32", "100",
                                        "10.0x", "+0 (+0%)", "-50 (-25%)"}))
        << table;
    EXPECT_EQ(Row(table, "search 300"),
              (std::vector<std::string>{"Hexagon", "search 300", "3", "300", "500", "500", "32",
                                        "283", "25.0x", "-", "-"}))
        << table;
    // The bots in the order first met.
    EXPECT_LT(table.find("| greedy"), table.find("| random"));
}

TEST(SimStudy, ReportsThatCannotStandSideBySideAreRefused) {
    EXPECT_THROW(sim::StudyBots({Made("greedy", {1}, true)}), std::invalid_argument);
    EXPECT_THROW(sim::StudyBots({Made("greedy", {1}), Made("random", {1}, false, false, "Other")}),
                 std::invalid_argument);
}

}  // namespace
