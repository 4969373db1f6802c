// The reliability bench, run by a maintainer (not in CI): the real game, headless, killed with
// SIGKILL while it saves in a loop, and autoplayed to the end on every field with the board's
// invariants checked after each move; then interruption storms over every screen (the runner's
// `storm`), and two copies on one data folder at once. Prints its figures as two tables: the
// kills and games, the storms and copies (each only when it ran).
//
//   vexalon-reliability --game build/default/app/vexalon [--kills N] [--games M] [--storms S]
//                       [--storm-steps T] [--copies C] [--jobs J]
//                       [--label NAME] [--top-value V] [--no-header]
//
// A kill run plays one move, prints the state, saves (the app's pause) and prints the state
// again, over and over; it is killed at a random moment. The line after a pause is what that
// save holds: the pause plays out what still runs (a score still counting up) before it
// captures the board. The saved-game file must then be exactly the save of the last pause
// that returned, or, when the kill came during a pause, the save of that pause (no file only
// before the first pause returned), and the preference file and the backups beside the files,
// where there are any, must still read as JSON objects. A game run autoplays one move at a time
// with a state line after each, until the game-over screen. A storm run must report nothing; in
// a two-copy run the second copy must start while the first holds the folder, and the file must
// end with the first copy's last save. A kill in play must restart on the board of the last
// finished action or the one before it.
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::vector<std::string> kFields = {"Hexagon",       "Rectangle",     "Square",
                                          "Triangle",      "Cross",         "CustomField_1",
                                          "CustomField_2", "CustomField_3", "CustomField_4",
                                          "CustomField_5", "CustomField_6"};

struct Options {
    std::string game;
    int kills = 1000;
    int games = 1000;
    int storms = 200;
    int stormSteps = 60;
    int copies = 20;
    int playKills = 0;
    int jobs = 4;
    std::string label = "release";
    bool header = true;
    // The ladder's top value: the scene's ladder is 1..12.
    int topValue = 12;
};

// --- The game as a child process ---

class Child {
public:
    // Starts the game headless on `dataDir` with the script on its standard input (written to
    // a file first) and its standard output on a pipe; standard error is dropped.
    // `prefs`: more preferences ("key=value") after the tutorial's; `scriptPath`: where the
    // script goes (beside the folder, by its name, unless given); `extra`: more options.
    Child(const Options& o, const fs::path& dataDir, const std::string& script, int seed,
          const std::vector<std::string>& prefs = {}, const std::string& scriptPath = {},
          const std::vector<std::string>& extra = {}) {
        fs::create_directories(dataDir);
        const fs::path scriptFile =
            scriptPath.empty() ? dataDir.parent_path() / (dataDir.filename().string() + ".vxs")
                               : fs::path(scriptPath);
        std::ofstream(scriptFile) << script;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        std::vector<std::string> args = {
            o.game,       "--headless",       "--seed", std::to_string(seed),
            "--data-dir", dataDir.string(),   "--pref", "tutorialProgress=1",
            "--script",   scriptFile.string()};
        for (const std::string& p : prefs) args.insert(args.end() - 2, {"--pref", p});
        args.insert(args.end(), extra.begin(), extra.end());
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&files, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int failed = posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        ::close(fds[1]);
        out_ = fds[0];
        if (failed != 0) {
            ::close(out_);
            throw std::runtime_error("cannot start " + o.game);
        }
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ >= 0) ::close(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The next whole line of its output; nothing at the end (a cut last line is dropped).
    std::optional<std::string> ReadLine() {
        while (true) {
            std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            char chunk[65536];
            ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // True when it was still running.
    bool Kill() {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            pid_ = -1;
            return false;
        }
        ::kill(pid_, SIGKILL);
        Wait();
        return true;
    }
    // The wait status once it has ended.
    int Wait() {
        if (pid_ > 0) {
            while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = 0;
    std::string buffer_;
};

// --- Kills while saving ---

// A save as the saved-game file holds it, made from a state line.
json RecordOf(const json& state) {
    json cells = json::array();
    for (const json& c : state.at("cells"))
        cells.push_back({{"i", c[0]}, {"j", c[1]}, {"v", c[2]}});
    return {{"score", state.at("score")},
            {"topScore", state.at("topScore")},
            {"undo", state.at("prefs").at("undoBonusLevel")},
            {"hummer", state.at("prefs").at("hummerBonusLevel")},
            {"cells", cells},
            {"next", state.at("next")}};
}

// True when `saved` is `before` with the score and best score counted on to where a pause
// finishes them: everything else equal, neither lower.
bool SettledFrom(const json& saved, const json& before) {
    if (!saved.is_object()) return false;
    for (const char* key : {"undo", "hummer", "cells", "next"})
        if (!saved.contains(key) || saved.at(key) != before.at(key)) return false;
    for (const char* key : {"score", "topScore"})
        if (!saved.contains(key) || !saved.at(key).is_number_integer() ||
            saved.at(key).get<long long>() < before.at(key).get<long long>())
            return false;
    return true;
}

std::optional<json> ReadJson(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    json parsed = json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded()) return json();  // present but not JSON
    return parsed;
}

struct KillResult {
    bool killed = false;  // false: the run ended before the kill came
    bool torn = false;
    bool strayTemporary = false;
    int saves = 0;
    std::string why;
};

std::string KillScript(const std::string& field) {
    std::string s = "wait 0.5\nchoose " + field + "\nwait 1\n";
    for (int k = 0; k < 3000; ++k)
        s += "autoplay 1\nframes 1\nstate\napp pause\nstate\napp resume\n";
    return s;
}

// The lines a run prints up to `count` of them, the run ended there.
std::vector<json> LinesOf(const Options& o, const fs::path& data, const std::string& script,
                          int seed, std::size_t count) {
    std::vector<json> lines;
    Child child(o, data, script, seed);
    while (lines.size() < count) {
        auto line = child.ReadLine();
        if (!line) break;
        json state = json::parse(*line, nullptr, false);
        if (state.is_object()) lines.push_back(std::move(state));
    }
    return lines;
}

KillResult OneKill(const Options& o, const fs::path& root, int k, std::mt19937& random) {
    const std::string& field = kFields[static_cast<std::size_t>(k) % kFields.size()];
    const fs::path data = root / ("kill-" + std::to_string(k));
    KillResult result;
    std::vector<json> states;
    {
        Child child(o, data, KillScript(field), k + 1);
        // The kill comes at a random moment of the saving loop: timed from the first state
        // line, so a slow start-up (the sanitizer build) does not take the kills.
        std::uniform_int_distribution<int> delayMs(0, 1250);
        std::thread killer;
        while (auto line = child.ReadLine()) {
            json state = json::parse(*line, nullptr, false);
            if (!state.is_object()) continue;
            states.push_back(std::move(state));
            if (!killer.joinable()) {
                const auto killAt =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs(random));
                killer = std::thread([&, killAt] {
                    std::this_thread::sleep_until(killAt);
                    result.killed = child.Kill();
                });
            }
        }
        if (killer.joinable()) killer.join();
    }
    // The lines come in pairs: before a pause (even), after it returned (odd).
    result.saves = static_cast<int>(states.size() / 2);
    const bool inPause = states.size() % 2 == 1;
    std::optional<json> file = ReadJson(data / "jsonData.txt");
    if (!file) {
        // Only a kill before the first pause returned leaves no file.
        if (states.size() >= 2) result.torn = true, result.why = "the saved-game file is gone";
    } else if (!file->is_object()) {
        result.torn = true, result.why = "the saved-game file is not a JSON object";
    } else {
        const json* record = file->contains(field) ? &file->at(field) : nullptr;
        bool matches = false;
        if (states.size() >= 2) {
            const std::size_t lastAfter = states.size() - (inPause ? 2 : 1);
            matches = record && *record == RecordOf(states[lastAfter]);
        }
        // Killed during a pause: its save may be on disk already. It holds the board of the
        // line before it with the score counted to its end, which no line shows.
        if (!matches && inPause && record) matches = SettledFrom(*record, RecordOf(states.back()));
        // Killed in the first pause: the file holds the new game's board, written once its
        // spawn ended, before the first move. The same seed spawns the same board.
        if (!matches && record && states.size() < 2) {
            const fs::path again = root / ("replay-" + std::to_string(k));
            const std::vector<json> start =
                LinesOf(o, again, "wait 0.5\nchoose " + field + "\nwait 1\nstate\n", k + 1, 1);
            std::error_code ignored;
            fs::remove_all(again, ignored);
            fs::remove(root / ("replay-" + std::to_string(k) + ".vxs"), ignored);
            matches = !start.empty() && *record == RecordOf(start[0]);
        }
        // A move finishes on its own too and is written then: killed after that, the file
        // holds what the next pause would have saved. The same seed plays the same moves.
        if (!matches && record && states.size() >= 2) {
            const std::size_t nextAfter = states.size() + (inPause ? 2 : 1);
            const fs::path again = root / ("replay-" + std::to_string(k));
            const std::vector<json> replay =
                LinesOf(o, again, KillScript(field), k + 1, nextAfter + 1);
            std::error_code ignored;
            fs::remove_all(again, ignored);
            fs::remove(root / ("replay-" + std::to_string(k) + ".vxs"), ignored);
            matches = replay.size() == nextAfter + 1 && *record == RecordOf(replay[nextAfter]);
        }
        if (!matches) {
            result.torn = true;
            result.why = std::string("the saved-game file is not the save of the last pause ") +
                         (inPause ? "nor of the one cut short" : "that returned") + " (" +
                         std::to_string(result.saves) + " saves)";
        }
    }
    if (std::optional<json> prefs = ReadJson(data / "prefs.json"); prefs && !prefs->is_object()) {
        result.torn = true;
        result.why += (result.why.empty() ? "" : "; ") + std::string("prefs.json is torn");
    }
    // A backup beside a file (where the game keeps one) is a save too: it must read whole.
    for (const char* backup : {"jsonData.txt.bak", "prefs.json.bak"})
        if (std::optional<json> copy = ReadJson(data / backup); copy && !copy->is_object()) {
            result.torn = true;
            result.why += (result.why.empty() ? "" : "; ") + std::string(backup) + " is torn";
        }
    // The temporary file of a write the kill cut short; harmless, but counted.
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            result.strayTemporary = true;
    if (result.torn) {
        // Kept for a look; the others are removed.
        std::error_code ignored;
        const fs::path kept = root.parent_path() / ("torn-" + std::to_string(k));
        fs::copy(data, kept, fs::copy_options::recursive, ignored);
        // With the state lines the run printed, one a line, to find the one the file holds.
        std::ofstream lines(kept / "states.jsonl");
        for (const json& s : states) lines << s.dump() << '\n';
    }
    std::error_code ignored;
    fs::remove_all(data, ignored);
    fs::remove(root / ("kill-" + std::to_string(k) + ".vxs"), ignored);
    return result;
}

// --- Kills at any moment of play ---

struct PlayKillResult {
    bool killed = false;  // false: the run ended, or printed nothing, before the kill came
    int actions = 0;      // finished moves printed before the kill
    // What the restart showed: the board of the move after the last line printed (it had
    // finished, its line not yet printed), of the last line, of the line before it, or none.
    enum class Shown { NextMove, LastLine, LineBefore, Other } shown = Shown::Other;
    bool torn = false;
    bool strayTemporary = false;
    std::string why;
};

// A move at a time, each printed once it has ended and its score has counted up; no pause.
std::string PlayScript(const std::string& field) {
    std::string s = "wait 0.5\nchoose " + field + "\nwait 1\nstate\n";
    for (int k = 0; k < 3000; ++k) s += "autoplay 1\nsettle\nwait 0.25\nstate\n";
    return s;
}

// What a player sees of a game: the board, the queue, the score and the field's best.
json Shown(const json& state) {
    json cells = state.at("cells");
    std::sort(cells.begin(), cells.end());
    return {cells, state.at("next"), state.at("score"), state.at("topScore")};
}

// The files a kill may have cut: each must read as a JSON object where it exists.
void CheckWhole(const fs::path& data, bool& torn, std::string& why) {
    for (const char* name : {"jsonData.txt", "jsonData.txt.bak", "prefs.json", "prefs.json.bak"})
        if (std::optional<json> file = ReadJson(data / name); file && !file->is_object()) {
            torn = true;
            why += (why.empty() ? "" : "; ") + std::string(name) + " is torn";
        }
}

PlayKillResult OnePlayKill(const Options& o, const fs::path& root, int k, std::mt19937& random) {
    const std::string& field = kFields[static_cast<std::size_t>(k) % kFields.size()];
    const fs::path data = root / ("play-" + std::to_string(k));
    const std::string script = PlayScript(field);
    PlayKillResult result;
    std::vector<json> lines;
    {
        // At the pace of play, so the writer meets the moves as a player's game does.
        Child child(o, data, script, k + 1, {}, {}, {"--real-time"});
        // A move takes about a second: the kill comes after a random line, up to a move and a
        // half later, so it lands in every part of a move (a travel, a merge, a spawn, a write).
        std::uniform_int_distribution<std::size_t> afterLine(1, 6);
        std::uniform_int_distribution<int> delayUs(0, 1500000);
        const std::size_t killAfter = afterLine(random);
        const int delay = delayUs(random);
        std::thread killer;
        bool killed = false;
        while (auto line = child.ReadLine()) {
            json state = json::parse(*line, nullptr, false);
            if (!state.is_object()) continue;
            lines.push_back(std::move(state));
            if (lines.size() == killAfter) {
                killer = std::thread([&, delay] {
                    std::this_thread::sleep_for(std::chrono::microseconds(delay));
                    killed = child.Kill();
                });
            }
        }
        if (killer.joinable()) killer.join();
        // A kill after the game was lost is no kill in play; another run takes its place.
        killed = killed && !lines.empty() && lines.back().at("state") == "IN_GAME";
        result.killed = killed;
    }
    std::error_code ignored;
    auto cleanUp = [&] {
        fs::remove_all(data, ignored);
        fs::remove_all(root / ("replay-" + std::to_string(k)), ignored);
        fs::remove(root / ("play-" + std::to_string(k) + ".vxs"), ignored);
        fs::remove(root / ("replay-" + std::to_string(k) + ".vxs"), ignored);
    };
    if (!result.killed) {
        cleanUp();
        return result;
    }
    result.actions = static_cast<int>(lines.size()) - 1;
    CheckWhole(data, result.torn, result.why);
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            result.strayTemporary = true;

    // The game started again on what the kill left, the field chosen as a player would.
    const std::vector<json> restart =
        LinesOf(o, data, "wait 0.5\nchoose " + field + "\nwait 1\nstate\n", k + 1, 1);
    if (restart.empty()) {
        result.why += (result.why.empty() ? "" : "; ") + std::string("the restart printed nothing");
    } else if (Shown(restart[0]) == Shown(lines.back())) {
        result.shown = PlayKillResult::Shown::LastLine;
    } else if (lines.size() >= 2 && Shown(restart[0]) == Shown(lines[lines.size() - 2])) {
        // The last move's write was still queued when the kill came.
        result.shown = PlayKillResult::Shown::LineBefore;
    } else {
        // The move after the last line may have ended before the kill: the same seed plays
        // the same moves (paced or not: the frames are fixed), so a run left alone prints it.
        const std::vector<json> replay =
            LinesOf(o, root / ("replay-" + std::to_string(k)), script, k + 1, lines.size() + 1);
        const bool same = replay.size() == lines.size() + 1 &&
                          Shown(replay[lines.size() - 1]) == Shown(lines.back());
        if (same && Shown(restart[0]) == Shown(replay.back())) {
            result.shown = PlayKillResult::Shown::NextMove;
        } else {
            result.why += (result.why.empty() ? "" : "; ") +
                          std::string(
                              "the restart shows neither the last move printed nor the "
                              "one after it") +
                          (same ? "" : " (the replay differs)") + " after " +
                          std::to_string(result.actions) + " moves";
        }
    }
    if (result.torn || result.shown == PlayKillResult::Shown::Other) {
        const fs::path kept = root.parent_path() / ("play-kill-" + std::to_string(k));
        fs::copy(data, kept, fs::copy_options::recursive, ignored);
        std::ofstream out(kept / "states.jsonl");
        for (const json& l : lines) out << l.dump() << '\n';
        for (const json& l : restart) out << "restart: " << l.dump() << '\n';
    }
    cleanUp();
    return result;
}

// --- Autoplayed games ---

struct GameResult {
    bool finished = false;  // reached the game-over screen
    int moves = 0;
    std::vector<std::string> violations;
    // The game process ended before the game-over screen, with this status (the runner's
    // status 2 when a move it tapped was not taken, a signal for a crash or sanitizer report).
    std::string failure;
};

std::string GameScript(const std::string& field) {
    std::string s = "wait 0.5\nchoose " + field + "\nwait 1\nstate\n";
    for (int k = 0; k < 4000; ++k) s += "autoplay 1\nframes 1\nstate\n";
    return s;
}

// The invariants of one state line of a game in progress; `previous` is the line before.
void Check(const Options& o, const json& s, const json* previous, std::vector<std::string>& out) {
    auto fail = [&](const std::string& what) {
        out.push_back("frame " + s.at("frame").dump() + ": " + what);
    };
    std::set<std::pair<int, int>> slots;
    for (const json& slot : s.at("slots")) slots.insert({slot[0].get<int>(), slot[1].get<int>()});
    std::set<std::pair<int, int>> occupied;
    for (const json& c : s.at("cells")) {
        std::pair<int, int> at{c[0].get<int>(), c[1].get<int>()};
        if (!slots.count(at)) fail("a cell off the field at " + c.dump());
        if (!occupied.insert(at).second) fail("two cells on the slot " + c.dump());
        int v = c[2].get<int>();
        if (v < 1 || v > o.topValue) fail("a cell value off the ladder " + c.dump());
    }
    // The cells shown on the board must be the grid's, one a slot.
    std::multiset<std::vector<int>> shown, held;
    for (const json& c : s.at("standing")) shown.insert(c.get<std::vector<int>>());
    for (const json& c : s.at("cells")) held.insert(c.get<std::vector<int>>());
    if (shown != held)
        fail("the cells shown " + s.at("standing").dump() + " are not the board's " +
             s.at("cells").dump());
    for (const json& v : s.at("next"))
        if (v.get<int>() < 1 || v.get<int>() > o.topValue) fail("a next value off the ladder");
    const int fieldCells = s.at("fieldCells").get<int>();
    const int cellsOnField = s.at("cellsOnField").get<int>();
    const int free = static_cast<int>(slots.size() - occupied.size());
    if (fieldCells != static_cast<int>(slots.size()))
        fail("fieldCells " + std::to_string(fieldCells) + " for " + std::to_string(slots.size()) +
             " slots");
    if (cellsOnField + free != static_cast<int>(slots.size()))
        fail("cellsOnField " + std::to_string(cellsOnField) + " + " + std::to_string(free) +
             " free slots != " + std::to_string(slots.size()) + " slots");
    if (s.at("coins").get<int>() < 0) fail("coins below zero: " + s.at("coins").dump());
    if (s.at("topScore").get<int>() < s.at("score").get<int>())
        fail("the best score " + s.at("topScore").dump() + " below the score " +
             s.at("score").dump());
    if (previous) {
        if (s.at("score").get<int>() < previous->at("score").get<int>())
            fail("the score fell from " + previous->at("score").dump() + " to " +
                 s.at("score").dump());
        if (s.at("topScore").get<int>() < previous->at("topScore").get<int>())
            fail("the best score fell from " + previous->at("topScore").dump() + " to " +
                 s.at("topScore").dump());
    }
}

GameResult OneGame(const Options& o, const fs::path& root, int g) {
    const std::string& field = kFields[static_cast<std::size_t>(g) % kFields.size()];
    const fs::path data = root / ("game-" + std::to_string(g));
    GameResult result;
    {
        Child child(o, data, GameScript(field), g + 1);
        std::optional<json> previous;
        while (auto line = child.ReadLine()) {
            json state = json::parse(*line, nullptr, false);
            if (!state.is_object()) {
                result.violations.push_back("a state line that is not JSON");
                break;
            }
            const std::string now = state.at("state").get<std::string>();
            if (now != "IN_GAME" && now != "GAME_OVER") {
                result.violations.push_back("the game left play for " + now);
                break;
            }
            if (state.at("key") != field) {
                result.violations.push_back("the board is of " + state.at("key").dump());
                break;
            }
            Check(o, state, previous ? &*previous : nullptr, result.violations);
            if (previous && previous->at("undo") != state.at("undo")) ++result.moves;
            if (now == "GAME_OVER") {
                result.finished = true;
                break;
            }
            previous = std::move(state);
        }
        if (!result.finished) {
            int status = child.Wait();
            result.failure = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                 : "status " + std::to_string(WEXITSTATUS(status));
        }
    }
    const std::string which =
        field + " game " + std::to_string(g) + " (seed " + std::to_string(g + 1) + "): ";
    for (std::string& v : result.violations) v = which + v;
    if (!result.failure.empty()) result.failure = which + "ended with " + result.failure;
    std::error_code ignored;
    fs::remove_all(data, ignored);
    fs::remove(root / ("game-" + std::to_string(g) + ".vxs"), ignored);
    return result;
}

// --- Interruption storms ---

struct StormResult {
    int storms = 0, checks = 0, taps = 0, backs = 0, pauses = 0, focusLosses = 0, moves = 0;
    int gameOvers = 0, shopsOverGameOver = 0, videos = 0;
    std::set<std::string> states;
    std::vector<std::string> violations;
    std::string failure;  // the game ended without its storm line
};

// Four starts in turn: the main menu, a lost game whose continue the coins cannot pay (the shop
// over the game-over screen), a lost game with coins for everything, and the first run's
// tutorial.
std::string StormScript(int seed, int steps, std::vector<std::string>& prefs) {
    const std::string storm = "storm " + std::to_string(seed) + " " + std::to_string(steps) + "\n";
    const std::string lost = "choose " + kFields[static_cast<std::size_t>(seed) % kFields.size()] +
                             "\nwait 1\nautoplay 1000\nwait 5\n";
    switch (seed % 4) {
        case 0:
            return "wait 0.5\n" + storm;
        case 1:
            prefs = {"coins=100"};
            return "wait 0.5\n" + lost + storm;
        case 2:
            prefs = {"coins=5000"};
            return "wait 0.5\n" + lost + storm;
        default:
            prefs = {"tutorialProgress=0"};
            return "wait 0.5\nchoose Hexagon\nwait 1\n" + storm;
    }
}

StormResult OneStorm(const Options& o, const fs::path& root, int seed) {
    const fs::path data = root / ("storm-" + std::to_string(seed));
    StormResult result;
    std::vector<std::string> prefs;
    const std::string script = StormScript(seed, o.stormSteps, prefs);
    {
        Child child(o, data, script, seed, prefs);
        while (auto line = child.ReadLine()) {
            json storm = json::parse(*line, nullptr, false);
            if (!storm.is_object() || !storm.contains("storm")) continue;
            result.storms = 1;
            result.checks = storm.value("checks", 0);
            result.taps = storm.value("taps", 0);
            result.backs = storm.value("backs", 0);
            result.pauses = storm.value("pauses", 0);
            result.focusLosses = storm.value("focusLosses", 0);
            result.moves = storm.value("moves", 0);
            result.gameOvers = storm.value("gameOvers", 0);
            result.shopsOverGameOver = storm.value("shopOverGameOver", 0);
            result.videos = storm.value("videos", 0);
            for (const json& st : storm.value("states", json::array()))
                if (st.is_string()) result.states.insert(st.get<std::string>());
            for (const json& v : storm.value("violations", json::array()))
                result.violations.push_back("storm " + std::to_string(seed) + ": " + v.dump());
        }
        int status = child.Wait();
        if (!result.storms || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            result.failure =
                "storm " + std::to_string(seed) + " ended with " +
                (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                     : "status " + std::to_string(WEXITSTATUS(status)));
    }
    std::error_code ignored;
    fs::remove_all(data, ignored);
    fs::remove(root / ("storm-" + std::to_string(seed) + ".vxs"), ignored);
    return result;
}

// --- Two copies on one data folder ---

struct CopiesResult {
    bool overlapped = false;  // the second started while the first held the folder
    bool overwritten = false;
    std::string why;
};

// The first copy saves, waits long in game time (the second copy plays and saves meanwhile),
// then saves again and quits; the file must hold the first copy's last save and nothing of the
// second's.
CopiesResult OneCopies(const Options& o, const fs::path& root, int k) {
    const std::string& field = kFields[static_cast<std::size_t>(k) % kFields.size()];
    const fs::path data = root / ("copies-" + std::to_string(k));
    const fs::path second = root / ("copies-" + std::to_string(k) + "-b");
    const std::string play = "choose " + field + "\nwait 1\n";
    const std::string saved = "app pause\napp resume\nstate\n";
    CopiesResult result;
    std::vector<json> firstStates;
    {
        Child first(o, data,
                    "wait 0.5\n" + play + "autoplay 3\n" + saved + "wait 80000\n" + "autoplay 3\n" +
                        saved + "app quit\n",
                    2 * k + 1);
        auto line = first.ReadLine();
        if (line) firstStates.push_back(json::parse(*line, nullptr, false));
        {
            // The same folder, through a script file of its own beside it.
            Child other(o, data, "wait 0.5\nstate\n" + play + "autoplay 5\n" + saved + "app quit\n",
                        2 * k + 2, {}, second.string() + ".vxs");
            auto opening = other.ReadLine();
            json state = opening ? json::parse(*opening, nullptr, false) : json();
            if (state.is_object() && state.contains("active"))
                for (const json& name : state.at("active"))
                    result.overlapped = result.overlapped || name == "notSaving";
            while (other.ReadLine()) {
            }
            other.Wait();
            // Still in the first copy's long wait: the file holds its first save, untouched.
            std::optional<json> meanwhile = ReadJson(data / "jsonData.txt");
            if (!firstStates.empty() && firstStates[0].is_object() &&
                (!meanwhile || !meanwhile->is_object() || !meanwhile->contains(field) ||
                 meanwhile->at(field) != RecordOf(firstStates[0]))) {
                result.overwritten = true;
                result.why = field + ": the second copy overwrote the first copy's save";
            }
        }
        while (auto rest = first.ReadLine())
            firstStates.push_back(json::parse(*rest, nullptr, false));
        first.Wait();
    }
    std::optional<json> file = ReadJson(data / "jsonData.txt");
    if (result.overwritten) {
        // Said above.
    } else if (firstStates.size() != 2 || !firstStates.back().is_object()) {
        result.overwritten = true;
        result.why = "the first copy did not finish";
    } else if (!file || !file->is_object() || !file->contains(field) ||
               file->at(field) != RecordOf(firstStates.back())) {
        result.overwritten = true;
        result.why = field + ": the saved game is not the first copy's last save";
    }
    std::error_code ignored;
    fs::remove_all(data, ignored);
    fs::remove(root / ("copies-" + std::to_string(k) + ".vxs"), ignored);
    fs::remove(second.string() + ".vxs", ignored);
    return result;
}

// --- Running ---

template <class Work>
void InParallel(int count, int jobs, Work work) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, jobs); ++t)
        threads.emplace_back([&, t] {
            for (int k = next++; k < count; k = next++) work(k, t);
        });
    for (std::thread& t : threads) t.join();
}

int Number(const std::string& option, const char* text, int min) {
    std::string_view v = text ? text : "";
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc{} || end != v.data() + v.size() || n < min)
        throw std::invalid_argument(option + " needs a whole number of at least " +
                                    std::to_string(min));
    return n;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--game" && value)
            o.game = argv[++i];
        else if (a == "--kills")
            o.kills = Number(a, value, 0), ++i;
        else if (a == "--games")
            o.games = Number(a, value, 0), ++i;
        else if (a == "--storms")
            o.storms = Number(a, value, 0), ++i;
        else if (a == "--storm-steps")
            o.stormSteps = Number(a, value, 1), ++i;
        else if (a == "--copies")
            o.copies = Number(a, value, 0), ++i;
        else if (a == "--play-kills")
            o.playKills = Number(a, value, 0), ++i;
        else if (a == "--jobs")
            o.jobs = Number(a, value, 1), ++i;
        else if (a == "--top-value")
            o.topValue = Number(a, value, 1), ++i;
        else if (a == "--label" && value)
            o.label = argv[++i];
        else if (a == "--no-header")
            o.header = false;
        else
            throw std::invalid_argument("unknown option or missing value: " + a);
    }
    if (o.game.empty()) throw std::invalid_argument("--game PATH is required");
    return o;
}

void PrintKillsAndGames(const Options& o, int kills, long saves, int torn, int stray, int finished,
                        std::size_t stopped, long moves, long violations, double killSeconds,
                        double gameSeconds);

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        o = Parse(argc, argv);
    } catch (const std::exception& e) {
        std::cerr
            << "vexalon-reliability: " << e.what() << "\n"
            << "usage: vexalon-reliability --game PATH [--kills N] [--games M] [--play-kills P] "
               "[--jobs J] [--label NAME] [--top-value V]\n";
        return 2;
    }
    const fs::path root =
        fs::temp_directory_path() / ("vexalon-reliability-" + std::to_string(::getpid())) / "runs";
    fs::create_directories(root);
    std::mutex lock;
    const auto started = std::chrono::steady_clock::now();

    int kills = 0, torn = 0, stray = 0;
    long saves = 0;
    std::vector<std::string> tornWhy;
    std::vector<std::mt19937> randoms;
    for (int t = 0; t < o.jobs; ++t) randoms.emplace_back(1000 + t);
    // Runs that end before their kill are not kills; another run takes their place.
    std::atomic<int> made{0};
    InParallel(o.kills, o.jobs, [&](int, int t) {
        KillResult r;
        int tries = 0;
        do r = OneKill(o, root, made++, randoms[static_cast<std::size_t>(t)]);
        while (!r.killed && ++tries < 5);
        std::lock_guard<std::mutex> hold(lock);
        kills += r.killed;
        torn += r.torn;
        stray += r.strayTemporary;
        saves += r.saves;
        if (r.torn) tornWhy.push_back(r.why);
    });
    const double killSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    int finished = 0;
    long moves = 0, violations = 0;
    std::vector<std::string> examples, failures;
    InParallel(o.games, o.jobs, [&](int g, int) {
        GameResult r = OneGame(o, root, g);
        std::lock_guard<std::mutex> hold(lock);
        finished += r.finished;
        moves += r.moves;
        violations += static_cast<long>(r.violations.size());
        if (!r.failure.empty()) failures.push_back(r.failure);
        for (const std::string& v : r.violations)
            if (examples.size() < 20) examples.push_back(v);
    });
    const double gameSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() -
        killSeconds;

    StormResult storms;
    std::map<std::string, int> reached;
    InParallel(o.storms, o.jobs, [&](int k, int) {
        StormResult r = OneStorm(o, root, k + 1);
        std::lock_guard<std::mutex> hold(lock);
        storms.storms += r.storms;
        storms.checks += r.checks;
        storms.taps += r.taps;
        storms.backs += r.backs;
        storms.pauses += r.pauses;
        storms.focusLosses += r.focusLosses;
        storms.moves += r.moves;
        storms.gameOvers += r.gameOvers;
        storms.shopsOverGameOver += r.shopsOverGameOver;
        storms.videos += r.videos;
        for (const std::string& st : r.states) ++reached[st];
        storms.violations.insert(storms.violations.end(), r.violations.begin(), r.violations.end());
        if (!r.failure.empty()) failures.push_back(r.failure);
    });
    int copyRuns = 0, overlapped = 0, overwritten = 0;
    std::vector<std::string> overwrites;
    InParallel(o.copies, o.jobs, [&](int k, int) {
        CopiesResult r = OneCopies(o, root, k);
        std::lock_guard<std::mutex> hold(lock);
        ++copyRuns;
        overlapped += r.overlapped;
        overwritten += r.overwritten;
        if (r.overwritten) overwrites.push_back(r.why);
    });
    const double stormSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() -
        killSeconds - gameSeconds;

    int playKills = 0, onLast = 0, onNext = 0, onBefore = 0, wrong = 0, playTorn = 0, playStray = 0;
    long actions = 0;
    std::vector<std::string> playWhy;
    const auto playStarted = std::chrono::steady_clock::now();
    std::atomic<int> playMade{0};
    InParallel(o.playKills, o.jobs, [&](int, int t) {
        PlayKillResult r;
        int tries = 0;
        do r = OnePlayKill(o, root, playMade++, randoms[static_cast<std::size_t>(t)]);
        while (!r.killed && ++tries < 5);
        std::lock_guard<std::mutex> hold(lock);
        if (!r.killed) return;
        ++playKills;
        actions += r.actions;
        onLast += r.shown == PlayKillResult::Shown::LastLine;
        onNext += r.shown == PlayKillResult::Shown::NextMove;
        onBefore += r.shown == PlayKillResult::Shown::LineBefore;
        wrong += r.shown == PlayKillResult::Shown::Other;
        playTorn += r.torn;
        playStray += r.strayTemporary;
        if (!r.why.empty()) playWhy.push_back(r.why);
    });
    const double playSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - playStarted).count();

    for (const std::string& why : playWhy) std::cerr << "kill in play: " << why << "\n";
    for (const std::string& why : tornWhy) std::cerr << "torn: " << why << "\n";
    for (const std::string& v : examples) std::cerr << "violation: " << v << "\n";
    for (const std::string& f : failures) std::cerr << "stopped early: " << f << "\n";
    for (std::size_t k = 0; k < storms.violations.size() && k < 20; ++k)
        std::cerr << "storm violation: " << storms.violations[k] << "\n";
    for (const std::string& w : overwrites) std::cerr << "two copies: " << w << "\n";
    if (o.kills + o.games > 0) {
        PrintKillsAndGames(o, kills, saves, torn, stray, finished, failures.size(), moves,
                           violations, killSeconds, gameSeconds);
    }
    if (o.storms + o.copies > 0) {
        if (o.header) {
            std::printf(
                "| build | storms | checks at rest | taps | back presses | app pauses | focus "
                "losses | moves | game-over screens | shops over the game-over screen | storms "
                "that reached PAUSED / SHOP / GAME_OVER / TUTORIAL | storm violations | two-copy "
                "runs | of them overlapping | saves overwritten | time |\n");
            std::printf(
                "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | "
                "--- | --- | --- |\n");
        }
        std::printf(
            "| %s | %d | %d | %d | %d | %d | %d | %d | %d | %d | %d / %d / %d / %d | %zu | %d | "
            "%d | %d | %.0f s |\n",
            o.label.c_str(), storms.storms, storms.checks, storms.taps, storms.backs, storms.pauses,
            storms.focusLosses, storms.moves, storms.gameOvers, storms.shopsOverGameOver,
            reached["PAUSED"], reached["SHOP"], reached["GAME_OVER"], reached["TUTORIAL"],
            storms.violations.size(), copyRuns, overlapped, overwritten, stormSeconds);
    }
    if (o.playKills > 0) {
        if (o.header) {
            std::printf(
                "\n| build | kills in play | moves before the kills | restart on the move after "
                "the last line | on the last line | on the line before it | on none of them | "
                "torn files | temporary files left | time |\n");
            std::printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
        }
        std::printf("| %s | %d | %ld | %d | %d | %d | %d | %d | %d | %.0f s |\n", o.label.c_str(),
                    playKills, actions, onNext, onLast, onBefore, wrong, playTorn, playStray,
                    playSeconds);
    }
    const bool playSound = wrong == 0 && playTorn == 0;
    std::error_code ignored;
    if (torn == 0 && playSound)
        fs::remove_all(root.parent_path(), ignored);
    else
        std::cerr << "torn saves and wrong restarts kept in " << root.parent_path() << "\n";
    return torn == 0 && playSound && violations == 0 && finished == o.games &&
                   storms.violations.empty() && storms.storms == o.storms && overwritten == 0 &&
                   overlapped == copyRuns
               ? 0
               : 1;
}

namespace {

void PrintKillsAndGames(const Options& o, int kills, long saves, int torn, int stray, int finished,
                        std::size_t stopped, long moves, long violations, double killSeconds,
                        double gameSeconds) {
    if (o.header) {
        std::printf(
            "| build | kills | saves before the kills | torn or lost saves | temporary "
            "files left | games | games to the game-over screen | games stopped early | "
            "moves | invariant violations | time |\n");
        std::printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
    }
    std::printf("| %s | %d | %ld | %d | %d | %d | %d | %zu | %ld | %ld | %.0f s + %.0f s |\n",
                o.label.c_str(), kills, saves, torn, stray, o.games, finished, stopped, moves,
                violations, killSeconds, gameSeconds);
}

}  // namespace
