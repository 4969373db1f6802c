// Random games played through the real scene (taps, frames, animations, the game-over sequence),
// with undo, the hammer and a second chance, on every field: after every action, once the scene
// has shown it, the drawn board (cells and their labels, the queue, the score, the coins) is the
// board's live game at rest. The moves are drawn from the game's legal moves with a seeded test
// stream.
#include "HeadlessGame.h"
#include "TempFolder.h"
#include "app/GameScene.h"
#include "app/ScenarioRunner.h"
#include "app/SoundDesign.h"
#include "board/GameController.h"
#include "board/HexagonController.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "flow/GameManager.h"
#include "progress/FieldType.h"
#include "progress/GameData.h"
#include "rules/Game.h"
#include "rules/Search.h"

#include <gtest/gtest.h>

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

// One row per i: a cell's value and label ("3:8"), "." a free slot, "#" no slot.
std::string Draw(const Grid<int>& values, const rules::Board& slots) {
    std::ostringstream out;
    for (int i = 0; i < values.Width(); ++i) {
        for (int j = 0; j < values.Height(); ++j) {
            out << (j ? " " : "");
            if (!slots.IsSlot(i, j))
                out << '#';
            else if (values.At(i, j) == 0)
                out << '.';
            else
                out << values.At(i, j) << ':' << HexagonController::LabelOf(values.At(i, j));
        }
        out << '\n';
    }
    return out.str();
}

class ViewFollowsModel : public ::testing::TestWithParam<Shape> {
protected:
    static void SetUpTestSuite() {
        sounds_ = std::make_unique<SoundDesign::Sounds>(SoundDesign::MakeAll());
    }
    static void TearDownTestSuite() { sounds_.reset(); }

    void StartApp(std::uint64_t seed) {
        runner_.reset();
        app_.reset();
        folder_.reset();
        folder_ = std::make_unique<TempFolder>("vexalon-view-follows-model");
        app_ = StartHeadlessGame(folder_->Path() / "data", seed, true, *sounds_);
        runner_ = std::make_unique<scenario::ScenarioRunner>(*app_, out_);
    }

    void TearDown() override {
        runner_.reset();
        app_.reset();
        GameData::UsePreferences(nullptr);
        folder_.reset();
    }

    void Run(const std::string& script) { runner_->Run(scenario::ParseScript(script)); }

    // Still, with the bonus tip put away as a player would, and the score and coin counters
    // (which run for scoreTime after a merge) at their ends.
    void Settle() {
        Run("settle\nwait 0.5");
        if (scenario::FindActiveObject(app_->GetWorld(), "bonusTip")) Run("back\nframes 1\nsettle");
    }

    GameController& Board() const { return *GameController::instance; }
    const rules::Game& Model() const { return *Board().game; }

    // What the scene draws: each cell object's value, with its label checked against it.
    Grid<int> DrawnCells() const {
        const GameController& board = Board();
        Grid<int> values(board.width, board.height, 0);
        for (int i = 0; i < board.width; ++i)
            for (int j = 0; j < board.height; ++j)
                if (const HexagonController* cell = board.cells.At(i, j)) {
                    EXPECT_TRUE(cell->gameObject().ActiveInHierarchy()) << rules::Where({i, j});
                    EXPECT_EQ(cell->i, i);
                    EXPECT_EQ(cell->j, j);
                    // A label that lags its value draws another number than the model's.
                    values.At(i, j) =
                        cell->cellText->text() == HexagonController::LabelOf(cell->CellValue())
                            ? cell->CellValue()
                            : -1;
                }
        return values;
    }
    std::vector<int> DrawnQueue() const {
        std::vector<int> next;
        for (const HexagonController* cell : Board().nextCells) {
            EXPECT_TRUE(cell->gameObject().ActiveInHierarchy()) << "a hidden preview";
            next.push_back(cell->cellText->text() == HexagonController::LabelOf(cell->CellValue())
                               ? cell->CellValue()
                               : -1);
        }
        return next;
    }

    void ExpectDrawnIsModel(const std::string& where) {
        SCOPED_TRACE(where);
        const rules::Game& model = Model();
        ASSERT_FALSE(Board().isSpawning || Board().isCombining) << "the scene is still playing";
        ASSERT_EQ(Draw(DrawnCells(), model.GetBoard()),
                  Draw(model.GetBoard().Cells(), model.GetBoard()));
        EXPECT_EQ(DrawnQueue(), model.Next());
        EXPECT_EQ(GameData::Score(), model.Score());
        EXPECT_EQ(GameData::coins(), startCoins_ + model.CoinsEarned());
        EXPECT_EQ(GameData::MaxCellValue(), model.MaxCellValue());
    }

    static inline std::unique_ptr<SoundDesign::Sounds> sounds_;
    std::unique_ptr<TempFolder> folder_;
    std::unique_ptr<engine::sdl::SdlApp> app_;
    std::unique_ptr<scenario::ScenarioRunner> runner_;
    std::ostringstream out_;
    int startCoins_ = 0;
};

TEST_P(ViewFollowsModel, AfterEveryActionTheDrawnBoardIsTheModelAtRest) {
    const std::string shape = ToString(GetParam());
    int secondChances = 0, undos = 0, hammers = 0;
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE(shape + ", seed " + std::to_string(seed));
        StartApp(seed);
        Run("wait 0.5\nchoose " + shape + "\nwait 1");
        Settle();
        ASSERT_EQ(GameManager::instance->stateMachine.CurrentState(), State::IN_GAME);
        const GameManager& manager = *GameManager::instance;
        // The undo and hammer below are the board's side of their purchases: nothing is paid.
        startCoins_ = GameData::coins() - Model().CoinsEarned();
        ExpectDrawnIsModel("the first spawn");

        std::mt19937 pick(static_cast<std::mt19937::result_type>(seed));
        bool continued = false;
        for (int move = 1; move <= kMovesPerGame; ++move) {
            std::optional<Move> m = DrawMove(Model().GetBoard(), pick);
            if (!m) break;
            const std::string what = "move " + std::to_string(move) + " " + rules::Where(m->from) +
                                     " to " + rules::Where(m->to);
            const std::size_t undoBefore = Model().UndoDepth();
            Run("move " + std::to_string(m->from.i) + " " + std::to_string(m->from.j) + " " +
                std::to_string(m->to.i) + " " + std::to_string(m->to.j) + "\nframes 1");
            ASSERT_EQ(Model().UndoDepth(), undoBefore + 1) << what << ": the move was refused";
            Settle();
            ExpectDrawnIsModel(what);
            if (HasFatalFailure()) return;

            // Now and then the bonuses' board side, as their purchases apply them.
            if (!Model().IsOver() && move % 9 == 0) {
                std::unique_ptr<Command> last = std::move(Board().commands.top());
                Board().commands.pop();
                last->Execute();
                ++undos;
                Settle();
                ExpectDrawnIsModel(what + ", then an undo");
            } else if (!Model().IsOver() && move % 13 == 0) {
                Board().ClearCell(manager.countToClear);
                ++hammers;
                Settle();
                ExpectDrawnIsModel(what + ", then the hammer");
            }
            if (HasFatalFailure()) return;
            if (!Model().IsOver()) continue;

            // The lose sequence, then once a second chance (the coins are the player's part).
            Run("wait 5");
            ASSERT_EQ(manager.stateMachine.CurrentState(), State::GAME_OVER) << what;
            if (continued) break;
            continued = true;
            ++secondChances;
            GameManager::instance->SecondChance();
            Settle();
            ExpectDrawnIsModel(what + ", then a second chance");
            if (HasFatalFailure()) return;
        }
    }
    // The games reached what they are meant to cover.
    EXPECT_GT(undos, 0);
    EXPECT_GT(hammers, 0);
    EXPECT_GT(secondChances, 0) << "no game reached its end";
}

INSTANTIATE_TEST_SUITE_P(EveryField, ViewFollowsModel,
                         ::testing::Values(Shape::Hexagon, Shape::Rectangle, Shape::Square,
                                           Shape::Triangle, Shape::Cross, Shape::CustomField_1,
                                           Shape::CustomField_2, Shape::CustomField_3,
                                           Shape::CustomField_4, Shape::CustomField_5,
                                           Shape::CustomField_6),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(ToString(info.param));
                         });

}  // namespace
