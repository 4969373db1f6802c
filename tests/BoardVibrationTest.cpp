// The buzz beside the merge and explosion sounds: once for each, only with the switch on and
// only on a device that vibrates.
#include "RigTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kMerge = SoundManager::mergeVibrateMs;
constexpr int kBlast = SoundManager::explosionVibrateMs;

struct VibrationCase {
    const char* label;
    const char* board;  // a move from the bottom row's last cell to (0, 3) completes row 0
    bool vibrates;      // the device can
    bool switchOn;
    std::vector<int> buzzes;
};

class BoardVibration : public BoardTest, public ::testing::WithParamInterface<VibrationCase> {
public:
    BoardVibration() : BoardTest(With(&Options::sound)) {}
};

TEST_P(BoardVibration, AMergeAndAnExplosionBuzzOnceEachWhenAllowed) {
    const VibrationCase& c = GetParam();
    platform.canVibrate = c.vibrates;
    ASSERT_NE(sound, nullptr);
    sound->SetVibrateOn(c.switchOn);
    Build(c.board, {5, 6, 7});
    Move(board->width - 1, 4, 0, 3);
    Settle();
    EXPECT_FALSE(board->isCombining);
    EXPECT_EQ(platform.vibrations, c.buzzes);
}

INSTANTIATE_TEST_SUITE_P(
    Board, BoardVibration,
    ::testing::Values(
        VibrationCase{"mergeOn", "1 1 1 . .\n. . . . 1", true, true, {kMerge}},
        VibrationCase{"mergeOff", "1 1 1 . .\n. . . . 1", true, false, {}},
        VibrationCase{"explosionOn", "9 9 9 . .\n. . . . 9", true, true, {kMerge, kBlast}},
        VibrationCase{"explosionOff", "9 9 9 . .\n. . . . 9", true, false, {}},
        VibrationCase{"chainOn", "1 1 1 . .\n. 2 2 2 .\n. . . . 1", true, true, {kMerge, kMerge}},
        VibrationCase{"noMergeOn", "1 1 . . .\n. . . . 3", true, true, {}},
        VibrationCase{"deviceCannot", "9 9 9 . .\n. . . . 9", false, true, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BoardTest, WithoutASoundManagerAMergeStillPlaysAndNothingBuzzes) {
    platform.canVibrate = true;
    Build("1 1 1 . .\n. . . . 1", {5, 6, 7});
    Move(1, 4, 0, 3);
    Settle();
    EXPECT_EQ(Picture(), ". . . 2 .\n. . . . .\n");
    EXPECT_TRUE(platform.vibrations.empty());
}

}  // namespace
