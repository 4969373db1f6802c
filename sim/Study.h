// The balance study: several runs' reports side by side (random, greedy, the search at a few
// budgets, each with and without bonuses), per field: the score spread and highest value by
// bot, the skill spread (a bot's median over random play's), and what the bonuses and the
// second chance alone add to each bot's median.
#pragma once

#include "sim/Report.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace sim {

// "greedy", or "search 300" / "search 500us" with its budget.
std::string BotLabel(const RunOptions& options);

// The bots in the order first met, each with its runs without bonuses, with all of them and
// with the second chance alone (any may be missing).
struct StudyBot {
    std::string label;
    const Report* plain = nullptr;
    const Report* bonuses = nullptr;
    const Report* secondChance = nullptr;
};
std::vector<StudyBot> StudyBots(const std::vector<Report>& reports);

// Markdown tables. Throws std::invalid_argument when no report is without bonuses or the
// reports play other fields.
void WriteStudy(std::ostream& out, const std::vector<Report>& reports);

}  // namespace sim
