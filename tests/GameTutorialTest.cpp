// The tutorial board, on every field with the shipped tutorial text: a first run enters the
// tutorial, the board answers only the scripted move, the move merges, and the board unlocks
// and hands over to ordinary play.
#include "RigTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace rig;

// Two tests drive a whole run by taps and simulated time, then compare the board and the saved
// progress with what was there before. The parameterised one plays the move from cell (1, 1) to
// slot (1, 4) on each listed shape, goes home and restarts on the saved data. The other holds a
// run in the tutorial, fires triggers at it and restarts before the move. Start(0) opens the run
// that enters the tutorial; after NotifyQuit, Start(std::nullopt) opens one that must find what
// the earlier run left.
class TutorialBoard : public GameRunTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(TutorialBoard, OnlyTheScriptedMoveIsTakenAndItsMergeHandsOverToPlay) {
    GameRun& run = Start(0);
    const Shape shape = GetParam();
    // Read before Choose, while the stored entry still holds the starting queue; after the move
    // the board's own queue has been refilled and no longer tells how many cells spawned.
    const std::size_t queued = GameData::gameProperties.at(ToString(shape)).nextCells.size();
    run.Choose(shape);

    GameController& board = *run.board;
    ASSERT_EQ(run.Now(), State::TUTORIAL);
    ASSERT_NE(board.cells.At(1, 1), nullptr);
    ASSERT_EQ(board.cells.At(1, 4), nullptr);
    EXPECT_TRUE(board.tutorialCell->ActiveSelf());
    EXPECT_EQ(board.tutorialCell->Position(), board.backField.At(1, 4)->gameObject().Position());
    for (int i = 0; i < board.width; ++i)
        for (int j = 0; j < board.height; ++j) {
            if (ButtonController* tile = board.backField.At(i, j)) {
                // The equality checks both ways: slot (1, 4) must take taps and every other tile
                // must refuse them. Positions without a tile give null and are skipped.
                EXPECT_EQ(TakesTaps(*tile), i == 1 && j == 4) << "tile " << i << ", " << j;
            }
            if (HexagonController* cell = board.cells.At(i, j)) {
                EXPECT_EQ(TakesTaps(*cell), i == 1 && j == 1) << "cell " << i << ", " << j;
            }
        }

    // Taps elsewhere change nothing: another cell is not selected, another slot takes nothing.
    const std::string before = PictureOf(board);
    for (int i = 0; i < board.width; ++i)
        for (int j = 0; j < board.height; ++j)
            if (board.cells.At(i, j) && !(i == 1 && j == 1)) {
                run.TapCell(i, j);
                EXPECT_EQ(board.selection.i, -1) << i << ", " << j;
            }
    // With the scripted cell selected, a slot that wrongly took taps would have a cell to move;
    // without a selection the slot taps would prove little.
    run.TapCell(1, 1);
    for (int i = 0; i < board.width; ++i)
        for (int j = 0; j < board.height; ++j)
            if (board.backField.At(i, j) && !board.cells.At(i, j) && !(i == 1 && j == 4))
                run.TapSlot(i, j);
    run.RunFor(1);
    EXPECT_EQ(PictureOf(board), before);
    ASSERT_EQ(run.Now(), State::TUTORIAL);

    // The scripted move: the cell travels, merges, and the tutorial is passed.
    const int value = board.cells.At(1, 1)->CellValue();
    int beforeSpawn = -1;
    // Settle runs past the spawn too, so the count is taken inside the transition, after the merge
    // and before the queued cells appear. With 5 cells at that moment and 3 queued, the settled
    // board must hold 8.
    run.manager->stateMachine.Configure(State::IN_GAME).onEnter.Add([&] {
        beforeSpawn = board.cellsOnField();
    });
    run.TapCell(1, 1);
    run.TapSlot(1, 4);
    run.Settle();

    ASSERT_EQ(run.Now(), State::IN_GAME);
    EXPECT_EQ(GameData::tutorialProgress(), 1);
    ASSERT_NE(board.cells.At(1, 4), nullptr);
    // A merge raises the value by one instead of adding the two: a pair of 3s leaves a 4.
    EXPECT_EQ(board.cells.At(1, 4)->CellValue(), value + 1);
    EXPECT_FALSE(board.tutorialCell->ActiveSelf());
    EXPECT_EQ(board.cellsOnField(), beforeSpawn + static_cast<int>(queued))
        << "the queued cells spawn";
    EXPECT_FALSE(board.isSpawning);
    EXPECT_EQ(board.nextCells.size(), static_cast<std::size_t>(board.currentCellCount));
    for (int i = 0; i < board.width; ++i)
        for (int j = 0; j < board.height; ++j) {
            if (ButtonController* tile = board.backField.At(i, j)) {
                EXPECT_TRUE(TakesTaps(*tile)) << "tile " << i << ", " << j;
            }
            if (HexagonController* cell = board.cells.At(i, j)) {
                EXPECT_TRUE(TakesTaps(*cell)) << "cell " << i << ", " << j;
            }
        }

    // An ordinary game now: it is saved and a later start continues it, not the tutorial.
    run.manager->Pause();
    run.manager->GoHome();
    // A copy, since the restart works on the same map and the comparison needs the entry as it was
    // left.
    const SaveProgress left = GameData::gameProperties.at(ToString(shape));
    run.world.NotifyQuit();
    GameRun& later = Start(std::nullopt);
    EXPECT_EQ(GameData::gameProperties.at(ToString(shape)), left);
    later.Choose(shape);
    EXPECT_EQ(later.Now(), State::IN_GAME);
}

INSTANTIATE_TEST_SUITE_P(Flow, TutorialBoard,
                         ::testing::Values(Shape::Hexagon, Shape::Rectangle, Shape::Square,
                                           Shape::Triangle, Shape::Cross, Shape::CustomField_1,
                                           Shape::CustomField_2, Shape::CustomField_3,
                                           Shape::CustomField_4, Shape::CustomField_5,
                                           Shape::CustomField_6),
                         [](const auto& info) { return std::string(ToString(info.param)); });

TEST_F(GameRunTest, TheTutorialRefusesEveryTriggerButPlayAndComesBackAfterARestart) {
    GameRun& run = Start(0);
    run.Choose(Shape::Hexagon);
    ASSERT_EQ(run.Now(), State::TUTORIAL);
    // Goes by number from 0 to Trigger::Tutorial, so a trigger declared after that one would not
    // be tried.
    for (int t = 0; t <= static_cast<int>(Trigger::Tutorial); ++t) {
        auto trigger = static_cast<Trigger>(t);
        if (trigger == Trigger::PlayButtonPressed) continue;
        EXPECT_THROW(run.manager->stateMachine.SetTrigger(trigger), StateMachineError)
            << ToString(trigger);
        EXPECT_EQ(run.Now(), State::TUTORIAL);
    }

    // Closed before the move: the next start shows the prepared board again.
    const std::string prepared = PictureOf(*run.board);
    run.world.NotifyPause(true);
    run.world.NotifyQuit();
    GameRun& again = Start(std::nullopt);
    EXPECT_EQ(GameData::tutorialProgress(), 0);
    again.Choose(Shape::Hexagon);
    EXPECT_EQ(again.Now(), State::TUTORIAL);
    EXPECT_EQ(PictureOf(*again.board), prepared);
}

}  // namespace
