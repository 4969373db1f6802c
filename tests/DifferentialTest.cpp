// The same game twice: played through the real scene by the scenario runner (taps, frames,
// animations, the game-over sequence) and through the rules core alone, from the same seed
// with the same moves. After every move the board, the next-cell queue, the score, the coins
// and game over must agree; so must an undo, the hammer, and a second chance after a lost game. The
// moves are drawn from the core's legal moves with a seeded test stream.
#include "HeadlessGame.h"
#include "app/GameScene.h"
#include "app/ScenarioRunner.h"
#include "app/SoundDesign.h"
#include "progress/FieldType.h"
#include "board/GameController.h"
#include "board/HexagonController.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderBackend.h"
#include "flow/GameManager.h"
#include "flow/ModeController.h"
#include "progress/GameData.h"
#include "rules/Game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSeeds = 6;
// Random moves fill every field well within this, so each game also meets its game over and
// its second chance.
constexpr int kMovesPerGame = 400;

struct Move {
    rules::Coords from, to;
};

// A uniformly drawn cell that can move, then a uniformly drawn slot it reaches.
std::optional<Move> DrawMove(const rules::Board& board, std::mt19937& pick) {
    std::vector<std::pair<rules::Coords, std::vector<rules::Coords>>> movable;
    for (int i = 0; i < board.Width(); ++i)
        for (int j = 0; j < board.Height(); ++j) {
            if (!board.HasCell(i, j)) continue;
            rules::PathSearch search(board, {i, j});
            std::vector<rules::Coords> targets;
            for (int k = 0; k < board.Width(); ++k)
                for (int l = 0; l < board.Height(); ++l)
                    if (board.IsFree(k, l) && search.Reaches({k, l})) targets.emplace_back(k, l);
            if (!targets.empty()) movable.emplace_back(rules::Coords(i, j), std::move(targets));
        }
    if (movable.empty()) return std::nullopt;
    const auto& [from, targets] =
        movable[std::uniform_int_distribution<std::size_t>(0, movable.size() - 1)(pick)];
    return Move{from,
                targets[std::uniform_int_distribution<std::size_t>(0, targets.size() - 1)(pick)]};
}

std::string Draw(const Grid<int>& values) {
    std::ostringstream out;
    for (int i = 0; i < values.Width(); ++i) {
        for (int j = 0; j < values.Height(); ++j) out << (j ? " " : "") << values.At(i, j);
        out << '\n';
    }
    return out.str();
}

class SceneAgainstCore : public ::testing::TestWithParam<Shape> {
protected:
    static void SetUpTestSuite() {
        sounds_ = std::make_unique<SoundDesign::Sounds>(SoundDesign::MakeAll());
    }
    static void TearDownTestSuite() { sounds_.reset(); }

    void StartApp(std::uint64_t seed) {
        runner_.reset();
        app_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
        dir_ = std::filesystem::temp_directory_path() /
               ("vexalon-differential-" + std::to_string(::getpid()) + "-" + ToString(GetParam()) +
                "-" + std::to_string(seed));
        app_ = StartHeadlessGame(dir_, seed, true, *sounds_);
        runner_ = std::make_unique<scenario::ScenarioRunner>(*app_, out_);
    }

    void TearDown() override {
        runner_.reset();
        app_.reset();
        GameData::UsePreferences(nullptr);
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    void Run(const std::string& script) { runner_->Run(scenario::ParseScript(script)); }

    // Still, with the bonus tip put away as a player would, and the score and coin counters
    // (which run for scoreTime after a merge) at their ends.
    void Settle() {
        Run("settle\nwait 0.5");
        if (scenario::FindActiveObject(app_->GetWorld(), "bonusTip")) Run("back\nframes 1\nsettle");
    }

    GameController& Board() const { return *GameController::instance; }

    // The scene's cell objects, not the rules board it keeps beside them.
    Grid<int> SceneCells() const {
        const GameController& board = Board();
        Grid<int> values(board.width, board.height, 0);
        for (int i = 0; i < board.width; ++i)
            for (int j = 0; j < board.height; ++j)
                if (const HexagonController* cell = board.cells.At(i, j))
                    values.At(i, j) = cell->CellValue();
        return values;
    }
    std::vector<int> SceneQueue() const {
        std::vector<int> next;
        for (const HexagonController* cell : Board().nextCells) next.push_back(cell->CellValue());
        return next;
    }

    void ExpectSame(const rules::Game& core, const std::string& where) {
        SCOPED_TRACE(where);
        ASSERT_EQ(Draw(SceneCells()), Draw(core.GetBoard().Cells()));
        EXPECT_EQ(Board().cellsOnField(), core.GetBoard().CellsOnField());
        EXPECT_EQ(SceneQueue(), core.Next());
        EXPECT_EQ(GameData::Score(), core.Score());
        EXPECT_EQ(GameData::coins(), core.CoinsEarned());
        EXPECT_EQ(GameData::MaxCellValue(), core.MaxCellValue());
        EXPECT_EQ(Board().CheckIfGameOver(), core.IsOver());
    }

    static inline std::unique_ptr<SoundDesign::Sounds> sounds_;
    std::filesystem::path dir_;
    std::unique_ptr<engine::sdl::SdlApp> app_;
    std::unique_ptr<scenario::ScenarioRunner> runner_;
    std::ostringstream out_;
};

TEST_P(SceneAgainstCore, TheSameSeedAndMovesGiveTheSameGame) {
    const std::string shape = ToString(GetParam());
    int movesMade = 0, secondChances = 0;
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE(shape + ", seed " + std::to_string(seed));
        StartApp(seed);
        Run("wait 0.5\nchoose " + shape + "\nwait 1");
        Settle();
        ASSERT_EQ(GameManager::instance->stateMachine.CurrentState(), State::IN_GAME);
        const GameManager& manager = *GameManager::instance;
        rules::Game core(Board().RuleSettings(),
                         rules::Board::FromLayout(manager.currentField->field), seed);
        core.NewGame();
        ExpectSame(core, "the first spawn");

        std::mt19937 pick(static_cast<std::mt19937::result_type>(seed));
        bool continued = false;
        for (int move = 1; move <= kMovesPerGame; ++move) {
            std::optional<Move> m = DrawMove(core.GetBoard(), pick);
            if (!m) break;
            const std::string what = "move " + std::to_string(move) + " " + rules::Where(m->from) +
                                     " to " + rules::Where(m->to);
            const std::size_t undoBefore = Board().commands.size();
            Run("move " + std::to_string(m->from.i) + " " + std::to_string(m->from.j) + " " +
                std::to_string(m->to.i) + " " + std::to_string(m->to.j) + "\nframes 1");
            ASSERT_EQ(Board().commands.size(), undoBefore + 1) << what << ": the scene refused it";
            ASSERT_TRUE(core.Move(m->from, m->to)) << what;
            Settle();
            ++movesMade;
            ExpectSame(core, what);
            if (HasFatalFailure()) return;

            // Now and then the bonuses' board side, as their purchases apply them.
            if (!core.IsOver() && move % 9 == 0) {
                std::unique_ptr<Command> last = std::move(Board().commands.top());
                Board().commands.pop();
                last->Execute();
                ASSERT_TRUE(core.Undo());
                Settle();
                ExpectSame(core, what + ", then an undo");
            } else if (!core.IsOver() && move % 13 == 0) {
                Board().ClearCell(manager.countToClear);
                core.Hammer(manager.countToClear);
                Settle();
                ExpectSame(core, what + ", then the hammer");
            }
            if (HasFatalFailure()) return;
            if (!core.IsOver()) continue;

            // The lose sequence, then once a second chance (the coins are the player's part).
            Run("wait 5");
            ASSERT_EQ(manager.stateMachine.CurrentState(), State::GAME_OVER) << what;
            if (continued) break;
            continued = true;
            ++secondChances;
            GameManager::instance->SecondChance();
            core.SecondChance();
            Settle();
            ExpectSame(core, what + ", then a second chance");
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GT(movesMade, kSeeds * 5);
    EXPECT_GT(secondChances, 0) << "no game reached its end";
    std::cout << shape << ": " << movesMade << " moves, " << secondChances << " second chances\n";
}

INSTANTIATE_TEST_SUITE_P(EveryField, SceneAgainstCore,
                         ::testing::Values(Shape::Hexagon, Shape::Rectangle, Shape::Square,
                                           Shape::Triangle, Shape::Cross, Shape::CustomField_1,
                                           Shape::CustomField_2, Shape::CustomField_3,
                                           Shape::CustomField_4, Shape::CustomField_5,
                                           Shape::CustomField_6),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(ToString(info.param));
                         });

}  // namespace
