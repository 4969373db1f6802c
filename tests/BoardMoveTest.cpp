// Moving a cell in the scene: the refusal behind a wall, the travel,
// moves refused while the board is busy, a selection gone stale, the undo snapshot, and the
// index checks at the board's entry points.
#include "RigTest.h"
#include "board/Pool.h"
#include "fx/UITweenScale.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Coords = GameController::Coords;

std::string Path(const std::vector<Coords>& way) {
    std::string text;
    for (const Coords& c : way) text += "(" + std::to_string(c.i) + "," + std::to_string(c.j) + ")";
    return text.empty() ? "none" : text;
}

// The path search and its tie-breaking are rules: RulesPath in RulesBoardTest.cpp.

TEST_F(BoardTest, BlockedMoveShowsTheMarkersForBlockingTimeAndChangesNothing) {
    Build(R"(. 1 . .
             . . . .
             5 # 5 5
             . . . .)",
          {6, 7, 8});
    std::string before = Picture();
    std::vector<HexagonController*> queue(board->nextCells.begin(), board->nextCells.end());
    Move(0, 1, 3, 2);

    EXPECT_TRUE(board->blockedCell->ActiveSelf());
    EXPECT_TRUE(board->blockedLine->ActiveSelf());
    EXPECT_TRUE(board->blockedImage->ActiveSelf());
    EXPECT_EQ(board->blockedCell->Position(), board->backField.At(3, 2)->gameObject().Position());
    EXPECT_EQ(board->selection.i, -1);

    // The first frame's time is counted inside the tap.
    const int shown = static_cast<int>(board->blockingTime / kStep);
    Frames(shown - 2);
    EXPECT_TRUE(board->blockedCell->ActiveSelf());
    Frames(3);
    EXPECT_FALSE(board->blockedCell->ActiveSelf());
    EXPECT_FALSE(board->blockedLine->ActiveSelf());
    EXPECT_FALSE(board->blockedImage->ActiveSelf());

    RunFor(1);
    EXPECT_EQ(Picture(), before);
    EXPECT_TRUE(board->commands.empty());
    EXPECT_EQ(std::vector<HexagonController*>(board->nextCells.begin(), board->nextCells.end()),
              queue);
    EXPECT_FALSE(board->isSpawning);
}

TEST_F(BoardTest, TheMovingCellVisitsEverySlotCentreAtMovingTimePerStep) {
    Build(R"(. . . .
             . 1 . .
             . . . .)",
          {6, 7, 8});
    HexagonController* cell = At(1, 1);
    const engine::Vec2 middle = board->generator.CellPosition(1, 2).xy();
    const engine::Vec2 target = board->generator.CellPosition(1, 3).xy();
    ASSERT_EQ(Path(board->FindShortcut(1, 1, 1, 3)), "(1,2)(1,3)");

    Move(1, 1, 1, 3);
    // The board changes at once, while the cell is still seen travelling; the target keeps
    // its tile until the cell covers it.
    EXPECT_EQ(At(1, 3), cell);
    EXPECT_EQ(At(1, 1), nullptr);
    EXPECT_EQ(TileAlpha(1, 1), 255);
    EXPECT_GT(TileAlpha(1, 3), 0);
    EXPECT_TRUE(cell->particlesOnMove->gameObject().ActiveSelf());
    EXPECT_EQ(cell->cellImage->color().a, 0);

    auto near = [](engine::Vec2 a, engine::Vec2 b) { return (a - b).Length() < 1e-3f; };
    bool passedMiddle = false;
    int frames = 0;
    bool tileShownOnTheWay = true;
    while (!near(cell->gameObject().AnchoredPosition(), target) && frames < 200) {
        tileShownOnTheWay = tileShownOnTheWay && TileAlpha(1, 3) > 0;
        world.Step(kStep);
        ++frames;
        passedMiddle = passedMiddle || near(cell->gameObject().AnchoredPosition(), middle);
    }
    EXPECT_TRUE(passedMiddle);
    EXPECT_TRUE(tileShownOnTheWay) << "the target's tile vanished before the cell arrived";
    EXPECT_NEAR(frames, 2 * board->movingTime / kStep, 2);
    Frames(2);
    EXPECT_EQ(TileAlpha(1, 3), 0) << "the arrived cell does not cover its tile";
    EXPECT_FALSE(cell->particlesOnMove->gameObject().ActiveSelf());
    EXPECT_EQ(cell->cellText->color(), cell->textColor);
}

enum class Busy { Spawning, Combining, SpawnDue };

class MoveWhileBusy : public BoardTest, public ::testing::WithParamInterface<Busy> {};

TEST_P(MoveWhileBusy, IsIgnoredAndClearsTheSelection) {
    Build(R"(1 1 1 . .
             . . . . .
             . . . 4 .)",
          {1, 6, 7});
    HexagonController* mover = At(2, 3);
    if (GetParam() == Busy::Spawning) {
        board->SpawnCells();
        ASSERT_TRUE(board->isSpawning);
    } else if (GetParam() == Busy::Combining) {
        Place(0, 3, 1);
        ASSERT_TRUE(board->CombineCells(0, 3));
    } else {
        // A move that merges nothing: its spawn is still to be shown for a tenth of a second.
        Move(0, 0, 1, 0);
        ASSERT_TRUE(board->spawnDue);
    }
    const std::size_t undos = board->commands.size();
    Move(2, 3, 2, 4);
    EXPECT_EQ(board->selection.i, -1);
    EXPECT_EQ(board->selection.j, -1);
    EXPECT_EQ(At(2, 3), mover);
    EXPECT_EQ(board->commands.size(), undos);
    Settle();
    EXPECT_EQ(At(2, 3), mover);
    EXPECT_EQ(board->commands.size(), undos);
    EXPECT_EQ(Standing(), board->cellsOnField()) << "the scene shows what the model holds";
}

INSTANTIATE_TEST_SUITE_P(Board, MoveWhileBusy,
                         ::testing::Values(Busy::Spawning, Busy::Combining, Busy::SpawnDue),
                         [](const ::testing::TestParamInfo<Busy>& info) {
                             switch (info.param) {
                                 case Busy::Spawning:
                                     return std::string("Spawning");
                                 case Busy::Combining:
                                     return std::string("Combining");
                                 case Busy::SpawnDue:
                                     break;
                             }
                             return std::string("SpawnDue");
                         });

// --- A selection gone stale: the cell selected, then gone before the slot is tapped ---

class SelectedCellGoneBeforeSlotTap : public BoardTest {
protected:
    // What leaving a game does to the board: every cell and tile back to its pool.
    void LeaveGame() {
        for (int i = 0; i < board->width; ++i)
            for (int j = 0; j < board->height; ++j) {
                if (HexagonController* cell = At(i, j)) board->PasteToPool(*cell);
                board->cells.At(i, j) = nullptr;
                if (ButtonController* tile = board->backField.At(i, j)) {
                    tile->gameObject().SetActive(false);
                    board->pool->field.push_back(&tile->gameObject());
                }
            }
        for (HexagonController* preview : board->nextCells) board->PasteToPool(*preview);
        board->nextCells.clear();
        while (!board->commands.empty()) board->commands.pop();
        board->RulesBoard().ClearAll();
    }

    void ExpectRefusedQuietly(const std::string& before) {
        EXPECT_EQ(board->selection.i, -1);
        EXPECT_EQ(board->selection.j, -1);
        EXPECT_TRUE(board->commands.empty());
        RunFor(1);
        EXPECT_EQ(Picture(), before);
        EXPECT_TRUE(board->commands.empty());
    }
};

TEST_F(SelectedCellGoneBeforeSlotTap, MergedAway) {
    Build(R"(1 1 1 . .
             . . . . .
             . . . . .)",
          {1});
    TapCell(0, 1);
    // A cell arriving at (0, 3) completes the group: the selected cell flows into it.
    Place(0, 3, 1);
    ASSERT_TRUE(board->CombineCells(0, 3));
    Settle();
    ASSERT_EQ(At(0, 1), nullptr);
    std::string before = Picture();
    TapSlot(2, 2);
    ExpectRefusedQuietly(before);
}

TEST_F(SelectedCellGoneBeforeSlotTap, ClearedByTheHammerAndTheSlotFilledAgain) {
    Build(R"(1 5 1 . .
             . . . . .
             . . . . .)",
          {6, 7, 8});
    TapCell(0, 1);
    HexagonController* selected = At(0, 1);
    // The hammer's removal of one cell.
    board->cells.At(0, 1) = nullptr;
    board->TransparentBackCell(0, 1, 255);
    board->RulesBoard().Clear(0, 1);
    selected->OnClearCell();
    // Another cell now stands where the selected one stood.
    Place(0, 1, 3);
    std::string before = Picture();
    TapSlot(2, 2);
    ExpectRefusedQuietly(before);
}

TEST_F(SelectedCellGoneBeforeSlotTap, GameLeft) {
    Build(R"(1 5 . .
             . . . .)",
          {6, 7, 8});
    TapCell(0, 1);
    LeaveGame();
    Build(R"(. 2 . .
             . . . .)",
          {6, 7, 8});
    std::string before = Picture();
    TapSlot(1, 2);
    ExpectRefusedQuietly(before);
}

// --- Undo snapshot ---

TEST_F(BoardTest, UndoAfterAMoveWithoutMergePutsBackTheBoardAndTheQueue) {
    Build(R"(1 2 . .
             . . . .
             . 3 . .)",
          {5, 6, 7});
    std::string before = Picture();
    Move(2, 1, 1, 3);
    Settle();
    ASSERT_EQ(board->cellsOnField(), 6) << Picture();
    ASSERT_EQ(board->commands.size(), 1u);

    std::unique_ptr<Command> undo = std::move(board->commands.top());
    board->commands.pop();
    undo->Execute();
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(board->cellsOnField(), 3);
    EXPECT_EQ(NextValues(), (std::vector<int>{5, 6, 7}));
    for (int i = 0; i < board->width; ++i)
        for (int j = 0; j < board->height; ++j)
            EXPECT_EQ(TileAlpha(i, j) > 0, At(i, j) == nullptr) << i << "," << j;
}

TEST_F(BoardTest, UndoSnapshotThatDoesNotFitTheBoardIsRefusedWholesale) {
    Build(R"(1 2 .
             . . #)",
          {5});
    std::string before = Picture();
    EXPECT_THROW(board->UndoField(Grid<int>(3, 3, 1)), std::invalid_argument);
    // Values everywhere, one of them where there is no slot: nothing may be applied.
    Grid<int> onAHole(2, 3, 4);
    EXPECT_THROW(board->UndoField(onAHole), std::invalid_argument);
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(board->cellsOnField(), 2);
}

// --- Index checks at the entry points ---

TEST_F(BoardTest, EntryPointsRejectPositionsOffTheBoard) {
    Build(R"(1 . .
             . . #)");
    EXPECT_THROW(board->FindShortcut(0, 0, 2, 0), std::out_of_range);
    EXPECT_THROW(board->FindShortcut(-1, 0, 1, 1), std::out_of_range);
    EXPECT_THROW(board->TransparentBackCell(0, 3, 255), std::out_of_range);
    EXPECT_THROW(board->TransparentBackCell(1, 2, 255), std::logic_error);
}

TEST_F(BoardTest, AMoveOntoAnOccupiedSlotIsRefusedWithAClearError) {
    Build(R"(1 . 2
             . . .)",
          {5, 6, 7});
    AllowError("is not a free slot");
    std::string before = Picture();
    board->StartCoroutine(GameController::ChangePos(0, 0, 0, 2), "ChangePos");
    EXPECT_TRUE(Logged("ChangePos: (0, 2) is not a free slot"));
    RunFor(1);
    EXPECT_EQ(Picture(), before);
    EXPECT_TRUE(board->commands.empty());
}

// --- Taps on a taken slot ---

// The tile of a taken slot still takes taps in two moments: under a cell still on its way
// there, and (in a board built by hand) under any cell. Either tap is a refused move, with
// nothing logged as an error.
TEST_F(BoardTest, TappingTheSlotOfACellStillOnItsWayIsRefusedQuietly) {
    // The cell at (0, 0) travels five steps along row 0; nothing spawns after it.
    Build(R"(1 . . . . .
             . . . . . .
             3 . . . . .)");
    Move(0, 0, 0, 5);
    HexagonController* traveller = At(0, 5);
    ASSERT_NE(traveller, nullptr);
    RunFor(0.5f);
    ASSERT_FALSE(board->isSpawning);
    const std::string before = Picture();
    const engine::Vec2 target = board->generator.CellPosition(0, 5).xy();
    ASSERT_GT((traveller->gameObject().AnchoredPosition() - target).Length(), 1.0f);

    for (auto [i, j] : {std::pair{0, 5}, std::pair{2, 0}}) {
        SCOPED_TRACE("slot (" + std::to_string(i) + ", " + std::to_string(j) + ")");
        TapCell(2, 0);
        TapSlot(i, j);
        EXPECT_EQ(board->selection.i, -1);
        Frames(2);
        EXPECT_EQ(Picture(), before);
        EXPECT_EQ(board->commands.size(), 1u);
    }
    Settle();
    EXPECT_EQ(At(0, 5), traveller);
    EXPECT_EQ(traveller->gameObject().AnchoredPosition(), target);
}

// --- Cells on their way ---

TEST_F(BoardTest, TwoCellsTravellingAtOnceEachEndOnTheirSlot) {
    Build(R"(1 . . . . .
             . . . . . .
             3 . . . . .)");
    Move(0, 0, 0, 5);
    RunFor(0.45f);
    ASSERT_FALSE(board->isSpawning);
    Move(2, 0, 2, 5);
    ASSERT_EQ(board->commands.size(), 2u);
    Settle();
    for (auto [i, j] : {std::pair{0, 5}, std::pair{2, 5}}) {
        ASSERT_NE(At(i, j), nullptr) << Picture();
        EXPECT_EQ(At(i, j)->gameObject().AnchoredPosition(),
                  board->generator.CellPosition(i, j).xy())
            << "the cell on (" << i << ", " << j << ") stopped short of its slot";
    }
}

TEST_F(BoardTest, ACellThatMergesAwayOnItsWayStopsTravellingAndLooksAtRest) {
    Build(R"(1 . . . . .
             . . . . . .)");
    Move(0, 0, 1, 5);
    HexagonController* traveller = At(1, 5);
    ASSERT_NE(traveller, nullptr);
    Frames(3);
    // A group completed around the travelling cell's target, as a spawned cell completes it:
    // the group waits for the travelling cell to arrive, then it flows into (0, 4) with them
    // and leaves the board.
    Place(0, 5, 1);
    Place(1, 4, 1);
    Place(0, 4, 1);
    const engine::Vec2 standing = At(0, 5)->gameObject().AnchoredPosition();
    ASSERT_TRUE(board->CombineCells(0, 4));
    bool stoodStill = true;
    for (int frames = 0; traveller->IsTravelling() && frames < 200; ++frames) {
        stoodStill = stoodStill && At(0, 5)->gameObject().AnchoredPosition() == standing;
        world.Step(kStep);
    }
    EXPECT_TRUE(stoodStill) << "the group flowed while one of its cells was on its way";
    EXPECT_EQ(traveller->gameObject().AnchoredPosition(), board->generator.CellPosition(1, 5).xy());
    EXPECT_GT(TileAlpha(1, 5), 0) << "a cell that arrives only to flow on hid its slot";
    ASSERT_TRUE(RunUntil([&] { return !board->isCombining; }));
    ASSERT_FALSE(traveller->gameObject().ActiveSelf()) << "the travelling cell merged away";
    EXPECT_EQ(Value(0, 4), 2);

    const engine::Vec2 pooledAt = traveller->gameObject().AnchoredPosition();
    RunFor(2);
    EXPECT_EQ(traveller->gameObject().AnchoredPosition(), pooledAt)
        << "the travel went on carrying a pooled cell";
    // Its face is as opaque as the face of a cell at rest.
    EXPECT_EQ(traveller->cellImage->color().a, At(0, 4)->cellImage->color().a);
    ASSERT_NE(traveller->particlesOnMove, nullptr);
    EXPECT_FALSE(traveller->particlesOnMove->gameObject().ActiveSelf());
}

}  // namespace
