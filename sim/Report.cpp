// Tables are padded by hand; JSON goes through nlohmann-json.
#include "sim/Report.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

namespace sim {
namespace {

// Reduces the raw counts of a run to readable figures, writes them as a table, JSON or CSV, and
// reads the JSON back so that shards of a run can be joined. The three writers get their figures
// from Summarise, field by field, so they agree with each other. ReadJson restores only the raw
// counts, histograms and options, and leaves the derived figures to be worked out again.
// MergeReports then checks that the reports form one complete run before it adds their counts,
// because averages and percentiles of shards could not be combined exactly.
double PerGame(std::int64_t sum, std::int64_t games) {
    // Summarise also divides coins by bonuses here, so a run without bonuses shows 0 coins per
    // bonus and not a division by zero.
    return games == 0 ? 0.0 : static_cast<double>(sum) / static_cast<double>(games);
}

std::string Fixed(double value, int decimals) {
    char text[64];
    // snprintf rounds to the given places and never writes past the buffer: 12.345 with one place
    // gives 12.3.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A cell's label: the power of two it shows.
std::string Label(int value) { return value <= 0 ? "-" : std::to_string(1LL << value); }

}  // namespace

Summary Summarise(const FieldStats& s) {
    Summary out;
    out.shape = s.shape;
    out.name = s.name;
    out.games = s.games;
    out.p10 = s.ScorePercentile(0.1);
    out.median = s.ScorePercentile(0.5);
    out.p90 = s.ScorePercentile(0.9);
    std::int64_t total = 0;
    // The total comes from the histogram. The score is widened before the multiplication, as a
    // high score times many games could overflow an int.
    for (auto [score, count] : s.scores) total += static_cast<std::int64_t>(score) * count;
    out.meanScore = PerGame(total, s.games);
    out.movesPerGame = PerGame(s.moves, s.games);
    // topValues[v] counts the games whose highest cell was v, so the first count above zero from
    // the end is the best. The index is unsigned, hence the test before the decrement: the body
    // sees size - 1 down to 0. With no games bestValue keeps its default.
    for (std::size_t v = s.topValues.size(); v-- > 0;)
        if (s.topValues[v] > 0) {
            out.bestValue = static_cast<int>(v);
            out.bestShare = PerGame(s.topValues[v], s.games);
            break;
        }
    // Adds up games from the lowest value until half of them are covered. For counts {0, 0, 3, 4,
    // 1} and 8 games, value 2 reaches 3, too few, and value 3 reaches 7, so the median is 3. The
    // test for games > 0 stops an empty field from matching at once with 0 >= 0.
    std::int64_t seen = 0;
    for (std::size_t v = 0; v < s.topValues.size(); ++v) {
        seen += s.topValues[v];
        if (seen * 2 >= s.games && s.games > 0) {
            out.medianValue = static_cast<int>(v);
            break;
        }
    }
    out.mergesPerGame = PerGame(s.merges, s.games);
    out.combosPerGame = PerGame(s.combos, s.games);
    out.coinsPerGame = PerGame(s.coinsEarned, s.games);
    const std::int64_t bonuses = s.undos + s.hammers + s.continues;
    out.bonusesPerGame = PerGame(bonuses, s.games);
    out.coinsPerBonus = PerGame(s.coinsSpent, bonuses);
    out.cutShort = s.cutShort;
    return out;
}

void WriteTable(std::ostream& out, const std::vector<FieldStats>& stats, bool bonuses) {
    // Every row is built before anything is written, since a column's width depends on its longest
    // text.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> head = {"field",  "games",  "p10",        "median",
                                     "p90",    "moves",  "median top", "best top",
                                     "best %", "merges", "combos",     "coins"};
    if (bonuses) {
        head.push_back("bonuses");
        head.push_back("coins/bonus");
    }
    rows.push_back(head);
    for (const FieldStats& s : stats) {
        const Summary m = Summarise(s);
        // The cells must follow the order of head. Label turns a stored value into the number on
        // the cell, so 11 prints as 2048, and a value of 0 prints as a dash.
        std::vector<std::string> row = {m.name,
                                        std::to_string(m.games),
                                        std::to_string(m.p10),
                                        std::to_string(m.median),
                                        std::to_string(m.p90),
                                        Fixed(m.movesPerGame, 1),
                                        Label(m.medianValue),
                                        Label(m.bestValue),
                                        Fixed(100.0 * m.bestShare, 2),
                                        Fixed(m.mergesPerGame, 1),
                                        Fixed(m.combosPerGame, 2),
                                        Fixed(m.coinsPerGame, 1)};
        // The same condition as for the head, and it has to stay so: widths has one entry per
        // heading, and a longer row would index past its end.
        if (bonuses) {
            row.push_back(Fixed(m.bonusesPerGame, 2));
            row.push_back(Fixed(m.coinsPerBonus, 0));
        }
        rows.push_back(row);
    }
    std::vector<std::size_t> widths(head.size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    // Markdown-style, so a run pastes straight into the README.
    auto line = [&](const std::vector<std::string>& row) {
        out << '|';
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string pad(widths[c] - row[c].size(), ' ');
            // Names are padded on the right and numbers on the left, so digits line up in the
            // plain text too.
            out << ' ' << (c == 0 ? row[c] + pad : pad + row[c]) << " |";
        }
        out << '\n';
    };
    line(rows[0]);
    out << '|';
    // The colon at the end asks Markdown for right alignment and takes the place of one dash, so a
    // column 6 wide gets five dashes and a colon. No heading is empty, so the width less one
    // cannot wrap below zero.
    for (std::size_t c = 0; c < widths.size(); ++c)
        out << (c == 0 ? ' ' + std::string(widths[c], '-') + " |"
                       : ' ' + std::string(widths[c] - 1, '-') + ": |");
    out << '\n';
    for (std::size_t r = 1; r < rows.size(); ++r) line(rows[r]);
}

void WriteJson(std::ostream& out, const std::vector<FieldStats>& stats, const RunOptions& options) {
    // The ordered type keeps members in the order they are added here; the plain json type would
    // sort them by key.
    nlohmann::ordered_json doc;
    doc["bot"] = options.bot;
    doc["gamesPerField"] = options.games;
    doc["seed"] = options.seed;
    doc["bonuses"] = options.economy.bonuses;
    // This member, the budgets and the shard are written only when they apply. ReadJson therefore
    // treats them as optional and keeps the defaults of RunOptions when they are absent.
    if (options.economy.secondChanceOnly) doc["secondChanceOnly"] = true;
    if (options.bot == "search") {
        doc["budgetNodes"] = options.search.nodes;
        doc["budgetMicros"] = options.search.micros;
    }
    if (options.shards > 1)
        doc["shard"] = std::to_string(options.shard) + "/" + std::to_string(options.shards);
    doc["fields"] = nlohmann::ordered_json::array();
    for (const FieldStats& s : stats) {
        // The figures taken from m are for people and other tools; ReadJson uses none of them
        // except shape, name and games, which are plain copies.
        const Summary m = Summarise(s);
        nlohmann::ordered_json f;
        f["shape"] = m.shape;
        f["name"] = m.name;
        f["games"] = m.games;
        f["scoreP10"] = m.p10;
        f["scoreMedian"] = m.median;
        f["scoreP90"] = m.p90;
        f["scoreMean"] = m.meanScore;
        f["movesPerGame"] = m.movesPerGame;
        f["medianTopValue"] = m.medianValue;
        f["bestTopValue"] = m.bestValue;
        f["bestTopShare"] = m.bestShare;
        f["mergesPerGame"] = m.mergesPerGame;
        f["combosPerGame"] = m.combosPerGame;
        f["coinsPerGame"] = m.coinsPerGame;
        f["bonusesPerGame"] = m.bonusesPerGame;
        f["coinsPerBonus"] = m.coinsPerBonus;
        f["undos"] = s.undos;
        f["hammers"] = s.hammers;
        f["continues"] = s.continues;
        f["cutShort"] = m.cutShort;
        // Pairs in a list, such as [[120, 3], [140, 1]], keep the scores as numbers; as member
        // names they would have to be strings.
        nlohmann::ordered_json histogram = nlohmann::ordered_json::array();
        for (auto [score, count] : s.scores) histogram.push_back({score, count});
        f["scores"] = std::move(histogram);
        f["topValues"] = s.topValues;
        nlohmann::ordered_json lengths = nlohmann::ordered_json::array();
        for (auto [moves, count] : s.lengths) lengths.push_back({moves, count});
        f["lengths"] = std::move(lengths);
        // The sums themselves, so reports of shards add up exactly.
        f["sums"] = {{"moves", s.moves},           {"merges", s.merges},
                     {"combos", s.combos},         {"coinsEarned", s.coinsEarned},
                     {"coinsSpent", s.coinsSpent}, {"undos", s.undos},
                     {"hammers", s.hammers},       {"continues", s.continues},
                     {"cutShort", s.cutShort}};
        doc["fields"].push_back(std::move(f));
    }
    // The whole text is built before the stream sees it, so an exception from dump leaves the
    // output untouched.
    out << doc.dump(2) << '\n';
}

void WriteCsv(std::ostream& out, const std::vector<FieldStats>& stats) {
    // The titles and the values below are matched by position alone, so a new column must go to
    // the same place in both.
    out << "shape,name,games,scoreP10,scoreMedian,scoreP90,scoreMean,movesPerGame,"
           "medianTopValue,bestTopValue,bestTopShare,mergesPerGame,combosPerGame,coinsPerGame,"
           "bonusesPerGame,coinsPerBonus,cutShort\n";
    for (const FieldStats& s : stats) {
        const Summary m = Summarise(s);
        // Shares stay fractions here: a best share of 0.0125 is written as 0.0125, where the table
        // shows 1.25 per cent.
        out << m.shape << ',' << m.name << ',' << m.games << ',' << m.p10 << ',' << m.median << ','
            << m.p90 << ',' << Fixed(m.meanScore, 2) << ',' << Fixed(m.movesPerGame, 2) << ','
            << m.medianValue << ',' << m.bestValue << ',' << Fixed(m.bestShare, 4) << ','
            << Fixed(m.mergesPerGame, 2) << ',' << Fixed(m.combosPerGame, 3) << ','
            << Fixed(m.coinsPerGame, 2) << ',' << Fixed(m.bonusesPerGame, 3) << ','
            << Fixed(m.coinsPerBonus, 1) << ',' << m.cutShort << '\n';
    }
}

}  // namespace sim

namespace sim {

Report ReadJson(std::istream& in, const std::string& name) {
    // Builds the exception and leaves the throwing to the caller. Every error raised through it
    // starts with the report's name, which tells the user which of several reports is at fault.
    auto fail = [&](const std::string& why) { return std::runtime_error(name + ": " + why); };
    nlohmann::json doc;
    try {
        // Malformed text throws here and is reported apart from the later case of valid JSON that
        // lacks the expected members.
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw fail(std::string("not a report: ") + e.what());
    }
    try {
        Report report;
        RunOptions& o = report.options;
        // at() throws when a member is missing and get() when it has the wrong type; both end in
        // the first handler at the bottom of this block.
        o.bot = doc.at("bot").get<std::string>();
        o.games = doc.at("gamesPerField").get<int>();
        o.seed = doc.at("seed").get<std::uint64_t>();
        o.economy.bonuses = doc.at("bonuses").get<bool>();
        if (doc.contains("secondChanceOnly"))
            o.economy.secondChanceOnly = doc["secondChanceOnly"].get<bool>();
        if (doc.contains("budgetNodes")) o.search.nodes = doc["budgetNodes"].get<std::int64_t>();
        if (doc.contains("budgetMicros")) o.search.micros = doc["budgetMicros"].get<std::int64_t>();
        if (doc.contains("shard")) {
            const std::string shard = doc["shard"].get<std::string>();
            const std::size_t slash = shard.find('/');
            // fail makes a std::runtime_error, which neither handler below catches, so this
            // message reaches the caller unchanged.
            if (slash == std::string::npos) throw fail("shard '" + shard + "' is not K/N");
            // std::stoi throws std::invalid_argument for text without a number and
            // std::out_of_range for one too large; both are logic errors, which the last handler
            // turns into a message about the shard.
            o.shard = std::stoi(shard.substr(0, slash));
            o.shards = std::stoi(shard.substr(slash + 1));
            // The same bounds as --shard takes.
            if (o.shards < 1 || o.shards > 1000000 || o.shard < 1 || o.shard > o.shards)
                throw fail("shard '" + shard + "' is not K/N with 1 <= K <= N <= 1000000");
        }
        for (const auto& f : doc.at("fields")) {
            // The two histograms are filled with +=, so a score or length listed twice is added up
            // and not overwritten.
            FieldStats s;
            s.shape = f.at("shape").get<std::string>();
            s.name = f.at("name").get<std::string>();
            s.games = f.at("games").get<std::int64_t>();
            for (const auto& pair : f.at("scores"))
                s.scores[pair.at(0).get<int>()] += pair.at(1).get<std::int64_t>();
            for (const auto& pair : f.at("lengths"))
                s.lengths[pair.at(0).get<int>()] += pair.at(1).get<std::int64_t>();
            s.topValues = f.at("topValues").get<std::vector<std::int64_t>>();
            const auto& sums = f.at("sums");
            s.moves = sums.at("moves").get<std::int64_t>();
            s.merges = sums.at("merges").get<std::int64_t>();
            s.combos = sums.at("combos").get<std::int64_t>();
            s.coinsEarned = sums.at("coinsEarned").get<std::int64_t>();
            s.coinsSpent = sums.at("coinsSpent").get<std::int64_t>();
            s.undos = sums.at("undos").get<std::int64_t>();
            s.hammers = sums.at("hammers").get<std::int64_t>();
            s.continues = sums.at("continues").get<std::int64_t>();
            s.cutShort = sums.at("cutShort").get<std::int64_t>();
            // The order of the fields is kept, as MergeReports pairs the fields of two reports by
            // position.
            report.stats.push_back(std::move(s));
        }
        return report;
    } catch (const nlohmann::json::exception& e) {
        throw fail(std::string("a report member is missing or of the wrong kind: ") + e.what());
    } catch (const std::logic_error& e) {
        throw fail(std::string("a shard that is not K/N: ") + e.what());
    }
}

// Accepts the shards in any order, but each from 1 to N exactly once. Whatever does not fit throws
// std::invalid_argument, and since the work is done on a copy, the caller's reports stay as they
// were.
Report MergeReports(const std::vector<Report>& shards) {
    if (shards.empty()) throw std::invalid_argument("--merge needs at least one report");
    Report merged = shards.front();
    // A reference into the result, not a copy, so merged.options must not change until the last
    // use of first.
    const RunOptions& first = merged.options;
    // Must come before the vector is made, because a negative count would turn into a huge size in
    // the cast.
    if (first.shards < 1) throw std::invalid_argument("report 1 has no shard count");
    std::vector<bool> seen(static_cast<std::size_t>(first.shards), false);
    for (std::size_t k = 0; k < shards.size(); ++k) {
        const Report& r = shards[k];
        const RunOptions& o = r.options;
        // Every option that shapes the result has to agree; only the shard number may differ.
        // Checking the shard count here also means that o.shards is the size of seen from now on.
        if (o.bot != first.bot || o.games != first.games || o.seed != first.seed ||
            o.economy.bonuses != first.economy.bonuses ||
            o.economy.secondChanceOnly != first.economy.secondChanceOnly || o.shards != first.shards ||
            o.search.nodes != first.search.nodes || o.search.micros != first.search.micros)
            throw std::invalid_argument("report " + std::to_string(k + 1) +
                                        " comes from another run (bot, games, seed, bonuses, "
                                        "budget or shard count differ)");
        // Keeps the index shard - 1 inside seen, for reports that were not read by ReadJson.
        if (o.shard < 1 || o.shard > o.shards)
            throw std::invalid_argument("report " + std::to_string(k + 1) + " is shard " +
                                        std::to_string(o.shard) + " of " +
                                        std::to_string(o.shards));
        // A shard given twice would count its games twice and shift every figure without any other
        // sign.
        if (seen[static_cast<std::size_t>(o.shard - 1)])
            throw std::invalid_argument("shard " + std::to_string(o.shard) + "/" +
                                        std::to_string(o.shards) + " is given twice");
        seen[static_cast<std::size_t>(o.shard - 1)] = true;
        // Equal lengths make the indexing of both lists by f below valid.
        if (r.stats.size() != merged.stats.size())
            throw std::invalid_argument("report " + std::to_string(k + 1) + " has other fields");
        // The first report is already in merged as the starting copy; it goes through the checks
        // above but must not be added again.
        if (k == 0) continue;
        for (std::size_t f = 0; f < r.stats.size(); ++f) {
            // Merge only adds numbers to the field at the same position, so the shapes are
            // compared first.
            if (r.stats[f].shape != merged.stats[f].shape)
                throw std::invalid_argument("report " + std::to_string(k + 1) +
                                            " has other fields");
            merged.stats[f].Merge(r.stats[f]);
        }
    }
    // Names the first gap: with shards 1, 2 and 4 of 4 given, the message says that 3/4 is
    // missing.
    for (std::size_t k = 0; k < seen.size(); ++k)
        if (!seen[k])
            throw std::invalid_argument("shard " + std::to_string(k + 1) + "/" +
                                        std::to_string(first.shards) + " is missing");
    // The result now stands for a whole run, so WriteJson writes no shard member for it. This
    // comes last because first refers to these same options.
    merged.options.shard = 1;
    merged.options.shards = 1;
    return merged;
}

}  // namespace sim
