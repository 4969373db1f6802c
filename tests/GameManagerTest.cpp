// The game manager's creation step (the transition table in its order, the refusals) and the
// lose sequence's sounds; and the board's sounds reaching the sound manager.
#include "RigTest.h"
#include "TransitionTable.h"
#include "engine/Audio.h"
#include "services/SoundManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Transition = StateMachine<State, Trigger>::Transition;

// Compares by position, not as a set: the same transitions in another order fail, and the message
// names the state and the index that differ.
TEST_F(BoardTest, TheGameManagerBuildsTheWholeTransitionTableInItsSearchOrder) {
    for (const TransitionRow& row : ExpectedTransitions()) {
        const auto& actual = manager->stateMachine.Configure(row.from).transitions();
        // Fatal on purpose: the loop indexes both lists with k, so a shorter expected row would be
        // read past its end.
        ASSERT_EQ(actual.size(), row.transitions.size()) << ToString(row.from);
        for (std::size_t k = 0; k < actual.size(); ++k) {
            EXPECT_EQ(actual[k].trigger, row.transitions[k].first)
                << ToString(row.from) << " #" << k;
            EXPECT_EQ(actual[k].state, row.transitions[k].second)
                << ToString(row.from) << " #" << k;
        }
    }
}

TEST_F(BoardTest, ATriggerTheStateHasNoTransitionForIsRefusedByName) {
    // The refusal below means something only from IN_GAME, a state without a Resume transition.
    ASSERT_EQ(manager->stateMachine.CurrentState(), State::IN_GAME);
    try {
        manager->stateMachine.SetTrigger(Trigger::Resume);
        FAIL() << "Resume was accepted in IN_GAME";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "No Resume trigger!");
    }
    EXPECT_EQ(manager->stateMachine.CurrentState(), State::IN_GAME);
    EXPECT_STREQ(ToString(State::GAME_OVER), "GAME_OVER");
    EXPECT_STREQ(ToString(Trigger::PlayButtonPressed), "PlayButtonPressed");
}

// The board with a sound manager on the simulated audio device.
class BoardWithSound : public BoardTest {
public:
    BoardWithSound() : BoardTest(With(&Options::sound)) {}
};

TEST_F(BoardWithSound, GameOverStopsTheMusicAndPlaysItsOwnSound) {
    manager->gameOver = rig::Clip("game over");
    // Without music playing first, the check after GameOver() would pass even if nothing had been
    // stopped.
    ASSERT_TRUE(musicSource->isPlaying());
    manager->GameOver();
    EXPECT_FALSE(musicSource->isPlaying());
    EXPECT_TRUE(Sounding(manager->gameOver));
    // GameOver() only schedules Lose; no time runs here, so the state change itself is not tested.
    EXPECT_TRUE(manager->IsInvoking("Lose"));
}

TEST_F(BoardWithSound, ABlockedMovePlaysTheCellsBlockedPathSound) {
    // Row 1 is closed from side to side by three cells and a hole, so the 1 at (0, 1) has no way
    // to the free slot (2, 2).
    Build(R"(. 1 . .
             5 # 5 5
             . . . .)");
    auto blocked = rig::Clip("blocked");
    At(0, 1)->blockedPathSfx = blocked;
    Move(0, 1, 2, 2);
    EXPECT_TRUE(Sounding(blocked));
}

}  // namespace
