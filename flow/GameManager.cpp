// The game manager's creation step (the instance and the transition table) and the lose
// sequence. Enumerator names for log lines and the state machine's refusals.
#include "flow/GameManager.h"

#include "presentation/SoundManager.h"

const char* ToString(State state) {
    switch (state) {
        case State::MAIN_MENU:
            return "MAIN_MENU";
        case State::IN_GAME:
            return "IN_GAME";
        case State::PLAY:
            return "PLAY";
        case State::PAUSED:
            return "PAUSED";
        case State::GAME_OVER:
            return "GAME_OVER";
        case State::SHOP:
            return "SHOP";
        case State::TUTORIAL:
            return "TUTORIAL";
    }
    return "Unknown";
}

const char* ToString(Trigger trigger) {
    switch (trigger) {
        case Trigger::PlayButtonPressed:
            return "PlayButtonPressed";
        case Trigger::BackToMainMenu:
            return "BackToMainMenu";
        case Trigger::PauseButtonPressed:
            return "PauseButtonPressed";
        case Trigger::InGame:
            return "InGame";
        case Trigger::Resume:
            return "Resume";
        case Trigger::GoHome:
            return "GoHome";
        case Trigger::Lose:
            return "Lose";
        case Trigger::Reset:
            return "Reset";
        case Trigger::Restart:
            return "Restart";
        case Trigger::Shop:
            return "Shop";
        case Trigger::Tutorial:
            return "Tutorial";
    }
    return "Unknown";
}

void GameManager::Awake() {
    instance = this;
    // Transitions are searched in the order added.
    stateMachine.Configure(State::MAIN_MENU)
        .AddTransition(Trigger::PlayButtonPressed, State::PLAY)
        .AddTransition(Trigger::Tutorial, State::TUTORIAL)
        .AddTransition(Trigger::Shop, State::SHOP);
    stateMachine.Configure(State::TUTORIAL).AddTransition(Trigger::PlayButtonPressed, State::PLAY);
    stateMachine.Configure(State::PLAY).AddTransition(Trigger::InGame, State::IN_GAME);
    stateMachine.Configure(State::IN_GAME)
        .AddTransition(Trigger::PauseButtonPressed, State::PAUSED)
        .AddTransition(Trigger::Lose, State::GAME_OVER)
        .AddTransition(Trigger::Shop, State::SHOP);
    stateMachine.Configure(State::PAUSED)
        .AddTransition(Trigger::GoHome, State::MAIN_MENU)
        .AddTransition(Trigger::Resume, State::IN_GAME)
        .AddTransition(Trigger::Reset, State::PLAY);
    stateMachine.Configure(State::GAME_OVER)
        .AddTransition(Trigger::GoHome, State::MAIN_MENU)
        .AddTransition(Trigger::Restart, State::PLAY)
        .AddTransition(Trigger::InGame, State::IN_GAME)
        .AddTransition(Trigger::Shop, State::SHOP);
    stateMachine.Configure(State::SHOP)
        .AddTransition(Trigger::InGame, State::IN_GAME)
        .AddTransition(Trigger::BackToMainMenu, State::MAIN_MENU)
        .AddTransition(Trigger::Lose, State::GAME_OVER);
    // The state callbacks (OnEnter, StartGame, MusicPlay) are subscribed here with the rest of
    // the game flow.
}

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameManager::GameOver() {
    SoundManager* sound = SoundManager::Instance();
    if (sound) sound->StopMusic();
    // The board is saved into the field's record here (SaveGameProgress) with the saved game.
    if (sound && gameOver) sound->PlaySfx(gameOver, 1);
    Invoke("Lose", 1.6f, [this] { Lose(); });
    // The interstitial advert is offered here with the advertising.
}

void GameManager::Lose() { stateMachine.SetTrigger(Trigger::Lose); }
