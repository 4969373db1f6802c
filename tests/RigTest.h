// The test fixtures on the board rig (tests/BoardRig.h), one for each kind of test: the bare
// board, the board with the bonus handler, the whole small scene with the screens, and whole
// runs of the program. Each fails a test on any error logged that it did not allow.
#pragma once

#include "BoardRig.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Public throughout, so that tables of cases can reach the scene from their lambdas.
class RigTest : public ::testing::Test {
public:
    rig::LogCapture log;

    // An error line containing `part` is expected in this test.
    void AllowError(std::string part) { allowed_.push_back(std::move(part)); }
    bool Logged(std::string_view part, std::size_t from = 0) const {
        return log.Has(part, {}, from);
    }
    bool LoggedExactly(std::string_view line, std::size_t from = 0) const {
        return log.HasExactly(line, from);
    }
    std::size_t LogMark() const { return log.Mark(); }

protected:
    void TearDown() override {
        for (const std::string& line : log.Errors()) {
            bool allowed = false;
            for (const std::string& part : allowed_)
                allowed = allowed || line.find(part) != std::string::npos;
            if (!allowed) ADD_FAILURE() << "unexpected error logged: " << line;
        }
    }

private:
    std::vector<std::string> allowed_;
};

// A game manager in IN_GAME for a player past the tutorial and a board laid out by Build, at
// 60 frames a second.
class BoardTest : public RigTest, public rig::BoardRig {
public:
    static constexpr float kStep = 1.0f / 60;

    static Options BoardOptions() {
        Options o;
        o.step = kStep;
        o.inGame = true;
        return o;
    }
    // The board's options with one more part of the scene, as `With(&Options::sound)`.
    static Options With(bool Options::*part) {
        Options o = BoardOptions();
        o.*part = true;
        return o;
    }
    explicit BoardTest(Options options = BoardOptions()) : BoardRig(std::move(options)) {}
};

// The board with the bonus handler; the saved progress starts empty.
class GameTest : public BoardTest {
public:
    GameTest() : BoardTest(With(&Options::commands)) {}

    // The pictured field under a shape's key, with an empty record, as a first game has.
    void UseKey(const std::string& key) {
        manager->key = key;
        GameData::gameProperties[key];
    }
};

// The whole small scene with the screens, at 16 frames a second; a second settles every panel
// and notice. The tutorial counts as finished unless a fixture says otherwise, so that a mode
// button starts a game at once.
class ScreenTest : public RigTest, public rig::BoardRig {
public:
    static constexpr float kStep = 1.0f / 16;

    explicit ScreenTest(int tutorialProgress = 1) : BoardRig(ScreenOptions(tutorialProgress)) {}

    // --- Reaching the states the way a player does ---
    void StartGame() {
        modeButton->Click();
        Frames(1);
        ASSERT_EQ(Now(), State::IN_GAME);
        Settle();
    }
    // As the board does when its last free slot fills.
    void LoseGame() {
        FillBoard();
        manager->GameOver();
        RunFor(2);
        ASSERT_EQ(Now(), State::GAME_OVER);
    }
    // Full as the rules count it; the cell objects are left as they are.
    void FillBoard() {
        for (int i = 0; i < board->RulesBoard().Width(); ++i)
            for (int j = 0; j < board->RulesBoard().Height(); ++j)
                if (board->RulesBoard().IsFree(i, j)) board->RulesBoard().Set(i, j, 1);
    }
    HexagonController* AnyCell() const {
        for (int i = 0; i < board->width; ++i)
            for (int j = 0; j < board->height; ++j)
                if (At(i, j)) return At(i, j);
        return nullptr;
    }
    bool BoardTakesTaps() const { return ui->gameCanvas->blocksRaycasts(); }

private:
    static Options ScreenOptions(int tutorialProgress) {
        Options o;
        o.step = kStep;
        o.settleSeconds = 1;
        o.tutorialProgress = tutorialProgress;
        o.sound = true;
        o.screens = true;
        return o;
    }
};

// Whole runs of the program on one data folder, one after the other.
class GameRunTest : public RigTest {
public:
    rig::TempFolder folder{"run"};
    std::optional<rig::BoardRig> run;

    rig::BoardRig& Start(std::optional<int> tutorialProgress = 1, std::uint64_t seed = 7,
                         engine::FileWriter::Mode writes = engine::FileWriter::Mode::Now) {
        run.reset();
        run.emplace(rig::BoardRig::RunOn(folder.str(), tutorialProgress, seed, writes));
        return *run;
    }

protected:
    // The run ends first, so that what its end logs is checked too.
    void TearDown() override {
        run.reset();
        RigTest::TearDown();
    }
};
