// Whole scenarios on the real executable: each script of tests/scenarios is played headless by
// `vexalon --script` in a fresh data folder, and its state lines are checked. These are the
// player's roads through the game: the first run's tutorial, a game lost and continued, the
// bonuses bought from their popups, the shop opening when coins run short, the back key, and a
// game left and continued in a second run.
#include "engine/Files.h"
#include "engine/sdl/SdlRenderBackend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Outcome {
    int status = -1;
    std::vector<json> states;
    std::string log;  // standard error
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ScenarioTest : public ::testing::Test {
protected:
    ScenarioTest() {
        // A parameterised test's name holds a slash, which would make a folder inside ours.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir = fs::temp_directory_path() /
              ("vexalon-scenario-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Removed also after a failure: the failure's message carries the run's output.
    ~ScenarioTest() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Plays tests/scenarios/<script> with the given options on the data folder `data` (a
    // fresh one under this test's folder unless given).
    // The build's executable, with the first start's pictures beside it.
    std::string executable = VEXALON_EXECUTABLE;
    Outcome Play(const std::string& script, std::vector<std::string> options,
                 const std::string& data = "data") {
        std::vector<std::string> args = {executable, "--headless", "--data-dir",
                                         (dir / data).string()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("--script");
        args.push_back((fs::path(VEXALON_SCENARIOS) / script).string());

        const fs::path out = dir / (script + ".out");
        const fs::path err = dir / (script + ".err");
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        Outcome outcome;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0] << ": error " << spawned;
            return outcome;
        }
        int wstatus = 0;
        if (waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus)) {
            ADD_FAILURE() << script << ": the game did not exit normally (status " << wstatus
                          << ")";
        } else {
            outcome.status = WEXITSTATUS(wstatus);
        }
        outcome.log = ReadAll(err);
        // Standard output carries state lines and nothing else.
        std::istringstream lines(ReadAll(out));
        for (std::string line; std::getline(lines, line);) {
            json state = json::parse(line, nullptr, false);
            if (state.is_discarded() || !state.is_object())
                ADD_FAILURE() << script << ": not a state line on standard output: " << line;
            else
                outcome.states.push_back(std::move(state));
        }
        return outcome;
    }

    // The run ended well with `count` state lines; the log is shown otherwise.
    static ::testing::AssertionResult Completed(const Outcome& o, std::size_t count) {
        if (o.status == 0 && o.states.size() == count) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "exit status " << o.status << ", " << o.states.size() << " state lines of "
               << count << "; standard error:\n"
               << Tail(o.log);
    }

    static std::string Tail(const std::string& log) {
        return log.size() > 4000 ? "..." + log.substr(log.size() - 4000) : log;
    }

    fs::path dir;
};

bool Active(const json& state, const std::string& name) {
    auto active = state.find("active");
    if (active == state.end() || !active->is_array()) return false;
    return std::find(active->begin(), active->end(), name) != active->end();
}

std::string StateOf(const json& s) {
    auto it = s.find("state");
    return it != s.end() && it->is_string() ? it->get<std::string>() : "(none)";
}

int IntOf(const json& s, const char* key) {
    auto it = s.find(key);
    if (it == s.end() || !it->is_number_integer()) {
        ADD_FAILURE() << "no whole number '" << key << "' in " << s.dump();
        return -1;
    }
    return it->get<int>();
}

int PrefOf(const json& s, const char* key) {
    auto prefs = s.find("prefs");
    if (prefs == s.end() || !prefs->is_object()) {
        ADD_FAILURE() << "no prefs in " << s.dump();
        return -1;
    }
    return IntOf(*prefs, key);
}

json Field(const json& s, const char* key) {
    auto it = s.find(key);
    if (it == s.end()) {
        ADD_FAILURE() << "no '" << key << "' in " << s.dump();
        return json();
    }
    return *it;
}

// --- The first run ---

TEST_F(ScenarioTest, FirstRunPlaysTheTutorialMergeAndHandsOverToTheGame) {
    Outcome o = Play("tutorial.vxs", {});
    ASSERT_TRUE(Completed(o, 4));
    const json& menu = o.states[0];
    EXPECT_EQ(StateOf(menu), "MAIN_MENU");
    EXPECT_TRUE(Active(menu, "mainScreen"));
    EXPECT_EQ(PrefOf(menu, "tutorialProgress"), 0);
    EXPECT_EQ(IntOf(menu, "coins"), 50);  // every start before the tutorial is done

    const json& first = o.states[1];
    EXPECT_EQ(StateOf(first), "TUTORIAL");
    EXPECT_TRUE(Active(first, "tutorial_1"));
    EXPECT_FALSE(Active(first, "tutorial_2"));
    EXPECT_FALSE(Active(first, "mainScreen"));

    const json& second = o.states[2];
    EXPECT_EQ(StateOf(second), "TUTORIAL");
    EXPECT_FALSE(Active(second, "tutorial_1"));
    EXPECT_TRUE(Active(second, "tutorial_2"));

    const json& game = o.states[3];
    EXPECT_EQ(StateOf(game), "IN_GAME");
    EXPECT_EQ(PrefOf(game, "tutorialProgress"), 1);
    EXPECT_GT(IntOf(game, "coins"), 50);  // the merge paid
    EXPECT_GT(IntOf(game, "score"), 0);
    EXPECT_FALSE(Active(game, "tutorial_2"));
    // The merged cell stands on the target slot, and the board went on spawning.
    bool onTarget = false;
    for (const json& cell : Field(game, "cells"))
        onTarget = onTarget || (cell.size() == 3 && cell[0] == 1 && cell[1] == 4);
    EXPECT_TRUE(onTarget) << game.dump();
    EXPECT_GT(IntOf(game, "cellsOnField"), 0);
}

// The example in docs/headless.md: its script, played with the options of its command line, prints
// exactly the state line shown below it.
TEST_F(ScenarioTest, TheHeadlessPagesExamplePrintsTheStateLineThePageShows) {
    std::istringstream readme(ReadAll(fs::path(VEXALON_SOURCE_DIR) / "docs/headless.md"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(readme, line);) lines.push_back(line);
    // The example's script is the first code block after the line naming it; the next block
    // holds the command and the state line it prints.
    auto named = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("`first-run.vxs`:") != std::string::npos;
    });
    ASSERT_NE(named, lines.end()) << "docs/headless.md no longer names first-run.vxs";
    auto open = std::find(named, lines.end(), "```");
    ASSERT_NE(open, lines.end());
    auto close = std::find(open + 1, lines.end(), "```");
    ASSERT_NE(close, lines.end());
    std::string script;
    for (auto l = open + 1; l != close; ++l) script += *l + "\n";
    auto shell = std::find(close + 1, lines.end(), "```sh");
    ASSERT_TRUE(shell != lines.end() && shell + 2 < lines.end());
    const std::string command = *(shell + 1);
    const std::string shown = *(shell + 2);

    // $ build/default/app/vexalon OPTIONS --script first-run.vxs 2>/dev/null; the data folder
    // is the test's own.
    std::istringstream words(command);
    std::vector<std::string> options;
    std::string word;
    ASSERT_TRUE(words >> word && word == "$") << command;
    ASSERT_TRUE(words >> word && word == "build/default/app/vexalon") << command;
    bool scriptNamed = false;
    while (words >> word) {
        if (word == "--headless") continue;
        if (word == "--data-dir") {
            words >> word;
            continue;
        }
        if (word == "--script") {
            scriptNamed = words >> word && word == "first-run.vxs";
            continue;
        }
        if (word == "2>/dev/null") continue;
        options.push_back(word);
    }
    ASSERT_TRUE(scriptNamed) << command;
    {
        std::ofstream file(dir / "first-run.vxs");
        file << script;
    }
    const std::string path = (dir / "first-run.vxs").string();
    Outcome o = Play(path, options);
    ASSERT_TRUE(Completed(o, 1));
    const json expected = json::parse(shown, nullptr, false);
    ASSERT_FALSE(expected.is_discarded()) << "not a state line: " << shown;
    EXPECT_EQ(o.states[0], expected) << "the example in docs/headless.md now prints (update it):\n"
                                     << ReadAll(path + ".out");
}

// --- Losing, continuing, restarting ---

TEST_F(ScenarioTest, AGameIsLostContinuedForCoinsRestartedAndLeft) {
    Outcome o = Play("game-over.vxs",
                     {"--seed", "7", "--pref", "tutorialProgress=1", "--pref", "coins=600"});
    ASSERT_TRUE(Completed(o, 7));
    SCOPED_TRACE("seed 7");

    const json& lost = o.states[1];
    EXPECT_EQ(StateOf(lost), "GAME_OVER");
    EXPECT_TRUE(Active(lost, "gameOverScreen"));
    EXPECT_EQ(IntOf(lost, "cellsOnField"), IntOf(lost, "fieldCells"));
    EXPECT_GT(IntOf(lost, "score"), 0);

    const json& continued = o.states[2];
    EXPECT_EQ(StateOf(continued), "IN_GAME");
    EXPECT_FALSE(Active(continued, "gameOverScreen"));
    EXPECT_EQ(IntOf(continued, "cellsOnField"), IntOf(continued, "fieldCells") - 7);
    EXPECT_EQ(IntOf(continued, "coins"), IntOf(lost, "coins") - 500);
    EXPECT_EQ(PrefOf(continued, "continueCounter"), 1);
    EXPECT_EQ(IntOf(continued, "score"), IntOf(lost, "score"));

    const json& lostAgain = o.states[3];
    EXPECT_EQ(StateOf(lostAgain), "GAME_OVER");
    EXPECT_GE(IntOf(lostAgain, "score"), IntOf(continued, "score"));

    const json& restarted = o.states[4];
    EXPECT_EQ(StateOf(restarted), "IN_GAME");
    EXPECT_EQ(IntOf(restarted, "score"), 0);
    EXPECT_EQ(PrefOf(restarted, "continueCounter"), 0);
    EXPECT_LT(IntOf(restarted, "cellsOnField"), IntOf(restarted, "fieldCells") / 2);
    // The best score of the field survives the restart.
    EXPECT_GE(IntOf(restarted, "topScore"), IntOf(lostAgain, "score"));

    const json& home = o.states[5];
    EXPECT_EQ(StateOf(home), "MAIN_MENU");
    EXPECT_TRUE(Active(home, "mainScreen"));
    EXPECT_FALSE(Active(home, "gameOverScreen"));

    // Chosen again after going home from a lost game: a new game, not the lost board.
    const json& fresh = o.states[6];
    EXPECT_EQ(StateOf(fresh), "IN_GAME");
    EXPECT_EQ(IntOf(fresh, "score"), 0);
    EXPECT_LT(IntOf(fresh, "cellsOnField"), IntOf(fresh, "fieldCells") / 2);
}

TEST_F(ScenarioTest, AWholeGameIsPlayedByTheKeyboardAlone) {
    Outcome o = Play("keyboard-game.vxs",
                     {"--seed", "7", "--pref", "tutorialProgress=1", "--pref", "coins=600"});
    ASSERT_TRUE(Completed(o, 8));
    SCOPED_TRACE("seed 7");

    EXPECT_EQ(StateOf(o.states[0]), "MAIN_MENU");
    EXPECT_EQ(Field(o.states[0], "focus"), "Mode_Hexagon");

    const json& started = o.states[1];
    EXPECT_EQ(StateOf(started), "IN_GAME");
    EXPECT_EQ(Field(started, "key"), "Hexagon");

    // Each move walked the ring to its cell and its slot; the runner checks every step.
    const json& moved = o.states[2];
    EXPECT_EQ(IntOf(moved, "undo"), 3);
    EXPECT_TRUE(Field(moved, "focus").is_array());

    EXPECT_TRUE(Active(o.states[3], "undoBonus"));
    EXPECT_EQ(Field(o.states[3], "focus"), "UndoConfirm");
    const json& undone = o.states[4];
    EXPECT_FALSE(Active(undone, "undoBonus"));
    EXPECT_EQ(IntOf(undone, "undo"), 2);
    EXPECT_LT(IntOf(undone, "coins"), IntOf(moved, "coins"));

    EXPECT_EQ(StateOf(o.states[5]), "PAUSED");

    const json& lost = o.states[6];
    EXPECT_EQ(StateOf(lost), "GAME_OVER");
    EXPECT_EQ(IntOf(lost, "cellsOnField"), IntOf(lost, "fieldCells"));
    EXPECT_GT(IntOf(lost, "score"), 0);
    EXPECT_EQ(Field(lost, "focus"), "HomeButton");

    EXPECT_EQ(StateOf(o.states[7]), "MAIN_MENU");
    EXPECT_TRUE(Active(o.states[7], "mainScreen"));
}

TEST_F(ScenarioTest, TheStatisticsPanelIsReachedAndLeftByTheKeyboard) {
    Outcome o = Play("statistics-keys.vxs", {"--seed", "4", "--pref", "tutorialProgress=1"});
    ASSERT_TRUE(Completed(o, 4));
    EXPECT_EQ(Field(o.states[0], "focus"), "StatisticsButton");
    EXPECT_FALSE(Active(o.states[0], "statistics"));
    EXPECT_TRUE(Active(o.states[1], "statistics"));
    EXPECT_EQ(Field(o.states[2], "focus"), "StatisticsNext");
    EXPECT_TRUE(Active(o.states[2], "statistics"));
    EXPECT_FALSE(Active(o.states[3], "statistics"));
    EXPECT_EQ(StateOf(o.states[3]), "MAIN_MENU");
    EXPECT_TRUE(Active(o.states[3], "mainScreen"));
}

TEST_F(ScenarioTest, RestartAndHomeAskFirstOnlyWhileTheGameHasMovesToLose) {
    Outcome o = Play("leave-confirm.vxs", {"--seed", "4", "--pref", "tutorialProgress=1"});
    ASSERT_TRUE(Completed(o, 8));
    SCOPED_TRACE("seed 4");

    const json& fresh = o.states[0];
    EXPECT_EQ(StateOf(fresh), "IN_GAME");
    EXPECT_FALSE(Active(fresh, "restartRequest"));
    EXPECT_EQ(IntOf(fresh, "undo"), 0);

    const json& asked = o.states[1];
    EXPECT_EQ(StateOf(asked), "PAUSED");
    EXPECT_TRUE(Active(asked, "restartRequest"));
    EXPECT_FALSE(Active(asked, "pauseMenu"));
    EXPECT_EQ(IntOf(asked, "undo"), 2);

    const json& kept = o.states[2];
    EXPECT_EQ(StateOf(kept), "PAUSED");
    EXPECT_FALSE(Active(kept, "restartRequest"));
    EXPECT_TRUE(Active(kept, "pauseMenu"));
    EXPECT_EQ(Field(kept, "cells"), Field(asked, "cells"));
    EXPECT_EQ(IntOf(kept, "undo"), 2);

    const json& restarted = o.states[3];
    EXPECT_EQ(StateOf(restarted), "IN_GAME");
    EXPECT_FALSE(Active(restarted, "restartRequest"));
    EXPECT_EQ(IntOf(restarted, "undo"), 0);
    EXPECT_EQ(IntOf(restarted, "score"), 0);
    EXPECT_NE(Field(restarted, "cells"), Field(kept, "cells"));

    EXPECT_TRUE(Active(o.states[4], "homeRequest"));
    EXPECT_EQ(StateOf(o.states[4]), "PAUSED");
    const json& stayed = o.states[5];
    EXPECT_EQ(StateOf(stayed), "PAUSED");
    EXPECT_FALSE(Active(stayed, "homeRequest"));
    EXPECT_TRUE(Active(stayed, "pauseMenu"));

    const json& home = o.states[6];
    EXPECT_EQ(StateOf(home), "MAIN_MENU");
    EXPECT_TRUE(Active(home, "mainScreen"));
    EXPECT_FALSE(Active(home, "homeRequest"));

    const json& overRestarted = o.states[7];
    EXPECT_EQ(StateOf(overRestarted), "IN_GAME");
    EXPECT_FALSE(Active(overRestarted, "restartRequest"));
    EXPECT_EQ(IntOf(overRestarted, "score"), 0);
    EXPECT_LT(IntOf(overRestarted, "cellsOnField"), IntOf(overRestarted, "fieldCells") / 2);
}

TEST_F(ScenarioTest, PausedBeforeTheGameOverScreenTheGameEndsOnceResumed) {
    Outcome o = Play("pause-before-game-over.vxs", {"--seed", "4", "--pref", "tutorialProgress=1"});
    ASSERT_TRUE(Completed(o, 2));
    const json& paused = o.states[0];
    EXPECT_EQ(StateOf(paused), "PAUSED");
    EXPECT_EQ(IntOf(paused, "cellsOnField"), IntOf(paused, "fieldCells"));
    EXPECT_EQ(o.log.find("No Lose trigger!"), std::string::npos) << Tail(o.log);

    const json& lost = o.states[1];
    EXPECT_EQ(StateOf(lost), "GAME_OVER");
    EXPECT_TRUE(Active(lost, "gameOverScreen"));
    EXPECT_FALSE(Active(lost, "pauseMenu"));
}

// Pressed between the full board and the game-over screen, the bonus buttons open nothing and
// nothing is charged; the game-over screen comes over the full board.
TEST_F(ScenarioTest, TheBonusesAreNotSoldBeforeTheGameOverScreen) {
    Outcome o = Play("bonus-before-game-over.vxs",
                     {"--seed", "4", "--pref", "tutorialProgress=1", "--pref", "coins=1000"});
    ASSERT_TRUE(Completed(o, 3));
    const json& full = o.states[0];
    EXPECT_EQ(StateOf(full), "IN_GAME");
    EXPECT_EQ(IntOf(full, "cellsOnField"), IntOf(full, "fieldCells"));
    for (const json& later : {o.states[1], o.states[2]}) {
        EXPECT_FALSE(Active(later, "undoBonus"));
        EXPECT_FALSE(Active(later, "hammerBonus"));
        EXPECT_EQ(IntOf(later, "coins"), IntOf(full, "coins"));
        EXPECT_EQ(Field(later, "cells"), Field(full, "cells"));
    }
    EXPECT_EQ(StateOf(o.states[2]), "GAME_OVER");
    EXPECT_TRUE(Active(o.states[2], "gameOverScreen"));
}

// --- Bonuses ---

TEST_F(ScenarioTest, UndoAndHammerAreBoughtFromTheirPopups) {
    Outcome o = Play("bonuses.vxs",
                     {"--seed", "5", "--pref", "tutorialProgress=1", "--pref", "coins=1000"});
    ASSERT_TRUE(Completed(o, 6));
    const json& beforeLastMove = o.states[0];
    const json& afterMoves = o.states[1];
    EXPECT_EQ(IntOf(afterMoves, "undo"), IntOf(beforeLastMove, "undo") + 1);

    const json& undoPopup = o.states[2];
    EXPECT_TRUE(Active(undoPopup, "undoBonus"));
    EXPECT_EQ(IntOf(undoPopup, "undo"), IntOf(afterMoves, "undo"));  // nothing undone yet

    const json& undone = o.states[3];
    EXPECT_EQ(StateOf(undone), "IN_GAME");
    EXPECT_FALSE(Active(undone, "undoBonus"));
    EXPECT_EQ(IntOf(undone, "coins"), IntOf(undoPopup, "coins") - 50);
    EXPECT_EQ(IntOf(undone, "undo"), IntOf(undoPopup, "undo") - 1);
    EXPECT_EQ(PrefOf(undone, "undoBonusLevel"), 1);
    // The board and the queue are back as they were before the last move.
    EXPECT_EQ(Field(undone, "cells"), Field(beforeLastMove, "cells"));
    EXPECT_EQ(Field(undone, "next"), Field(beforeLastMove, "next"));

    const json& hammerPopup = o.states[4];
    EXPECT_TRUE(Active(hammerPopup, "hammerBonus"));

    const json& hammered = o.states[5];
    EXPECT_FALSE(Active(hammered, "hammerBonus"));
    int countToClear = IntOf(hammered, "countToClear");
    EXPECT_GT(countToClear, 0);
    EXPECT_EQ(IntOf(hammered, "cellsOnField"), IntOf(hammerPopup, "cellsOnField") - countToClear);
    EXPECT_EQ(Field(hammered, "cells").size(),
              Field(hammerPopup, "cells").size() - static_cast<std::size_t>(countToClear));
    EXPECT_EQ(IntOf(hammered, "coins"), IntOf(hammerPopup, "coins") - 100);
    EXPECT_EQ(PrefOf(hammered, "hummerBonusLevel"), 1);
}

// The hint's key opens its popup; bought, its move is marked and the price paid. The same seed
// played again with the marked move made leaves no mark, and the move is on the board.
TEST_F(ScenarioTest, AHintIsBoughtByItsKeyAndFollowed) {
    const std::vector<std::string> options = {"--seed", "5",         "--pref", "tutorialProgress=1",
                                              "--pref", "coins=1000"};
    Outcome o = Play("hint.vxs", options, "first");
    ASSERT_TRUE(Completed(o, 3));
    const json& before = o.states[0];
    EXPECT_TRUE(Field(before, "hint").is_null());
    EXPECT_FALSE(Active(before, "hintCell"));

    const json& popup = o.states[1];
    EXPECT_TRUE(Active(popup, "hintBonus"));
    EXPECT_EQ(IntOf(popup, "coins"), IntOf(before, "coins"));

    const json& bought = o.states[2];
    EXPECT_FALSE(Active(bought, "hintBonus"));
    EXPECT_EQ(IntOf(bought, "coins"), IntOf(before, "coins") - 30);
    EXPECT_EQ(IntOf(bought, "hintLevel"), 1);
    EXPECT_TRUE(Active(bought, "hintCell"));
    EXPECT_TRUE(Active(bought, "hintSlot"));
    EXPECT_EQ(Field(bought, "cells"), Field(before, "cells")) << "a hint moves nothing";
    const json hint = Field(bought, "hint");
    ASSERT_TRUE(hint.is_array() && hint.size() == 4) << hint.dump();
    const int i = hint[0], j = hint[1], k = hint[2], l = hint[3];
    // The marked move takes a cell that stands on the board to a free slot.
    const json cells = Field(bought, "cells");
    auto standsAt = [&cells](int a, int b) {
        return std::any_of(cells.begin(), cells.end(),
                           [&](const json& c) { return c[0] == a && c[1] == b; });
    };
    EXPECT_TRUE(standsAt(i, j));
    EXPECT_FALSE(standsAt(k, l));

    const fs::path followed = dir / "followed.vxs";
    {
        std::ifstream script(fs::path(VEXALON_SCENARIOS) / "hint.vxs");
        std::ofstream out(followed);
        out << script.rdbuf() << "move " << i << ' ' << j << ' ' << k << ' ' << l
            << "\nwait 2\nstate\n";
    }
    Outcome after = Play(followed.string(), options, "second");
    ASSERT_TRUE(Completed(after, 4));
    EXPECT_EQ(Field(after.states[2], "hint"), hint) << "the same seed, the same hint";
    const json& moved = after.states[3];
    EXPECT_TRUE(Field(moved, "hint").is_null());
    EXPECT_FALSE(Active(moved, "hintCell"));
    EXPECT_FALSE(Active(moved, "hintSlot"));
    EXPECT_NE(Field(moved, "cells"), Field(bought, "cells"));
    EXPECT_EQ(IntOf(moved, "hintLevel"), 1);
}

TEST_F(ScenarioTest, TooFewCoinsOpenTheShopAndClosingItReopensTheBonusPopup) {
    Outcome o =
        Play("shop.vxs", {"--seed", "5", "--pref", "tutorialProgress=1", "--pref", "coins=10"});
    ASSERT_TRUE(Completed(o, 3));
    const json& popup = o.states[0];
    EXPECT_EQ(StateOf(popup), "IN_GAME");
    EXPECT_TRUE(Active(popup, "hammerBonus"));

    const json& shop = o.states[1];
    EXPECT_EQ(StateOf(shop), "SHOP");
    EXPECT_TRUE(Active(shop, "shop"));
    EXPECT_FALSE(Active(shop, "hammerBonus"));
    EXPECT_EQ(IntOf(shop, "coins"), 10);  // refused, not spent
    EXPECT_EQ(IntOf(shop, "cellsOnField"), IntOf(popup, "cellsOnField"));
    EXPECT_EQ(PrefOf(shop, "hummerBonusLevel"), 0);

    const json& back = o.states[2];
    EXPECT_EQ(StateOf(back), "IN_GAME");
    EXPECT_FALSE(Active(back, "shop"));
    EXPECT_TRUE(Active(back, "hammerBonus"));
}

// --- The back key ---

TEST_F(ScenarioTest, TheBackKeyClosesTheTopmostThingOnly) {
    Outcome o = Play("back-key.vxs",
                     {"--seed", "5", "--pref", "tutorialProgress=1", "--pref", "coins=1000"});
    ASSERT_TRUE(Completed(o, 7));
    EXPECT_EQ(StateOf(o.states[0]), "MAIN_MENU");
    EXPECT_TRUE(Active(o.states[0], "quitRequest"));
    // A second press closes the quit dialog and nothing else.
    EXPECT_EQ(StateOf(o.states[1]), "MAIN_MENU");
    EXPECT_FALSE(Active(o.states[1], "quitRequest"));
    EXPECT_TRUE(Active(o.states[1], "mainScreen"));
    // In a game it pauses; paused it resumes.
    EXPECT_EQ(StateOf(o.states[2]), "PAUSED");
    EXPECT_TRUE(Active(o.states[2], "pauseMenu"));
    EXPECT_EQ(StateOf(o.states[3]), "IN_GAME");
    EXPECT_FALSE(Active(o.states[3], "pauseMenu"));

    const json& popup = o.states[4];
    EXPECT_TRUE(Active(popup, "undoBonus"));
    // A button under the open popup does not respond to a tap.
    const json& covered = o.states[5];
    EXPECT_EQ(StateOf(covered), "IN_GAME");
    EXPECT_FALSE(Active(covered, "pauseMenu"));
    EXPECT_TRUE(Active(covered, "undoBonus"));
    // With a popup open only the popup closes: no pause, nothing bought.
    const json& closed = o.states[6];
    EXPECT_EQ(StateOf(closed), "IN_GAME");
    EXPECT_FALSE(Active(closed, "undoBonus"));
    EXPECT_FALSE(Active(closed, "pauseMenu"));
    EXPECT_EQ(IntOf(closed, "undo"), IntOf(popup, "undo"));
    EXPECT_EQ(IntOf(closed, "coins"), IntOf(popup, "coins"));
}

// Every button shown stays answering, whatever came before: pauses, back presses, taps on a
// panel that slides away.

// No handler ended with the state machine's refusal.
::testing::AssertionResult NoRefusedTrigger(const std::string& log) {
    if (log.find(" trigger!") == std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a refused trigger in the log:\n" << log;
}

TEST_F(ScenarioTest, HomeAnswersAfterAPauseInTheShopOverTheGameOverScreen) {
    Outcome o = Play("shop-over-game-over.vxs",
                     {"--seed", "7", "--pref", "tutorialProgress=1", "--pref", "coins=100"});
    ASSERT_TRUE(Completed(o, 4));
    ASSERT_EQ(StateOf(o.states[0]), "GAME_OVER");
    const int coins = IntOf(o.states[0], "coins");
    ASSERT_LT(coins, 500);
    EXPECT_EQ(StateOf(o.states[1]), "SHOP");
    const json& back = o.states[2];
    EXPECT_EQ(StateOf(back), "GAME_OVER");
    EXPECT_TRUE(Active(back, "HomeButton"));
    EXPECT_FALSE(Active(back, "lockImage"));
    // The pause in the shop started a second lose sequence, whose advert took this tap.
    EXPECT_EQ(StateOf(o.states[3]), "MAIN_MENU") << o.states[3].dump();
    for (const json& s : o.states) EXPECT_EQ(IntOf(s, "coins"), coins) << s.dump();
    EXPECT_TRUE(NoRefusedTrigger(o.log));
}

TEST_F(ScenarioTest, TapsOnASlidingPausePanelAndTheBackKeyOnGameOverAreRefusedQuietly) {
    Outcome o = Play("pause-panel-taps.vxs", {"--seed", "4", "--pref", "tutorialProgress=1"});
    ASSERT_TRUE(Completed(o, 4));
    // Home tapped as the panel slid away once swapped the screens for the main one and threw.
    const json& game = o.states[0];
    EXPECT_EQ(StateOf(game), "IN_GAME");
    EXPECT_TRUE(Active(game, "inGameUI"));
    EXPECT_FALSE(Active(game, "mainScreen"));
    EXPECT_FALSE(Active(game, "pauseMenu"));
    EXPECT_FALSE(Active(game, "lockImage"));
    EXPECT_GT(IntOf(game, "cellsOnField"), 0);
    EXPECT_EQ(StateOf(o.states[1]), "GAME_OVER");
    EXPECT_EQ(StateOf(o.states[2]), "GAME_OVER");
    EXPECT_TRUE(Active(o.states[2], "HomeButton"));
    EXPECT_EQ(StateOf(o.states[3]), "MAIN_MENU");
    EXPECT_TRUE(NoRefusedTrigger(o.log));
}

TEST_F(ScenarioTest, SettingsOpenedFromThePausePanelCloseBackOntoIt) {
    Outcome o = Play("settings-from-pause.vxs", {"--seed", "4", "--pref", "tutorialProgress=1"});
    ASSERT_TRUE(Completed(o, 4));
    EXPECT_EQ(StateOf(o.states[0]), "PAUSED");
    EXPECT_TRUE(Active(o.states[0], "settingsMenu"));
    // By the close button, then by the back key.
    for (const json& closed : {o.states[1], o.states[2]}) {
        EXPECT_EQ(StateOf(closed), "PAUSED");
        EXPECT_TRUE(Active(closed, "pauseMenu"));
        EXPECT_TRUE(Active(closed, "ResumeButton"));
        EXPECT_FALSE(Active(closed, "settingsMenu"));
    }
    EXPECT_EQ(StateOf(o.states[3]), "IN_GAME");
    EXPECT_FALSE(Active(o.states[3], "lockImage"));
}

TEST_F(ScenarioTest, TheTutorialIsSkippedByTheBackKeyOrItsSkip) {
    Outcome o = Play("tutorial-skip.vxs", {});
    ASSERT_TRUE(Completed(o, 5));
    EXPECT_EQ(StateOf(o.states[0]), "TUTORIAL");
    EXPECT_TRUE(Active(o.states[0], "SkipTutorial"));
    // The back key asks first; saying no keeps the tutorial as it was.
    EXPECT_TRUE(Active(o.states[1], "skipTutorialRequest"));
    EXPECT_EQ(StateOf(o.states[1]), "TUTORIAL");
    EXPECT_EQ(StateOf(o.states[2]), "TUTORIAL");
    EXPECT_FALSE(Active(o.states[2], "skipTutorialRequest"));
    EXPECT_TRUE(Active(o.states[2], "tutorial_1"));
    EXPECT_TRUE(Active(o.states[3], "skipTutorialRequest"));
    // Skipped, it counts as passed: the game plays on, with its own buttons.
    const json& game = o.states[4];
    EXPECT_EQ(StateOf(game), "IN_GAME");
    EXPECT_EQ(PrefOf(game, "tutorialProgress"), 1);
    EXPECT_GT(IntOf(game, "cellsOnField"), IntOf(o.states[0], "cellsOnField"));
    EXPECT_TRUE(Active(game, "PauseButton"));
    EXPECT_FALSE(Active(game, "SkipTutorial"));
    EXPECT_FALSE(Active(game, "tutorial_1"));
    EXPECT_FALSE(Active(game, "lockImage"));
}

// Random bursts of taps, back presses, pauses and focus losses over every screen once left a
// popup over the pause panel, a blocker over nothing, buttons that threw, and an advert over
// the game-over screen. Each storm prints one line; none may find anything.
struct StormCase {
    const char* script;
    std::vector<std::string> options;
    const char* mustVisit;  // a state the storms must reach
};

class StormTest : public ScenarioTest, public ::testing::WithParamInterface<StormCase> {};

TEST_P(StormTest, AStormOfInterruptionsLeavesEveryScreenAnswering) {
    const StormCase& c = GetParam();
    Outcome o = Play(c.script, c.options);
    ASSERT_TRUE(Completed(o, 2));
    bool visited = false;
    int shopsOverGameOver = 0;
    for (const json& storm : o.states) {
        ASSERT_TRUE(storm.contains("violations")) << storm.dump();
        EXPECT_TRUE(storm.at("violations").empty()) << storm.dump(1);
        EXPECT_EQ(storm.at("checks"), storm.at("steps"));
        for (const json& state : storm.at("states")) visited = visited || state == c.mustVisit;
        shopsOverGameOver += storm.at("shopOverGameOver").get<int>();
    }
    EXPECT_TRUE(visited) << "no storm reached " << c.mustVisit;
    if (std::string(c.script) == "storm-game-over.vxs") {
        EXPECT_GT(shopsOverGameOver, 0) << "the shop never came over the game-over screen";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Interruptions, StormTest,
    ::testing::Values(
        StormCase{"storm-menu.vxs", {"--seed", "1", "--pref", "tutorialProgress=1"}, "PAUSED"},
        StormCase{"storm-game-over.vxs",
                  {"--seed", "5", "--pref", "tutorialProgress=1", "--pref", "coins=100"},
                  "SHOP"},
        StormCase{"storm-rich.vxs",
                  {"--seed", "2", "--pref", "tutorialProgress=1", "--pref", "coins=5000"},
                  "GAME_OVER"},
        StormCase{"storm-tutorial.vxs", {"--seed", "3"}, "TUTORIAL"}),
    [](const ::testing::TestParamInfo<StormCase>& info) {
        std::string name = info.param.script;
        name = name.substr(0, name.find('.'));
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

// --- Leaving and coming back ---

TEST_F(ScenarioTest, AGameLeftFromThePauseMenuContinuesInTheNextRun) {
    Outcome left = Play("leave.vxs", {"--seed", "3", "--pref", "tutorialProgress=1"});
    ASSERT_TRUE(Completed(left, 2));
    const json& game = left.states[0];
    EXPECT_EQ(StateOf(game), "IN_GAME");
    EXPECT_EQ(StateOf(left.states[1]), "MAIN_MENU");

    // Another seed: a new game would look different.
    Outcome again = Play("continue.vxs", {"--seed", "11"});
    ASSERT_TRUE(Completed(again, 1));
    const json& continued = again.states[0];
    EXPECT_EQ(StateOf(continued), "IN_GAME");
    EXPECT_EQ(Field(continued, "cells"), Field(game, "cells"));
    EXPECT_EQ(Field(continued, "next"), Field(game, "next"));
    EXPECT_EQ(IntOf(continued, "score"), IntOf(game, "score"));
    EXPECT_EQ(IntOf(continued, "topScore"), IntOf(game, "topScore"));
    EXPECT_EQ(IntOf(continued, "cellsOnField"), IntOf(game, "cellsOnField"));
}

// --- The daily game ---

json DailyOf(const json& s) {
    auto it = s.find("daily");
    return it == s.end() ? json() : *it;
}

TEST_F(ScenarioTest, TheDailyGameKeepsItsFirstScoreAndLeavesTheFieldsOwnGame) {
    Outcome o = Play("daily.vxs", {"--seed", "3", "--date", "2027-01-03", "--pref",
                                   "tutorialProgress=1", "--pref", "coins=0"});
    ASSERT_TRUE(Completed(o, 8));
    const json& ownGame = o.states[0];
    EXPECT_EQ(ownGame.at("key"), "Square");
    EXPECT_TRUE(Active(o.states[1], "DailyButton"));
    // Left before a point: no record, and the card still offers the day.
    EXPECT_EQ(StateOf(o.states[2]), "MAIN_MENU");
    EXPECT_FALSE(DailyOf(o.states[2]).contains("day"));

    // 2027-01-03 plays Square, in a game of its own.
    const json& first = o.states[3];
    EXPECT_EQ(first.at("key"), "Daily");
    EXPECT_EQ(IntOf(first, "fieldCells"), IntOf(ownGame, "fieldCells"));
    EXPECT_NE(Field(first, "cells"), Field(ownGame, "cells"));
    EXPECT_EQ(DailyOf(first).at("playing"), 20821);
    EXPECT_FALSE(DailyOf(first).contains("day"));

    const json& lost = o.states[4];
    EXPECT_EQ(StateOf(lost), "GAME_OVER");
    ASSERT_GT(IntOf(lost, "score"), 0);
    EXPECT_EQ(DailyOf(lost).at("day"), 20821);
    EXPECT_EQ(DailyOf(lost).at("streak"), 1);
    EXPECT_EQ(DailyOf(lost).at("score"), IntOf(lost, "score"));

    // The replay is the day's game again, and its end does not change the record.
    const json& replay = o.states[5];
    EXPECT_EQ(Field(replay, "cells"), Field(first, "cells"));
    EXPECT_EQ(Field(replay, "next"), Field(first, "next"));
    EXPECT_EQ(DailyOf(o.states[6]), DailyOf(lost));
    EXPECT_TRUE(Active(o.states[6], "DailyButton"));

    // Square's own game was never touched, neither in memory nor in the file.
    const json& back = o.states[7];
    EXPECT_EQ(back.at("key"), "Square");
    EXPECT_EQ(Field(back, "cells"), Field(ownGame, "cells"));
    EXPECT_EQ(Field(back, "next"), Field(ownGame, "next"));
    const std::string saved = ReadAll(dir / "data" / "jsonData.txt");
    EXPECT_EQ(saved.find("Daily"), std::string::npos) << saved;

    // The next day: another field and another game, and the streak goes on.
    Outcome next = Play("daily-again.vxs", {"--seed", "3", "--date", "2027-01-04"});
    ASSERT_TRUE(Completed(next, 2));
    EXPECT_NE(IntOf(next.states[0], "fieldCells"), IntOf(first, "fieldCells"));
    EXPECT_EQ(DailyOf(next.states[1]).at("day"), 20822);
    EXPECT_EQ(DailyOf(next.states[1]).at("streak"), 2);
    EXPECT_EQ(DailyOf(next.states[1]).at("score"), IntOf(next.states[1], "score"));
}

TEST_F(ScenarioTest, TheDailyCardOnTheFirstRunStartsTheLessonFirst) {
    Outcome o = Play("daily-lesson.vxs", {"--date", "2027-01-03"});
    ASSERT_TRUE(Completed(o, 1));
    EXPECT_EQ(StateOf(o.states[0]), "TUTORIAL");
    EXPECT_FALSE(o.states[0].contains("daily"));
}

TEST_F(ScenarioTest, AGameSavedByThePauseOfTheAppContinuesAfterItQuits) {
    Outcome quit = Play("pause-quit.vxs", {"--seed", "9", "--pref", "tutorialProgress=1"});
    ASSERT_TRUE(Completed(quit, 1));
    const json& game = quit.states[0];
    EXPECT_EQ(StateOf(game), "IN_GAME");

    Outcome again = Play("continue.vxs", {"--seed", "10"});
    ASSERT_TRUE(Completed(again, 1));
    const json& continued = again.states[0];
    EXPECT_EQ(Field(continued, "cells"), Field(game, "cells"));
    EXPECT_EQ(Field(continued, "next"), Field(game, "next"));
    EXPECT_EQ(IntOf(continued, "score"), IntOf(game, "score"));
}

// Two copies on one data folder: the second one's older board once wiped the first one's moves.
TEST_F(ScenarioTest, ASecondCopyOnTheDataFolderPlaysWithoutOverwritingTheFirstOnesSaves) {
    const std::vector<std::string> options = {"--pref", "tutorialProgress=1"};
    auto withSeed = [&](const char* seed) {
        std::vector<std::string> o = {"--seed", seed};
        o.insert(o.end(), options.begin(), options.end());
        return o;
    };
    Outcome first = Play("second-copy.vxs", withSeed("3"));
    ASSERT_TRUE(Completed(first, 2));
    EXPECT_FALSE(Active(first.states[0], "notSaving"));
    const fs::path data = dir / "data";
    const std::string saved = ReadAll(data / "jsonData.txt");
    const std::string prefs = ReadAll(data / "prefs.json");
    ASSERT_FALSE(saved.empty());
    ASSERT_FALSE(prefs.empty());

    {
        // The first copy, still running.
        engine::FolderLock running(data.string());
        ASSERT_TRUE(running.Held());
        Outcome second = Play("second-copy.vxs", withSeed("4"));
        ASSERT_TRUE(Completed(second, 2));
        EXPECT_TRUE(Active(second.states[0], "notSaving"));
        EXPECT_FALSE(Active(second.states[1], "notSaving"));
        EXPECT_EQ(StateOf(second.states[1]), "IN_GAME");
        EXPECT_GT(IntOf(second.states[1], "undo"), 0) << "the second copy played no move";
        EXPECT_EQ(ReadAll(data / "jsonData.txt"), saved);
        EXPECT_EQ(ReadAll(data / "jsonData.txt.bak"), saved);
        EXPECT_EQ(ReadAll(data / "prefs.json"), prefs);
        const std::string line = "another copy is running on the data folder";
        const std::size_t at = second.log.find(line);
        EXPECT_NE(at, std::string::npos) << second.log;
        EXPECT_EQ(second.log.find(line, at + 1), std::string::npos) << "said more than once";
    }
    // Once the first copy has gone, the next one saves again.
    Outcome third = Play("second-copy.vxs", withSeed("5"));
    ASSERT_TRUE(Completed(third, 2));
    EXPECT_FALSE(Active(third.states[0], "notSaving"));
    EXPECT_NE(ReadAll(data / "jsonData.txt"), saved);
}

TEST_F(ScenarioTest, TheMuteSwitchesSurviveARestartOfTheGame) {
    Outcome muted = Play("mute.vxs", {"--pref", "tutorialProgress=1"});
    ASSERT_TRUE(Completed(muted, 1));
    EXPECT_EQ(muted.states[0].at("prefs").at("SfxOn"), 0);
    EXPECT_EQ(muted.states[0].at("prefs").at("MusicOn"), 0);

    Outcome again = Play("mute-again.vxs", {});
    ASSERT_TRUE(Completed(again, 1));
    EXPECT_EQ(again.states[0].at("prefs").at("SfxOn"), 0);
    EXPECT_EQ(again.states[0].at("prefs").at("MusicOn"), 0);
}

// The lines of the log that hold `part`.
std::vector<std::string> LinesWith(const std::string& log, const std::string& part) {
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

// A data folder whose name is a file's used to end the start with exit status 1.
TEST_F(ScenarioTest, ADataFolderThatCannotBeMadeGivesOneLineAndTheGamePlays) {
    std::ofstream(dir / "taken") << "a file, not a folder";
    Outcome run = Play("leave.vxs", {"--seed", "3", "--pref", "tutorialProgress=1"}, "taken");
    ASSERT_TRUE(Completed(run, 2));
    EXPECT_EQ(StateOf(run.states[0]), "IN_GAME");
    EXPECT_EQ(LinesWith(run.log, "error:").size(), 1u) << Tail(run.log);
    EXPECT_EQ(LinesWith(run.log, "progress is not kept").size(), 1u) << Tail(run.log);
}

// With tutorial.txt a folder, every save said that progress was not kept, though it was.
TEST_F(ScenarioTest, AFileThatCannotBeReplacedGivesOneLineNamingItAndTheSavesAreKept) {
    fs::create_directories(dir / "data" / "tutorial.txt");
    Outcome left = Play("leave.vxs", {"--seed", "3", "--pref", "tutorialProgress=1"});
    ASSERT_TRUE(Completed(left, 2));
    const std::vector<std::string> errors = LinesWith(left.log, "error:");
    ASSERT_EQ(errors.size(), 1u) << Tail(left.log);
    EXPECT_NE(errors[0].find("tutorial.txt"), std::string::npos) << errors[0];
    EXPECT_EQ(LinesWith(left.log, "progress is not kept").size(), 0u) << Tail(left.log);
    Outcome again = Play("continue.vxs", {"--seed", "11"});
    ASSERT_TRUE(Completed(again, 1));
    EXPECT_EQ(Field(again.states[0], "cells"), Field(left.states[0], "cells"));
}

// --- Autoplay ---

TEST_F(ScenarioTest, AutoplayWaitsForATravellingCellBeforeItsNextMove) {
    // The runner's report is one of the game's log lines: the terminal shows them with
    // --verbose.
    Outcome o = Play("autoplay.vxs", {"--seed", "4", "--pref", "tutorialProgress=1", "--verbose"});
    ASSERT_TRUE(Completed(o, 1));
    const json& game = o.states[0];
    EXPECT_EQ(StateOf(game), "IN_GAME");
    EXPECT_EQ(IntOf(game, "undo"), 12);  // every move taken pushed its snapshot
    EXPECT_NE(o.log.find("autoplay made 12 of 12 moves"), std::string::npos) << Tail(o.log);
    EXPECT_GT(IntOf(game, "score"), 0);  // the seed's merges happened
}

// Autoplay never stops while a move is possible: it plays on to a full board and the game-over
// screen. Each seed once lost a move (the runner failed with "was not taken", or waited for
// a cell that stayed off its slot for good).
TEST_F(ScenarioTest, AutoplayPlaysOnToAFullBoard) {
    struct Case {
        const char* script;
        const char* seed;
    };
    for (const Case& c :
         {Case{"autoplay-covered-slot.vxs", "11"}, Case{"autoplay-merged-traveller.vxs", "7"}}) {
        SCOPED_TRACE(std::string(c.script) + ", seed " + c.seed);
        Outcome o = Play(c.script, {"--seed", c.seed, "--pref", "tutorialProgress=1"}, c.script);
        ASSERT_TRUE(Completed(o, 1));
        const json& end = o.states[0];
        EXPECT_EQ(StateOf(end), "GAME_OVER");
        EXPECT_TRUE(Active(end, "gameOverScreen"));
        EXPECT_EQ(IntOf(end, "cellsOnField"), IntOf(end, "fieldCells"));
    }
}

// --- The look of the game ---

// A PNG's pixels as 8-bit RGBA rows; empty (the reason logged) when it cannot be read.
engine::PixelBuffer ReadPng(const fs::path& path) {
    return engine::sdl::SdlRenderBackend::LoadPng(path).value_or(engine::PixelBuffer{});
}

// Same size and every channel of every pixel equal; otherwise how many pixels differ and where
// the first one is.
::testing::AssertionResult SamePixels(const fs::path& expected, const fs::path& actual) {
    engine::PixelBuffer a = ReadPng(expected), b = ReadPng(actual);
    if (a.rgba.empty()) return ::testing::AssertionFailure() << "cannot read " << expected;
    if (b.rgba.empty()) return ::testing::AssertionFailure() << "cannot read " << actual;
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << actual.filename() << " is " << b.width << "x"
                                             << b.height << ", not " << a.width << "x" << a.height;
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        if (!std::equal(a.rgba.begin() + i, a.rgba.begin() + i + 4, b.rgba.begin() + i))
            if (differing++ == 0) first = i / 4;
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.filename() << ": " << differing << " pixels differ, the first at ("
           << first % a.width << ", " << first / a.width << ")";
}

// The README's three pictures, made as the README makes them, against the ones the game drew
// before its drawing and start-up were made lighter: faster art, sleeping while still and
// drawing less must not change a pixel.
TEST_F(ScenarioTest, TheMainScreenAGameAndTheGameOverLookAsBefore) {
    // Once drawing every picture (a copy of the executable without the pictures the build
    // made beside it), once on a fresh data folder that reads the first frame's from those,
    // then again reading them all from the cache the first run kept: all must look as before.
    const fs::path alone = dir / "alone";
    fs::create_directories(alone);
    fs::copy_file(VEXALON_EXECUTABLE, alone / "vexalon");
    ASSERT_TRUE(
        fs::exists(fs::path(VEXALON_EXECUTABLE).parent_path() / "first-start/sprites.cache"));
    for (const std::string data : {"cold", "shipped", "warm"}) {
        SCOPED_TRACE(data);
        const fs::path folder = dir / data;
        fs::create_directories(folder);
        executable = data == "cold" ? (alone / "vexalon").string() : VEXALON_EXECUTABLE;
        ino_t cacheFile = 0, textsFile = 0;
        if (data == "warm") {
            fs::copy_file(dir / "cold" / "sprites.cache", folder / "sprites.cache");
            fs::copy_file(dir / "cold" / "texts.cache", folder / "texts.cache");
            struct stat st {};
            ASSERT_EQ(::stat((folder / "sprites.cache").c_str(), &st), 0);
            cacheFile = st.st_ino;
            ASSERT_EQ(::stat((folder / "texts.cache").c_str(), &st), 0);
            textsFile = st.st_ino;
        }
        const fs::path script = dir / (data + ".vxs");
        {
            std::ofstream out(script);
            out << "wait 1\nchoose Hexagon\nwait 1\nautoplay 12\nwait 1.5\n"
                << "screenshot " << (folder / "in-game.png").string() << "\n"
                << "autoplay 1000\nwait 5\nwait 2\n"
                << "screenshot " << (folder / "game-over.png").string() << "\n"
                << "press HomeButton\nwait 1\n"
                << "screenshot " << (folder / "main-screen.png").string() << "\n";
        }
        Outcome o = Play(script.string(),
                         {"--seed", "4", "--date", "2027-01-03", "--pref", "tutorialProgress=1",
                          "--pref", "coins=240"},
                         data);
        ASSERT_TRUE(Completed(o, 0));
        const fs::path references = fs::path(VEXALON_SOURCE_DIR) / "tests/data/screens";
        for (const char* name : {"main-screen.png", "in-game.png", "game-over.png"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(SamePixels(references / name, folder / name));
        }
        struct stat st {};
        ASSERT_EQ(::stat((folder / "sprites.cache").c_str(), &st), 0);
        // Every picture came from the cache: nothing was drawn, so it was not written again.
        if (data == "warm") {
            EXPECT_EQ(st.st_ino, cacheFile);
            // Nor was a text of the first frame shown made again.
            ASSERT_EQ(::stat((folder / "texts.cache").c_str(), &st), 0);
            EXPECT_EQ(st.st_ino, textsFile);
        }
    }
}

// --- Scripts that fail ---

TEST_F(ScenarioTest, AnUnknownCommandStopsTheScriptBeforeAnythingRuns) {
    Outcome o = Play("unknown-command.vxs", {});
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.states.empty());
    EXPECT_NE(o.log.find("script line 5: unknown command 'jump'"), std::string::npos) << o.log;
}

TEST_F(ScenarioTest, PressingAButtonThatIsNotShownStopsTheScriptAtThatLine) {
    Outcome o = Play("hidden-button.vxs", {"--pref", "tutorialProgress=1"});
    EXPECT_EQ(o.status, 2);
    ASSERT_EQ(o.states.size(), 1u) << Tail(o.log);
    EXPECT_EQ(StateOf(o.states[0]), "MAIN_MENU");
    EXPECT_NE(o.log.find("script line 4: 'press ResumeButton': no active object named "
                         "'ResumeButton'"),
              std::string::npos)
        << o.log;
}

}  // namespace
