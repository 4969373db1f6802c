// The screen controller: follows the game manager's states to show and hide the screens, slides
// the panels and popups in and out with one shared position tween, shows the coin and combo
// notices, pays for a continue, and handles the device's back key.
#pragma once

#include <array>
#include <limits>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/World.h"
#include "flow/GameManager.h"
#include "flow/StateMachine.h"

namespace engine {
class CanvasGroup;
}

class GameController;
class GameOverUI;
class UITweenRectPosition;

class UIController : public engine::Component {
public:
    // --- Scene ---
    // The board's canvas: taps reach the board only while it blocks raycasts.
    engine::CanvasGroup* gameCanvas = nullptr;
    engine::GameObject* mainScreen = nullptr;
    engine::GameObject* buttonsGrid = nullptr;
    // The in-game HUD; parent of the coin-gain texts.
    engine::GameObject* inGameUI = nullptr;
    engine::GameObject* inGame = nullptr;
    // Hidden during the tutorial.
    engine::GameObject* inGameButtons = nullptr;
    // Holds the game-over widget.
    engine::GameObject* gameOverScreen = nullptr;
    engine::GameObject* pauseMenu = nullptr;
    engine::GameObject* settingsMenu = nullptr;
    engine::GameObject* hammerBonus = nullptr;
    engine::GameObject* undoBonus = nullptr;
    // May be absent: the hint's popup.
    engine::GameObject* hintBonus = nullptr;
    engine::GameObject* tutorial_menu = nullptr;
    engine::GameObject* help = nullptr;
    engine::GameObject* bonusTip = nullptr;
    engine::GameObject* lockedButton = nullptr;
    // May be absent: everything that would touch it skips it.
    engine::GameObject* openNewField = nullptr;
    engine::GameObject* comboText = nullptr;
    // Builds one coin-gain text; three copies are made at start.
    engine::Template coinsUpText;
    // The path-blocked notice.
    engine::GameObject* blocked = nullptr;
    // The full-screen blocker behind panels and popups.
    engine::GameObject* lockImage = nullptr;
    engine::GameObject* shop = nullptr;
    // The two tutorial hints: tap this cell, then tap this slot.
    engine::GameObject* tutorial_1 = nullptr;
    engine::GameObject* tutorial_2 = nullptr;
    engine::GameObject* continueForAds = nullptr;
    engine::GameObject* adsButton = nullptr;
    engine::GameObject* coinsButton = nullptr;
    engine::GameObject* quitRequest = nullptr;
    // May be absent: the popup that asks whether to skip the tutorial (the back key and the
    // header's Skip open it; without it they skip at once), and that Skip, shown in the
    // tutorial alone.
    engine::GameObject* skipTutorialRequest = nullptr;
    engine::GameObject* skipTutorialButton = nullptr;
    // Asked in the pause menu's place before a game with moves is restarted or left.
    engine::GameObject* restartRequest = nullptr;
    engine::GameObject* homeRequest = nullptr;
    // May be absent: the statistics panel, opened from the main screen.
    engine::GameObject* statistics = nullptr;
    // Shown only while the tutorial has not been finished.
    std::vector<engine::GameObject*> lockedInTutorial;
    // Where the button grid is moved at start.
    engine::GameObject* buttonsGridPositionOnline = nullptr;
    // Forward brings the panel area in, reverse takes it out.
    UITweenRectPosition* tweenPos = nullptr;

    // --- State ---
    // The end handlers tell an opening run from a closing one by these flags.
    bool settingsActive = false;
    // The settings panel or the shop is open: a popup closed over it returns to settings.
    bool open = false;
    // The tutorial was unfinished when the main screen was last shown.
    bool isInteractable = false;
    // Stay set until the popup's closing run has ended (or it reopened after the shop).
    bool undo_open = false;
    bool hammer_open = false;
    bool hint_open = false;
    bool open_popUp = false;
    // Coin-gain texts; the last place stays empty, so at most three gains show at once.
    std::array<engine::GameObject*, 4> coinsUp{};
    // The game manager's machine, taken at start.
    StateMachine<State, Trigger>* stateMachine = nullptr;

    // --- Actions (buttons and other components) ---
    void OnStartScreen();
    void Pause();
    void HidePauseMenu();
    void ExitPauseMenu();
    void ShowSettings();
    void HideSettings();
    void ShowShop();
    void HideShop();
    void Show(engine::GameObject* bonus);
    void Hide();
    void ShowHammerBonus();
    // Opens nothing while there is nothing to undo.
    void ShowUndoBonus();
    // Opens nothing on a lost board or without the popup.
    void ShowHintBonus();
    void ShowContinueForAdsWindow();
    void ShowTutorialMenu();
    void ShowHelp();
    void ShowOpenNewField();
    void ShowStatistics();
    void ShowQuitDialog();
    // Asks whether to skip the tutorial; SkipTutorial skips it (it then counts as passed).
    void ShowSkipTutorial();
    void SkipTutorial();
    // Points at the bonuses unless the continue popup is up.
    void AttractToBonus();
    void HideContinueForAds();
    // Pays for a continue after a game over; too few coins open the shop instead.
    void ContunueForCoins();
    void Reset();
    void Restart();
    void Home();
    // The pause menu's Restart and Home: at once for a game without moves or one that is over,
    // otherwise after their question is answered (ConfirmReset, ConfirmHome or KeepPlaying).
    void AskReset();
    void AskHome();
    void ConfirmReset();
    void ConfirmHome();
    // Back to the pause menu, the game as it was.
    void KeepPlaying();
    void QuitGame();
    // Local positions of the two tutorial hints: over the cell to move, over the target slot.
    void SettingTutorPosition(engine::Vec3 position_1, engine::Vec3 position_2);
    // Nothing calls it; the board shows a blocked way itself.
    void PathBlocked();

    // Its Update waits for the back key, which is input.
    double IdleSeconds() const override { return std::numeric_limits<double>::infinity(); }

protected:
    void Start() override;
    // The back key.
    void Update() override;
    void OnDestroy() override;

private:
    using EndHandler = void (UIController::*)();
    struct Subscription {
        engine::Event<>* event;
        void (UIController::*handler)();
    };
    // What Start subscribes to and OnDestroy unsubscribes from, in one list: the player data's
    // and the game manager's events, and with a machine its states' callbacks.
    static std::vector<Subscription> Subscriptions(StateMachine<State, Trigger>* machine);

    // State callbacks.
    void ShowMainScreen();
    void InGame();
    void InTutorial();
    void TutorialOff();
    void GameOver();
    void HideGameOver();
    // Player-data events.
    void CoinsUp();
    void Combo();
    // End handlers of the shared tween; each first unsubscribes itself.
    void StopPausePosAnim();
    void StopSettingsPosAnim();
    void StopShopAnim();
    void StopAnim();
    // Every popup over the board off: the bonus cards, continue, quit, tutorial menu, help.
    void HidePopups();

    // Every scene input but openNewField must be set; throws naming the first one missing.
    void CheckInputs() const;
    // Clears the tween's callbacks, subscribes `end` and plays it, animated.
    void PlayPanelTween(EndHandler end, bool forward);
    void RemoveEndHandler(EndHandler end);
    // Ends now a closing run of another family that the run about to start cuts short: its
    // end handler hides its panel, and replaced it would never run (a help popup closed as the
    // settings under it closed stayed up, over the shop opened next, and took its taps). Runs
    // first in every opener and closer, before it changes anything itself.
    void EndCutClosing(EndHandler next);
    void SetBoardTakesTaps(bool takes);
    bool BoardTakesTaps() const;
    GameManager& Manager() const;
    StateMachine<State, Trigger>& Machine() const;
    State CurrentState() const;
    // Whether the state takes the trigger now: a tap on a button whose step the state cannot
    // take (a panel's button while it slides away) is refused quietly.
    bool Accepts(Trigger trigger) const;
    // The board is full and its game-over screen is still to come.
    bool BoardIsLost() const;
    // Whether leaving the game in play throws moves away: the model has moves and is not over.
    bool GameHasMovesToLose() const;
    // The restart or home question, if one is shown.
    engine::GameObject* OpenRequest() const;
    void Ask(engine::GameObject* request, void (UIController::*answer)());
    GameOverUI& Widget() const;

    // The manager owns the machine and the widget sits under gameOverScreen; both may go before
    // this component when the scene is torn down.
    engine::WeakRef<GameManager> manager_;
    engine::WeakRef<GameController> board_;
    engine::WeakRef<GameOverUI> gameOverUI_;
    engine::WeakRef<UITweenRectPosition> tween_;
    bool subscribed_ = false;
    // The end handler of the closing run now playing, if one is.
    EndHandler closing_ = nullptr;
};
