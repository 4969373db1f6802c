// The numbered cell: the value rule's MaxCellValue steps, colours and labels, the slot tile's
// alpha, clearing, and the tap in the tutorial.
#include "RigTest.h"
#include "fx/UITweenScale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A value to place and the MaxCellValue expected afterwards, starting from 2.
struct RuleCase {
    int value;
    int maxAfter;
};

// Adds nothing to BoardTest but the parameter, so each case gets a fresh board and fresh progress.
class ValueRule : public BoardTest, public ::testing::WithParamInterface<RuleCase> {};

// Ladder 1..9 and MaxCellValue 2: a value above values[2] = 3, within the ladder, raises it
// by one step.
TEST_P(ValueRule, RaisesMaxCellValueOneStepForAValueAboveTheReachedLadderEntry) {
    Build(". . .");
    // The expected results hold only from this starting step, so the test stops here if it
    // differs.
    ASSERT_EQ(GameData::MaxCellValue(), 2);
    Place(0, 0, GetParam().value);
    EXPECT_EQ(GameData::MaxCellValue(), GetParam().maxAfter);
    EXPECT_EQ(static_cast<int>(board->availableValues.size()), GetParam().maxAfter);
}

// From step 2, a 3 only equals values[2] and changes nothing, and a 4 raises the step to 3. A 9
// also gives 3, since one placing never climbs more than a step, and 12 is not on the ladder, so
// the step stays 2.
INSTANTIATE_TEST_SUITE_P(Board, ValueRule,
                         ::testing::Values(RuleCase{3, 2}, RuleCase{4, 3}, RuleCase{9, 3},
                                           RuleCase{12, 2}),
                         [](const ::testing::TestParamInfo<RuleCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ, hence "Value3", "Value4" and so on.
                             return "Value" + std::to_string(info.param.value);
                         });

TEST(CellLabel, ShowsTwoToThePowerOfTheValueAndShortensAbove8192) {
    EXPECT_EQ(HexagonController::LabelOf(0), "1");
    EXPECT_EQ(HexagonController::LabelOf(1), "2");
    EXPECT_EQ(HexagonController::LabelOf(13), "8192");
    EXPECT_EQ(HexagonController::LabelOf(63), "9223372036854775808");
    // 2^70 no longer fits in 64 bits, yet each digit must be exact.
    EXPECT_EQ(HexagonController::LabelOf(70), "1180591620717411303424");
    // 2^8192 has 2467 digits and ends in 6; the short form starts above it.
    std::string huge = HexagonController::LabelOf(8192);
    // 8192 times log10(2) is about 2466.04, which makes 2467 digits; a power of two whose exponent
    // is a multiple of four ends in 6.
    EXPECT_EQ(huge.size(), 2467u);
    EXPECT_EQ(huge.back(), '6');
    // The short form counts thousands of the value itself, not of the power: 8193 gives "8k".
    EXPECT_EQ(HexagonController::LabelOf(8193), "8k");
    EXPECT_EQ(HexagonController::LabelOf(16384), "16k");
    EXPECT_THROW(HexagonController::LabelOf(-1), std::out_of_range);
}

TEST_F(BoardTest, ACellShowsItsLabelAndTheColoursOfItsLadderPosition) {
    Build(". . .");
    HexagonController& cell = Place(0, 0, 3);
    EXPECT_EQ(cell.cellText->text(), "8");
    // The position counts from 0 on the ladder 1..9, so value 3 sits at 2 and takes colours[2].
    EXPECT_EQ(cell.ValueCounter(), 2);
    EXPECT_EQ(cell.cellImage->color(), cell.colors[2]);
    EXPECT_EQ(cell.cellText->color(), cell.textColors[2]);
    EXPECT_FALSE(cell.skin->gameObject().ActiveSelf());

    // A value missing from the ladder keeps the colours of the value before.
    cell.SetCellValue(12);
    // The label still follows the new value, 2^12; only the position and the colours stay behind.
    EXPECT_EQ(cell.cellText->text(), "4096");
    EXPECT_EQ(cell.ValueCounter(), 2);
    EXPECT_EQ(cell.cellImage->color(), cell.colors[2]);
}

TEST_F(BoardTest, HidingAndShowingATileKeepsItsColour) {
    Build(". .");
    const engine::Color before = board->backField.At(0, 1)
                                     ->gameObject()
                                     .GetComponentInChildren<engine::Image>(true)
                                     ->color();
    board->TransparentBackCell(0, 1, 0);
    engine::Color hidden = board->backField.At(0, 1)
                               ->gameObject()
                               .GetComponentInChildren<engine::Image>(true)
                               ->color();
    // Compares the whole colour, so a tile that lost its red, green or blue while hidden would
    // fail too.
    EXPECT_EQ(hidden, before.WithAlpha(0));
    board->TransparentBackCell(0, 1, 255);
    EXPECT_EQ(TileAlpha(0, 1), 255) << "alpha runs 0..1, so 255 is fully opaque";
}

TEST_F(BoardTest, AClearedCellGoesBackToThePoolOnlyWhenItsShrinkEnds) {
    Build("4 . .");
    // The pointer is taken now, because the board forgets the cell before the shrink starts.
    HexagonController* cell = At(0, 0);
    const std::size_t pooled = board->pool->cells.size();
    // What the hammer does before the shrink.
    board->cells.At(0, 0) = nullptr;
    board->TransparentBackCell(0, 0, 255);
    board->RulesBoard().Clear(0, 0);
    cell->OnClearCell();
    Frames(2);
    EXPECT_TRUE(cell->gameObject().ActiveSelf());
    EXPECT_EQ(board->pool->cells.size(), pooled);
    // Runs just past the tween's end, where the cell is switched off and handed back.
    RunFor(cell->onSpawnTweenScale->duration + 0.1f);
    EXPECT_FALSE(cell->gameObject().ActiveSelf());
    EXPECT_EQ(board->pool->cells.size(), pooled + 1);
    EXPECT_EQ(board->pool->cells.back(), &cell->gameObject());
    // A pooled cell is used again, so neither the clearing flag nor the finish handler may stay on
    // it.
    EXPECT_FALSE(cell->isClear);
    EXPECT_TRUE(cell->onSpawnTweenScale->OnFinished.Empty());
}

TEST_F(BoardTest, ATapOnACellInTheTutorialRaisesInTutorialOncePerTap) {
    Build("1 . .");
    // The tutorial is reached from a running game by way of pause and home, so the triggers must
    // come in this order.
    manager->stateMachine.SetTrigger(Trigger::PauseButtonPressed);
    manager->stateMachine.SetTrigger(Trigger::GoHome);
    manager->stateMachine.SetTrigger(Trigger::Tutorial);
    int raised = 0;
    engine::HandlerKey key = GameManager::InTutorial.Add([&] { ++raised; });
    TapCell(0, 0);
    TapCell(0, 0);
    // InTutorial is static and the handler refers to a local counter, so it must be removed before
    // the test returns.
    GameManager::InTutorial.Remove(key);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(board->selection.i, 0);
    EXPECT_EQ(board->selection.j, 0);
}

TEST_F(BoardTest, TheTapPulseReturnsToTheRestingScale) {
    Build("1 . .");
    HexagonController* cell = At(0, 0);
    TapCell(0, 0);
    EXPECT_TRUE(cell->onClickTweenScale->isPlaying());
    RunFor(cell->onClickTweenScale->duration + 0.1f);
    EXPECT_EQ(cell->onClickTweenScale->gameObject().LocalScale(), cell->onClickTweenScale->from);
    // A handler left behind would run again at the end of the next pulse.
    EXPECT_TRUE(cell->onClickTweenScale->OnFinished.Empty());
}

}  // namespace
