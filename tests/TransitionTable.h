// The game's transition table in its search order, as the tests expect it.
#pragma once

#include <utility>
#include <vector>

#include "flow/GameManager.h"

// Holds the expected state machine as plain data: one row for each starting state, with the
// triggers it accepts and the state each leads to. Rows and pairs sit in vectors, not maps,
// because their order is part of what is expected. A trigger absent from a row has no transition
// from that state.
struct TransitionRow {
    State from;
    std::vector<std::pair<Trigger, State>> transitions;
};

inline const std::vector<TransitionRow>& ExpectedTransitions() {
    // Built on the first call and shared by later ones, so the reference returned stays valid
    // until the program ends.
    static const std::vector<TransitionRow> table = {
        {State::MAIN_MENU,
         {{Trigger::PlayButtonPressed, State::PLAY},
          {Trigger::Tutorial, State::TUTORIAL},
          {Trigger::Shop, State::SHOP}}},
        {State::TUTORIAL, {{Trigger::PlayButtonPressed, State::PLAY}}},
        {State::PLAY, {{Trigger::InGame, State::IN_GAME}}},
        {State::IN_GAME,
         {{Trigger::PauseButtonPressed, State::PAUSED},
          {Trigger::Lose, State::GAME_OVER},
          {Trigger::Shop, State::SHOP}}},
        {State::PAUSED,
         {{Trigger::GoHome, State::MAIN_MENU},
          {Trigger::Resume, State::IN_GAME},
          {Trigger::Reset, State::PLAY}}},
        {State::GAME_OVER,
         {{Trigger::GoHome, State::MAIN_MENU},
          {Trigger::Restart, State::PLAY},
          {Trigger::InGame, State::IN_GAME},
          {Trigger::Shop, State::SHOP}}},
        {State::SHOP,
         {{Trigger::InGame, State::IN_GAME},
          {Trigger::BackToMainMenu, State::MAIN_MENU},
          {Trigger::Lose, State::GAME_OVER}}},
    };
    return table;
}
