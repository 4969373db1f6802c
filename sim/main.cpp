// vexalon-sim: plays many games on the rules core alone and prints what a designer needs to
// judge the fields and prices. Picks the headless back-end only for the charts' text and files.
#include "engine/sdl/SdlRenderBackend.h"
#include "sim/Bot.h"
#include "sim/Chart.h"
#include "sim/Report.h"
#include "sim/SimField.h"
#include "sim/Simulator.h"
#include "sim/Study.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Turns the command line into run settings, obtains results and prints them. Main reads the
// options from left to right into one set of run options and one of field overrides, with Number,
// Split, Weights and Price checking the text. It then takes one of three paths: compare reports
// for a study, add up the reports of a run's shards, or play the selected fields. The last two
// meet in the same output code, which writes the report before the charts. Errors travel as
// exceptions to main, which turns them into messages and exit codes.
constexpr const char* kUsage =
    R"(usage: vexalon-sim [options]
  --field NAME|all       the field to play (a shape or button name), or all (default)
  --games N              games per field (default 1000)
  --bot NAME             first, random, greedy (default), lookahead, lookahead2, search
  --budget N[us]         search: moves tried on copies per move (default 3000), or with us
                         microseconds per move (not repeatable)
  --depth D              search: deepest iteration in moves (default 12; 1 = greedy's choice)
  --width R[,W]          search: moves tried at the root (8) and below it (3)
  --samples S            search: spawns drawn for a move that merges nothing (default 3)
  --eval K=W,...         search: weights of free, near, pairs, ladder, pockets, loss
  --seed S               seed of the run (default 1); game k of a field always plays the same
  --threads T            threads (default: one per core)
  --bonuses              the bot buys undo, hammer and second chance with the coins it earns
  --second-chance-only   with bonuses, the bot buys only the second chance
  --start-coins N        coins a game starts with when buying bonuses (default 0)
  --weights W,W,...      spawn weights of the ladder positions
  --identic N            smallest group that merges (default 4)
  --top N                length of the value ladder; its top explodes (default 12)
  --spawn N              cells a turn brings, on every field (default: the field's own)
  --undo-price A[,D]     the undo's first price and its rise per use
  --hammer-price A[,D]   the hammer's first price and its rise per use
  --continue-price P     the second chance's price
  --shard K/N            play only games K-1, K-1+N, ... of each field (same seeds as one run)
  --merge FILE...        add up the --json reports of a run's shards (the arguments after it up
                         to the next option)
                         and print what the one run would have
  --study FILE...        the --json reports of several bots (with and without bonuses) side by
                         side; with --charts, also survival-<field>.png
  --json | --csv         machine-readable output instead of the table
  --charts DIR           also write score histograms and the fields chart as PNG into DIR
  --quiet                no progress on standard error
)";

// A command line that cannot be understood. It derives from std::invalid_argument, so main has to
// catch it before that type, or the usage text would not be printed with the message.
struct Usage : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Parses the whole text as a decimal integer and accepts it only within min and max, both
// included. Callers cast the result to narrower types, so their bounds must fit those types.
long long Number(std::string_view option, std::string_view text, long long min, long long max) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: for "12x" the parse gives 12 but stops at the x. Empty
    // text and numbers too large for long long come back as an error code.
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max)
        throw Usage(std::string(option) + " takes a whole number from " + std::to_string(min) +
                    " to " + std::to_string(max) + ", not '" + std::string(text) + "'");
    return value;
}

// Cuts at each comma and keeps empty parts: "8,3" gives "8" and "3", "8," gives "8" and "". The
// result has at least one part even for empty text, so callers may read parts[0] unchecked. The
// parts are views and must not outlive the text.
std::vector<std::string_view> Split(std::string_view text) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return parts;
        text.remove_prefix(comma + 1);
    }
}

// Reads one float per comma-separated part. A single bad part rejects the whole list.
std::vector<float> Weights(std::string_view text) {
    std::vector<float> weights;
    for (std::string_view part : Split(text)) {
        try {
            std::size_t used = 0;
            const std::string piece(part);
            weights.push_back(std::stof(piece, &used));
            // std::stof stops at the first character it cannot use, so "1x" would pass as 1
            // without this check. The throw lands in the handler below, as do stof's own errors
            // for text without a number or out of range.
            if (used != piece.size()) throw std::invalid_argument(piece);
        } catch (const std::exception&) {
            throw Usage("--weights takes numbers separated by commas, not '" + std::string(text) +
                        "'");
        }
    }
    return weights;
}

// Reads "START" or "START,DELTA". With "100,20" start becomes 100 and delta 20; with "100" alone
// delta keeps the value the caller had in it.
void Price(std::string_view option, std::string_view text, int& start, int& delta) {
    const std::vector<std::string_view> parts = Split(text);
    if (parts.size() > 2) throw Usage(std::string(option) + " takes START or START,DELTA");
    start = static_cast<int>(Number(option, parts[0], 0, 1000000));
    if (parts.size() == 2) delta = static_cast<int>(Number(option, parts[1], 0, 1000000));
}

// Reports through static state that lasts between calls. The initial -10 lets the first call
// through even at 0 seconds.
void ShowProgress(const sim::Progress& p) {
    // A terminal gets one line kept up to date; a log gets a line every ten seconds.
    static double lastLine = -10;
    const bool terminal = isatty(STDERR_FILENO) != 0;
    // The last test lets the final count through however recent the previous line was, so a log
    // ends with the complete total.
    if (!terminal && p.seconds - lastLine < 10 && p.done < p.total) return;
    lastLine = p.seconds;
    // The average since the start gives the time left: 250 of 1000 games after 5 s is 50 games/s,
    // so 750 / 50 = 15 s. Both divisions are guarded, as the first call may come before any time
    // has passed or any game is done.
    const double rate = p.seconds > 0 ? static_cast<double>(p.done) / p.seconds : 0;
    const double left = rate > 0 ? static_cast<double>(p.total - p.done) / rate : 0;
    // On a terminal the carriage return overwrites the previous text, and the three trailing
    // blanks cover what a slightly longer one left behind.
    std::fprintf(stderr, "%svexalon-sim: %lld/%lld games, %.0f games/s, %.0f s left%s",
                 terminal ? "\r" : "", static_cast<long long>(p.done),
                 static_cast<long long>(p.total), rate, left, terminal ? "   " : "\n");
    if (terminal && p.done == p.total) std::fputc('\n', stderr);
}

int Main(int argc, char** argv) {
    sim::RunOptions run;
    // hardware_concurrency may return 0 when the number of cores is unknown; at least one thread
    // is needed.
    run.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    sim::Overrides overrides;
    std::string field = "all";
    std::string charts;
    bool json = false, csv = false, quiet = false;
    std::vector<std::string> merge;
    std::vector<std::string> study;

    // Later options overwrite earlier ones, except that file lists grow. The index k is also
    // advanced inside the loop by options that take values.
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        // Consumes the next argument, whatever it looks like: "--seed -1" hands "-1" to Number,
        // which refuses it by range. Call it once per value, since each call moves k; arg still
        // names the option afterwards.
        auto value = [&]() -> std::string_view {
            if (k + 1 >= argc) throw Usage(std::string(arg) + " needs a value");
            return argv[++k];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--field") {
            field = value();
        } else if (arg == "--games") {
            run.games = static_cast<int>(Number(arg, value(), 1, 100000000));
        } else if (arg == "--bot") {
            run.bot = value();
        } else if (arg == "--budget") {
            std::string_view text = value();
            // "500us" is a time of 500, "500" a count of moves. A bare "us" is too short to lose
            // its suffix and is refused by Number.
            const bool micros = text.size() > 2 && text.substr(text.size() - 2) == "us";
            if (micros) text.remove_suffix(2);
            const long long budget = Number(arg, text, 1, 1000000000000LL);
            // One limit is set and the other zeroed, so a second --budget of the other kind
            // replaces the first instead of adding to it.
            run.search.nodes = micros ? 0 : budget;
            run.search.micros = micros ? budget : 0;
        } else if (arg == "--depth") {
            run.search.depth = static_cast<int>(Number(arg, value(), 1, 64));
        } else if (arg == "--width") {
            const std::vector<std::string_view> parts = Split(value());
            if (parts.size() > 2) throw Usage("--width takes ROOT or ROOT,BELOW");
            run.search.rootWidth = static_cast<int>(Number(arg, parts[0], 1, 1000));
            if (parts.size() == 2)
                run.search.width = static_cast<int>(Number(arg, parts[1], 1, 1000));
        } else if (arg == "--samples") {
            run.search.samples = static_cast<int>(Number(arg, value(), 1, 1000));
        } else if (arg == "--eval") {
            try {
                run.search.weights = sim::ParseWeights(value());
            } catch (const std::invalid_argument& e) {
                // Rethrown as Usage so that a bad weight list also prints the usage text. A
                // missing value, already a Usage, passes through here with its message unchanged.
                throw Usage(e.what());
            }
        } else if (arg == "--seed") {
            // Number works in signed 64 bits, so seeds stop at INT64_MAX although the field is
            // unsigned.
            run.seed = static_cast<std::uint64_t>(Number(arg, value(), 0, INT64_MAX));
        } else if (arg == "--threads") {
            run.threads = static_cast<int>(Number(arg, value(), 1, 256));
        } else if (arg == "--bonuses") {
            run.economy.bonuses = true;
        } else if (arg == "--second-chance-only") {
            // Implies --bonuses, so the option works on its own.
            run.economy.bonuses = true;
            run.economy.secondChanceOnly = true;
        } else if (arg == "--start-coins") {
            run.economy.startCoins = static_cast<int>(Number(arg, value(), 0, 1000000000));
        } else if (arg == "--weights") {
            overrides.weights = Weights(value());
        } else if (arg == "--identic") {
            overrides.identicCells = static_cast<int>(Number(arg, value(), 2, 100));
        } else if (arg == "--top") {
            overrides.topValue = static_cast<int>(Number(arg, value(), 2, 30));
        } else if (arg == "--spawn") {
            overrides.cellsToSpawn = static_cast<int>(Number(arg, value(), 1, 50));
        } else if (arg == "--undo-price") {
            Price(arg, value(), run.economy.undoStartPrice, run.economy.undoDeltaPrice);
        } else if (arg == "--hammer-price") {
            Price(arg, value(), run.economy.hammerStartPrice, run.economy.hammerDeltaPrice);
        } else if (arg == "--continue-price") {
            run.economy.continuePrice = static_cast<int>(Number(arg, value(), 0, 1000000));
        } else if (arg == "--shard") {
            const std::string_view text = value();
            const std::size_t slash = text.find('/');
            if (slash == std::string_view::npos)
                throw Usage("--shard takes K/N, not '" + std::string(text) + "'");
            // N is read first because it is the upper bound for K: "3/8" is accepted, "9/8"
            // refused.
            run.shards = static_cast<int>(Number(arg, text.substr(slash + 1), 1, 1000000));
            run.shard = static_cast<int>(Number(arg, text.substr(0, slash), 1, run.shards));
        } else if (arg == "--merge") {
            if (k + 1 >= argc) throw Usage("--merge needs the reports to add");
            // Takes file names up to the next argument starting with "--", and leaves that one for
            // the main loop.
            while (k + 1 < argc && std::string_view(argv[k + 1]).substr(0, 2) != "--")
                merge.emplace_back(argv[++k]);
            if (merge.empty()) throw Usage("--merge needs the reports to add");
        } else if (arg == "--study") {
            while (k + 1 < argc && std::string_view(argv[k + 1]).substr(0, 2) != "--")
                study.emplace_back(argv[++k]);
            if (study.empty()) throw Usage("--study needs the reports to compare");
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--csv") {
            csv = true;
        } else if (arg == "--charts") {
            charts = value();
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            throw Usage("unknown option '" + std::string(arg) + "'");
        }
    }
    // Checked after the loop, so the order of the two options does not matter.
    if (json && csv) throw Usage("--json and --csv exclude each other");
    // The bot is dropped at once. An exception for this name or these search settings thus
    // surfaces before any report is read or game played.
    sim::MakeBot(run.bot, run.search);

    // Reads the reports in the order given; the first file that cannot be opened ends the program
    // with exit code 1.
    auto read = [](const std::vector<std::string>& files) {
        std::vector<sim::Report> reports;
        for (const std::string& file : files) {
            std::ifstream in(file);
            if (!in) throw std::runtime_error("cannot read " + file);
            reports.push_back(sim::ReadJson(in, file));
        }
        return reports;
    };
    // A study takes precedence: it returns from this block, so --merge, --json and --csv have no
    // effect beside it.
    if (!study.empty()) {
        const std::vector<sim::Report> reports = read(study);
        sim::WriteStudy(std::cout, reports);
        if (charts.empty()) return 0;
        std::filesystem::create_directories(charts);
        auto backend = engine::sdl::SdlRenderBackend::CreateHeadless(16, 16);
        return sim::WriteSurvivalCharts(*backend, sim::StudyBots(reports), charts) ? 0 : 1;
    }
    std::vector<sim::FieldStats> stats;
    if (!merge.empty()) {
        sim::Report merged = sim::MergeReports(read(merge));
        stats = std::move(merged.stats);
        // The merged run's options replace those from the command line, so the output and the
        // chart caption below describe the run that was played.
        run = merged.options;
    } else {
        // The overrides are applied only here; with --merge or --study they change nothing.
        const std::vector<sim::SimField> fields =
            sim::SelectFields(sim::ShippedFields(overrides), field);
        // With --quiet an empty function is passed in place of the progress callback.
        stats = sim::Run(fields, run,
                         quiet ? nullptr : std::function<void(const sim::Progress&)>(ShowProgress));
    }

    if (json)
        sim::WriteJson(std::cout, stats, run);
    else if (csv)
        sim::WriteCsv(std::cout, stats);
    else
        sim::WriteTable(std::cout, stats, run.economy.bonuses);

    // The report is already on standard output by now; charts that fail change only the exit code,
    // to 1.
    if (!charts.empty()) {
        std::filesystem::create_directories(charts);
        auto backend = engine::sdl::SdlRenderBackend::CreateHeadless(16, 16);
        const std::string caption = "bot " + run.bot +
                                    (run.economy.bonuses ? " with bonuses" : "") + ", seed " +
                                    std::to_string(run.seed);
        if (!sim::WriteCharts(*backend, stats, caption, charts)) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Handlers go from the most derived type to the base, as the first match wins. Exit code 2
    // means invalid arguments, with the usage text only for Usage; 1 means another failure, such
    // as an unreadable report.
    try {
        return Main(argc, argv);
    } catch (const Usage& e) {
        std::cerr << "vexalon-sim: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const std::invalid_argument& e) {
        std::cerr << "vexalon-sim: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "vexalon-sim: " << e.what() << '\n';
        return 1;
    }
}
