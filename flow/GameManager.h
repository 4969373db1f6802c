// The game manager: the screen-level state machine of the game, its triggers, and what
// happens to the saved progress when the app starts, pauses, loses focus or quits.
#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "flow/StateMachine.h"

struct FieldType;

namespace engine {
class AudioClip;
}

enum class State { MAIN_MENU = 0, IN_GAME = 1, PLAY = 2, PAUSED = 3, GAME_OVER = 4, SHOP = 5, TUTORIAL = 6 };

enum class Trigger {
    PlayButtonPressed = 0,
    BackToMainMenu = 1,
    PauseButtonPressed = 2,
    InGame = 3,
    Resume = 4,
    GoHome = 5,
    Lose = 6,
    Reset = 7,
    Restart = 8,
    Shop = 9,
    Tutorial = 10,
};

const char* ToString(State state);
const char* ToString(Trigger trigger);

class GameManager : public engine::Component {
public:
    // The one game manager; set when it is created.
    static GameManager* instance;

    // Raised by a cell tap in TUTORIAL; the screens switch the tutorial hint.
    static engine::Event<> InTutorial;
    // Nothing raises it; the continue window subscribes to it.
    static engine::Event<> InContinueForAds;
    // Raised when the bonus-tip counter becomes non-zero; the screens point at the bonuses.
    static engine::Event<> focusAtBonus;

    // The field of the current or next game; empty until a field is chosen.
    const FieldType* currentField = nullptr;
    std::string key;
    int countToClear = 0;
    int countToSpawn = 0;
    StateMachine<State, Trigger> stateMachine{State::MAIN_MENU};

    // --- Scene ---
    // The click sound of the buttons.
    std::shared_ptr<engine::AudioClip> buttonSfx;
    // Played when the game is lost.
    std::shared_ptr<engine::AudioClip> gameOver;

    // The lose sequence: called by the board when it is full.
    void GameOver();

protected:
    // Registers the instance and builds the full transition table.
    void Awake() override;
    void OnDestroy() override;

private:
    // Fires Lose; the delayed end of GameOver.
    void Lose();
};
