// Runs split over machines: shards play their share of the games with the seeds the whole run
// gives them, and their JSON reports add up to the report of the one run, or are refused when
// they cannot.
#include "sim/Report.h"
#include "sim/SimField.h"
#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The whole run and its shards must use the same fields in the same order, or their figures could
// not be compared.
std::vector<sim::SimField> Fields() {
    const std::vector<sim::SimField> all = sim::ShippedFields({});
    return {sim::SelectFields(all, "Flower").front(), sim::SelectFields(all, "Spiral").front()};
}

// Shards are numbered from 1, so shard 1 of 1 is the whole run. Eleven games over four shards
// leave a remainder of three, which tests the uneven split.
sim::RunOptions Options(int shard, int shards) {
    sim::RunOptions options;
    options.games = 11;  // not a multiple of the shard count: the last shards play fewer
    options.seed = 9;
    options.threads = 2;
    options.economy.bonuses = true;
    options.shard = shard;
    options.shards = shards;
    return options;
}

std::string Json(const std::vector<sim::FieldStats>& stats, const sim::RunOptions& options) {
    std::ostringstream out;
    sim::WriteJson(out, stats, options);
    return out.str();
}

// Plays one shard and passes its report through JSON text and back, as when shards come from other
// machines. What the text loses or rounds is then missing from the merged report too.
sim::Report Shard(int shard, int shards) {
    const sim::RunOptions options = Options(shard, shards);
    std::istringstream in(Json(sim::Run(Fields(), options, nullptr), options));
    return sim::ReadJson(in, "shard " + std::to_string(shard));
}

TEST(SimShards, FourShardsMergedAreTheReportOfOneRun) {
    const sim::RunOptions whole = Options(1, 1);
    const std::vector<sim::FieldStats> one = sim::Run(Fields(), whole, nullptr);
    // Given out of order, as a job array's files may come back.
    const std::vector<sim::Report> shards = {Shard(3, 4), Shard(1, 4), Shard(4, 4), Shard(2, 4)};
    // Adds up the games of the first field only, because the number of games is set per field: the
    // four shards together must have played 11 of them.
    std::int64_t played = 0;
    for (const sim::Report& r : shards) played += r.stats.front().games;
    EXPECT_EQ(played, whole.games);
    const sim::Report merged = sim::MergeReports(shards);
    EXPECT_EQ(merged.stats, one);
    // Equal text also needs equal options in the header, so the merged report has to present
    // itself as the whole run and not as one of its shards.
    EXPECT_EQ(Json(merged.stats, merged.options), Json(one, whole));
}

TEST(SimShards, ReportsThatAreNotOneRunsShardsAreRefused) {
    const sim::Report a = Shard(1, 2), b = Shard(2, 2);
    // The unchanged pair is accepted first, so the refusals below come from what is altered in
    // each.
    EXPECT_NO_THROW(sim::MergeReports({a, b}));
    EXPECT_THROW(sim::MergeReports({a}), std::invalid_argument);     // one missing
    EXPECT_THROW(sim::MergeReports({a, a}), std::invalid_argument);  // one twice
    sim::Report other = b;
    other.options.seed = 10;
    EXPECT_THROW(sim::MergeReports({a, other}), std::invalid_argument);
    // Starts again from the good report, so that the missing field is the only difference and the
    // changed seed is gone.
    other = b;
    other.stats.pop_back();
    EXPECT_THROW(sim::MergeReports({a, other}), std::invalid_argument);
    EXPECT_THROW(sim::MergeReports({}), std::invalid_argument);
}

TEST(SimShards, ABrokenReportIsRefusedWithItsName) {
    // The texts go from no JSON at all, through missing members and a wrong type, to shard numbers
    // that are unreadable, below 1 or above their count.
    for (const char* text : {"", "{", "[]", R"({"bot": "greedy"})",
                             R"({"bot": "greedy", "gamesPerField": "many", "seed": 1,
                                 "bonuses": false, "fields": []})",
                             R"({"bot": "greedy", "gamesPerField": 1, "seed": 1,
                                 "bonuses": false, "shard": "x/y", "fields": []})",
                             R"({"bot": "greedy", "gamesPerField": 1, "seed": 1,
                                 "bonuses": false, "shard": "0/4", "fields": []})",
                             R"({"bot": "greedy", "gamesPerField": 1, "seed": 1,
                                 "bonuses": false, "shard": "5/4", "fields": []})"}) {
        std::istringstream in(text);
        // Caught by hand because the message matters as well as the type: someone merging many
        // files needs to know which one is bad. An exception of another type escapes and fails the
        // test.
        try {
            sim::ReadJson(in, "run-7.json");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("run-7.json"), std::string::npos) << e.what();
        }
    }
}

TEST(SimShards, AShardOutsideItsCountIsRefused) {
    // Shard 0 lies below the first, 5 above the last of 4, and a count of 0 leaves no valid shard.
    for (auto [shard, shards] : {std::pair{0, 4}, {5, 4}, {1, 0}})
        EXPECT_THROW(sim::Run(Fields(), Options(shard, shards), nullptr), std::invalid_argument)
            << shard << "/" << shards;
}

}  // namespace
