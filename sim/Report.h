// A run's figures per field: as a table for people, as JSON or CSV for tools.
#pragma once

#include "sim/Simulator.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace sim {

// The figures of one field, derived from its sums.
struct Summary {
    std::string shape;
    std::string name;
    std::int64_t games = 0;
    int p10 = 0, median = 0, p90 = 0;
    double meanScore = 0;
    double movesPerGame = 0;
    // The highest value any game reached, and the share of games that reached it.
    int bestValue = 0;
    double bestShare = 0;
    // The value the middle game reached.
    int medianValue = 0;
    double mergesPerGame = 0, combosPerGame = 0, coinsPerGame = 0;
    double bonusesPerGame = 0;
    // Coins spent per bonus bought; 0 when none was bought.
    double coinsPerBonus = 0;
    std::int64_t cutShort = 0;
};
Summary Summarise(const FieldStats& stats);

void WriteTable(std::ostream& out, const std::vector<FieldStats>& stats, bool bonuses);
void WriteJson(std::ostream& out, const std::vector<FieldStats>& stats, const RunOptions& options);
void WriteCsv(std::ostream& out, const std::vector<FieldStats>& stats);

// A JSON report read back: what the run was and its sums.
struct Report {
    RunOptions options;
    std::vector<FieldStats> stats;
};
// Throws std::runtime_error naming `name` for anything but a report WriteJson wrote.
Report ReadJson(std::istream& in, const std::string& name);
// The shards of one run added into the report the run would have made on one machine. Throws
// std::invalid_argument for reports of different runs, a shard given twice or one missing.
Report MergeReports(const std::vector<Report>& shards);

}  // namespace sim
