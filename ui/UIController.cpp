// The screen controller: start-up wiring, the screen sets of the states, the panels and popups
// on the shared tween, the continue payment, the coin and combo notices and the back key.
#include "ui/UIController.h"

#include <stdexcept>
#include <string>

#include "board/GameController.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Ui.h"
#include "ui/GameOverUI.h"
#include "fx/UITweenRectPosition.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"

namespace {

// For scene objects that may be missing; those CheckInputs requires are switched directly.
void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

// --- Lifecycle ---

void UIController::Start() {
    // Comes first because the rest of the class uses the required scene inputs without testing
    // them.
    CheckInputs();
    if (!GameManager::instance) throw std::logic_error("UIController: no game manager");
    manager_ = GameManager::instance;
    // The board is optional here. It is kept in board_ so that OnDestroy detaches from this same
    // board, whatever GameController::instance holds by then.
    if (GameController* board = GameController::instance) {
        board_ = board;
        board->OnTutorialMove.Add(this, &UIController::SettingTutorPosition);
    }
    stateMachine = &GameManager::instance->stateMachine;
    tween_ = tweenPos;
    // PlayPanelTween switches this group to make a moving panel deaf to taps, so the tween's
    // object must have one.
    if (!tweenPos->gameObject().GetComponent<engine::CanvasGroup>())
        tweenPos->gameObject().AddComponent<engine::CanvasGroup>();
    gameOverUI_ = gameOverScreen->GetComponentInChildren<GameOverUI>(true);
    if (!gameOverUI_)
        throw std::logic_error("UIController: gameOverScreen holds no GameOverUI widget");

    // OnDestroy walks a list from the same function, so an event added to Subscriptions is both
    // joined and left.
    for (const Subscription& s : Subscriptions(stateMachine)) s.event->Add(this, s.handler);
    subscribed_ = true;

    buttonsGrid->SetPosition(buttonsGridPositionOnline->Position());

    // The clones start inactive because CoinsUp takes an inactive text as a free one. The loop
    // stops one short of the end: of three slots it fills 0 and 1 and leaves the last as it was.
    for (std::size_t k = 0; k + 1 < coinsUp.size(); ++k) {
        engine::GameObject& text = world().Instantiate(coinsUpText, inGameUI);
        text.SetActive(false);
        coinsUp[k] = &text;
    }

    // Called directly, since the handler for entering MAIN_MENU was added only a moment ago and an
    // earlier entry would have gone unheard.
    ShowMainScreen();
}

void UIController::Update() {
    // One press closes one layer, topmost first: popup, restart or home question, settings, bonus
    // tip, then whatever the state calls for. With settings open over a paused game, the first
    // press brings the pause panel back and a second one, once it is back, resumes. A new overlay
    // needs its place in this order.
    if (!world().BackPressed()) return;
    if (open_popUp) {
        Hide();
        return;
    }
    if (OpenRequest()) {
        KeepPlaying();
        return;
    }
    if (settingsActive) {
        HideSettings();
        return;
    }
    if (bonusTip->ActiveInHierarchy()) {
        bonusTip->SetActive(false);
        lockedButton->SetActive(false);
        return;
    }
    switch (CurrentState()) {
        case State::MAIN_MENU:
            Show(quitRequest);
            break;
        case State::IN_GAME:
        case State::PLAY:
            if (hammer_open || undo_open || hint_open)
                Hide();
            else
                Manager().Pause();
            Pause();
            break;
        case State::PAUSED:
        case State::GAME_OVER:
            ExitPauseMenu();
            break;
        case State::SHOP:
            HideShop();
            break;
        case State::TUTORIAL:
            ShowSkipTutorial();
            break;
    }
}

void UIController::OnDestroy() {
    // The events are static and the machine may outlive this component: nothing may call it
    // once it is gone.
    if (!subscribed_) return;
    if (GameController* board = board_.Get())
        board->OnTutorialMove.Remove(this, &UIController::SettingTutorPosition);
    GameManager* manager = manager_.Get();
    // With the manager gone its machine and events are gone too, so only the static events are
    // left to detach from.
    for (const Subscription& s : Subscriptions(manager ? &manager->stateMachine : nullptr))
        s.event->Remove(this, s.handler);
    if (UITweenRectPosition* tween = tween_.Get()) {
        // Any one of the four may be attached, depending on which panel moved last.
        for (EndHandler end : {&UIController::StopPausePosAnim, &UIController::StopSettingsPosAnim,
                               &UIController::StopShopAnim, &UIController::StopAnim})
            tween->OnFinished.Remove(this, end);
    }
    stateMachine = nullptr;
    subscribed_ = false;
}

// --- Actions ---

void UIController::OnStartScreen() {
    if (Accepts(Trigger::BackToMainMenu)) Manager().BackToMainMenu();
}

void UIController::Pause() {
    // In the shop, on the game-over screen or in the tutorial there is nothing to pause.
    if (CurrentState() != State::PAUSED && !Accepts(Trigger::PauseButtonPressed)) return;
    // Must precede the lines below: a cut settings or popup closing may switch the lock image off
    // or give the board its taps back, which would undo them.
    EndCutClosing(&UIController::StopPausePosAnim);
    SetBoardTakesTaps(false);
    lockImage->SetActive(true);
    // StopSettingsPosAnim calls this while already PAUSED to bring the panel back; then only the
    // panel work runs and the manager is not paused again.
    if (CurrentState() != State::PAUSED) Manager().Pause();
    PlayPanelTween(&UIController::StopPausePosAnim, true);
    pauseMenu->SetActive(true);
}

void UIController::HidePauseMenu() {
    EndCutClosing(&UIController::StopPausePosAnim);
    // Besides freeing the board, this tells StopPausePosAnim that the panel is closing. Without it
    // the handler would leave the panel active.
    SetBoardTakesTaps(true);
    PlayPanelTween(&UIController::StopPausePosAnim, false);
}

void UIController::ExitPauseMenu() {
    // Outside PAUSED (the back key on the game-over screen, Resume tapped again as the panel
    // slides away) there is nothing to resume: nothing changes.
    if (!Accepts(Trigger::Resume)) return;
    // The panel is only starting to slide out here; StopPausePosAnim deactivates it when the run
    // ends, after the state has been resumed.
    HidePauseMenu();
    lockImage->SetActive(false);
    Manager().Resume();
    engine::Log(ToString(CurrentState()));
}

void UIController::ShowSettings() {
    // Has to run before open is raised. StopShopAnim returns early while open is true, and
    // StopAnim would take it as a cue to call ShowSettings again.
    EndCutClosing(&UIController::StopSettingsPosAnim);
    settingsActive = true;
    open = true;
    SetBoardTakesTaps(false);
    lockImage->SetActive(true);
    pauseMenu->SetActive(false);
    PlayPanelTween(&UIController::StopSettingsPosAnim, true);
    tutorial_menu->SetActive(false);
    help->SetActive(false);
    settingsMenu->SetActive(true);
    engine::Log("ShowSettings");
}

void UIController::HideSettings() {
    EndCutClosing(&UIController::StopSettingsPosAnim);
    settingsActive = false;
    // StopSettingsPosAnim reads this flag: false lets it hide the menu, true means settings were
    // opened again or are still opening.
    open = false;
    PlayPanelTween(&UIController::StopSettingsPosAnim, false);
}

void UIController::ShowShop() {
    // Checked before anything shows: a shop the state cannot enter would stay up for good.
    if (!Accepts(Trigger::Shop)) return;
    // Runs before open is raised and before the state changes, because the end handlers read both:
    // a cut settings closing, for one, would return early and leave its menu active.
    EndCutClosing(&UIController::StopShopAnim);
    open = true;
    lockImage->SetActive(true);
    SetBoardTakesTaps(false);
    shop->SetActive(true);
    Manager().Shop();
    // The popups' flags stay: closing the shop reopens the popup that was up.
    hammerBonus->SetActive(false);
    undoBonus->SetActive(false);
    SetActive(hintBonus, false);
    SetActive(openNewField, false);
    PlayPanelTween(&UIController::StopShopAnim, true);
}

void UIController::HideShop() {
    EndCutClosing(&UIController::StopShopAnim);
    // The state is still SHOP after this method; StopShopAnim leaves it once the panel is out.
    // Until then Hide also keeps treating the shop as the screen on top.
    open = false;
    SetBoardTakesTaps(true);
    PlayPanelTween(&UIController::StopShopAnim, false);
}

void UIController::HidePopups() {
    hammerBonus->SetActive(false);
    undoBonus->SetActive(false);
    SetActive(hintBonus, false);
    continueForAds->SetActive(false);
    quitRequest->SetActive(false);
    SetActive(skipTutorialRequest, false);
    SetActive(statistics, false);
    tutorial_menu->SetActive(false);
    help->SetActive(false);
}

void UIController::Show(engine::GameObject* bonus) {
    if (!bonus) throw std::invalid_argument("UIController::Show: no popup given");
    // A popup that is still closing is not ended here, as it shares StopAnim; HidePopups below
    // takes it off instead, and the new run replaces the old one.
    EndCutClosing(&UIController::StopAnim);
    HidePopups();
    open_popUp = true;
    // From here until Hide, open_popUp makes StopAnim treat the end of a run as an opening and
    // leave the popup alone.
    SetBoardTakesTaps(false);
    lockImage->SetActive(true);
    PlayPanelTween(&UIController::StopAnim, true);
    bonus->SetActive(true);
}

void UIController::Hide() {
    EndCutClosing(&UIController::StopAnim);
    open_popUp = false;
    // open is true while settings or the shop lie underneath. Closing help opened from settings
    // therefore keeps the lock image on, and StopAnim then calls ShowSettings.
    lockImage->SetActive(open);
    // Over the shop the popup stays as it is: the shop's own closing decides what follows.
    if (CurrentState() == State::SHOP) return;
    SetBoardTakesTaps(true);
    PlayPanelTween(&UIController::StopAnim, false);
}

void UIController::ShowHammerBonus() {
    if (BoardIsLost()) return;
    // The flag outlives a visit to the shop, which hides the popup itself; StopShopAnim reads it
    // to reopen this one.
    hammer_open = true;
    Show(hammerBonus);
}

void UIController::ShowHintBonus() {
    GameController* board = GameController::instance;
    // No popup when the scene has none, the board is lost or the board's hint is already set.
    // Unlike ShowUndoBonus, this accepts a missing board controller.
    if (!hintBonus || BoardIsLost() || (board && board->hint)) return;
    hint_open = true;
    Show(hintBonus);
}

void UIController::ShowUndoBonus() {
    GameController* board = GameController::instance;
    if (!board) throw std::logic_error("UIController::ShowUndoBonus: no board controller");
    // With no commands recorded there is nothing to undo, so nothing opens.
    if (board->commands.empty() || BoardIsLost()) return;
    undo_open = true;
    Show(undoBonus);
}

void UIController::ShowContinueForAdsWindow() {
    adsButton->SetActive(false);
    coinsButton->SetActive(true);
    Show(continueForAds);
}

void UIController::ShowTutorialMenu() {
    Show(tutorial_menu);
    // Only the menu object goes; open and settingsActive stay set, which is how StopAnim knows to
    // return to settings when the popup closes.
    settingsMenu->SetActive(false);
}

void UIController::ShowHelp() {
    Show(help);
    settingsMenu->SetActive(false);
}

void UIController::ShowOpenNewField() {
    if (openNewField) Show(openNewField);
}

void UIController::ShowQuitDialog() { Show(quitRequest); }

void UIController::ShowStatistics() {
    if (statistics) Show(statistics);
}

void UIController::ShowSkipTutorial() {
    if (CurrentState() != State::TUTORIAL) return;
    // Without a question object in the scene the tutorial is skipped at once.
    if (skipTutorialRequest)
        Show(skipTutorialRequest);
    else
        SkipTutorial();
}

void UIController::SkipTutorial() {
    if (open_popUp) Hide();
    Manager().SkipTutorial();
}

void UIController::AttractToBonus() {
    // The tip is not raised while the continue popup is on screen.
    if (continueForAds->ActiveInHierarchy()) return;
    lockedButton->SetActive(true);
    bonusTip->SetActive(true);
}

void UIController::HideContinueForAds() {
    Hide();
    // Closing the offer gives up the second chance: the machine is told of the loss, but only in a
    // state that accepts it.
    if (Accepts(Trigger::Lose)) Machine().SetTrigger(Trigger::Lose);
}

void UIController::ContunueForCoins() {
    // Refused, the player data's OnCoinsNotEnough opens the shop.
    if (!GameData::TrySpend(GameConfig::continueForCoinsPrice)) return;
    Hide();
    Manager().SecondChance();
}

void UIController::Reset() {
    if (!Accepts(Trigger::Reset)) return;
    // The panel starts closing while the state is still PAUSED; the manager's reset comes last,
    // after the screen is ready for it.
    HidePauseMenu();
    lockImage->SetActive(false);
    Manager().Reset();
}

void UIController::Restart() {
    if (!Accepts(Trigger::Restart)) return;
    // HideGameOver is also the handler for leaving GAME_OVER, so it must bear being run twice in a
    // row.
    if (CurrentState() == State::GAME_OVER) HideGameOver();
    Manager().Restart();
}

void UIController::Home() {
    // Refused before the screens change: a main screen over a game still running took no taps.
    if (!Accepts(Trigger::GoHome)) return;
    // Only a paused game has a panel to slide away and a lock image to lift. The canvas goes off
    // with it, and InGame or InTutorial switches it on again.
    if (CurrentState() == State::PAUSED) {
        gameCanvas->gameObject().SetActive(false);
        HidePauseMenu();
        lockImage->SetActive(false);
    }
    if (CurrentState() == State::GAME_OVER) HideGameOver();
    inGameUI->SetActive(false);
    mainScreen->SetActive(true);
    Manager().GoHome();
}

void UIController::AskReset() { Ask(restartRequest, &UIController::Reset); }

void UIController::AskHome() { Ask(homeRequest, &UIController::Home); }

void UIController::Ask(engine::GameObject* request, void (UIController::*answer)()) {
    // The question is asked only if the scene has one and there is progress to lose; otherwise the
    // answer runs at once. While it is up the state does not change and the pause panel is merely
    // hidden, so KeepPlaying can put it back without a tween.
    if (!request || !GameHasMovesToLose()) {
        (this->*answer)();
        return;
    }
    pauseMenu->SetActive(false);
    request->SetActive(true);
}

void UIController::ConfirmReset() {
    // Hidden first, or OpenRequest would go on reporting it and the next back press would end in
    // KeepPlaying.
    if (restartRequest) restartRequest->SetActive(false);
    Reset();
}

void UIController::ConfirmHome() {
    if (homeRequest) homeRequest->SetActive(false);
    Home();
}

void UIController::KeepPlaying() {
    engine::GameObject* request = OpenRequest();
    if (!request) return;
    request->SetActive(false);
    pauseMenu->SetActive(true);
}

engine::GameObject* UIController::OpenRequest() const {
    // Reads the objects' own active flags, so there is no separate field to keep in step. At most
    // one is reported, the restart question first.
    for (engine::GameObject* request : {restartRequest, homeRequest})
        if (request && request->ActiveSelf()) return request;
    return nullptr;
}

bool UIController::GameHasMovesToLose() const {
    const GameController* board = board_.Get();
    if (!board || !board->game) return false;
    // A fresh board or a finished game has nothing to lose, so Ask goes straight to the answer.
    return board->game->HasMoves() && !board->game->IsOver();
}

void UIController::QuitGame() { world().GetPlatform().Quit(); }

void UIController::SettingTutorPosition(engine::Vec3 position_1, engine::Vec3 position_2) {
    tutorial_1->SetLocalPosition(position_1);
    tutorial_2->SetLocalPosition(position_2);
}

void UIController::PathBlocked() { blocked->SetActive(true); }

// --- State callbacks ---

void UIController::ShowMainScreen() {
    mainScreen->SetActive(true);
    buttonsGrid->SetActive(true);
    inGame->SetActive(false);
    inGameUI->SetActive(false);
    gameOverScreen->SetActive(false);
    tutorial_1->SetActive(false);
    tutorial_2->SetActive(false);
    lockImage->SetActive(false);
    comboText->SetActive(false);
    SetActive(skipTutorialButton, false);
    // Zero progress is the value that unlocks the main screen; with any other, the objects in
    // lockedInTutorial are hidden. It is read anew on each return to the menu.
    isInteractable = GameData::tutorialProgress() == 0;
    for (engine::GameObject* object : lockedInTutorial) object->SetActive(isInteractable);
}

void UIController::InGame() {
    mainScreen->SetActive(false);
    buttonsGrid->SetActive(false);
    gameCanvas->gameObject().SetActive(true);
    inGame->SetActive(true);
    inGameUI->SetActive(true);
    // The tutorial hid the in-game buttons; without this they stayed hidden for the rest of
    // the first session, leaving no pause, undo or hammer.
    inGameButtons->SetActive(true);
    gameOverScreen->SetActive(false);
    tutorial_1->SetActive(false);
    tutorial_2->SetActive(false);
    comboText->SetActive(false);
    SetActive(skipTutorialButton, false);
}

void UIController::InTutorial() {
    mainScreen->SetActive(false);
    buttonsGrid->SetActive(false);
    gameCanvas->gameObject().SetActive(true);
    inGame->SetActive(true);
    inGameUI->SetActive(true);
    inGameButtons->SetActive(false);
    gameOverScreen->SetActive(false);
    tutorial_1->SetActive(true);
    SetActive(skipTutorialButton, true);
}

void UIController::TutorialOff() {
    // Runs on the GameManager::InTutorial event and swaps the first tutorial object for the
    // second; the tutorial state itself is not left here.
    tutorial_1->SetActive(false);
    tutorial_2->SetActive(true);
}

void UIController::GameOver() {
    // A bonus popup opened just before the board filled goes, rather than stand over the
    // game-over screen.
    if (hammer_open || undo_open || hint_open) {
        // Cleared at once rather than left to StopAnim, so that a shop closing cannot reopen a
        // bonus popup over the finished game.
        hammer_open = undo_open = hint_open = false;
        hammerBonus->SetActive(false);
        undoBonus->SetActive(false);
        SetActive(hintBonus, false);
        if (open_popUp) Hide();
    }
    gameOverScreen->SetActive(true);
    lockedButton->SetActive(false);
    bonusTip->SetActive(false);
}

void UIController::HideGameOver() {
    gameOverScreen->SetActive(false);
    Widget().Hide();
}

// --- Player-data events ---

void UIController::CoinsUp() {
    // Takes the first text that is not showing and returns, so one gain uses one text. Empty slots
    // are passed over.
    for (engine::GameObject* text : coinsUp) {
        // Shown texts are still flying; a gain with all three up is not displayed.
        if (!text || text->ActiveSelf()) continue;
        GameController* board = GameController::instance;
        if (!board) throw std::logic_error("UIController::CoinsUp: no board controller");
        board->CoinsUpAnim(text);
        text->SetActive(true);
        return;
    }
}

void UIController::Combo() { comboText->SetActive(true); }

// --- End handlers of the shared tween ---

void UIController::StopPausePosAnim() {
    // Each end handler removes itself first. This also clears closing_, so a later panel does not
    // run the same ending a second time.
    RemoveEndHandler(&UIController::StopPausePosAnim);
    // The board takes taps again only once the panel is being closed.
    if (BoardTakesTaps()) pauseMenu->SetActive(false);
}

void UIController::StopSettingsPosAnim() {
    RemoveEndHandler(&UIController::StopSettingsPosAnim);
    // The same handler ends both directions. True here means an opening has finished, or settings
    // were opened again, and the menu must stay.
    if (open) return;
    settingsMenu->SetActive(false);
    // Settings opened from the pause panel close back onto it, where they were opened.
    if (CurrentState() == State::PAUSED) {
        // closing_ is already empty at this point, so the call starts the pause panel's run
        // without ending this closing again.
        Pause();
        return;
    }
    lockImage->SetActive(false);
    SetBoardTakesTaps(true);
}

void UIController::StopShopAnim() {
    RemoveEndHandler(&UIController::StopShopAnim);
    if (open) return;
    shop->SetActive(false);
    // The screen underneath tells where the shop was opened from. A shop already left (two
    // closings whose runs ended one after the other) has nothing more to leave.
    if (CurrentState() == State::SHOP) {
        // Tested in this order: main screen, in-game interface, game-over screen. The first one
        // active picks the way back, so exactly one return is requested even if two are active.
        if (mainScreen->ActiveInHierarchy())
            Manager().HideShop();
        else if (inGameUI->ActiveInHierarchy())
            Manager().HideShopInGame();
        else if (gameOverScreen->ActiveInHierarchy())
            Manager().HideShopOnGameOver();
    }
    // Comes after the shop state has been left, because Hide will not close a popup while the
    // state is SHOP. If several flags are set, hammer goes before undo and undo before hint.
    if (hammer_open)
        ShowHammerBonus();
    else if (undo_open)
        ShowUndoBonus();
    else if (hint_open)
        ShowHintBonus();
    else
        lockImage->SetActive(false);
}

void UIController::StopAnim() {
    RemoveEndHandler(&UIController::StopAnim);
    // Still true when an opening run ends, so the popup and its flags are kept; Hide lowers it
    // before a closing run.
    if (open_popUp) return;
    undo_open = false;
    hammer_open = false;
    hint_open = false;
    HidePopups();
    SetActive(openNewField, false);
    // A popup opened over settings returns to them.
    if (open)
        ShowSettings();
    else
        lockImage->SetActive(false);
}

// --- Helpers ---

std::vector<UIController::Subscription> UIController::Subscriptions(
    StateMachine<State, Trigger>* machine) {
    // Pairs each event with its handler; Start adds and OnDestroy removes from the same pairs.
    // These five are static and need no machine.
    std::vector<Subscription> list = {
        {&GameData::OnCoinsUp, &UIController::CoinsUp},
        {&GameData::onCombo, &UIController::Combo},
        {&GameData::OnCoinsNotEnough, &UIController::ShowShop},
        {&GameManager::InTutorial, &UIController::TutorialOff},
        {&GameManager::focusAtBonus, &UIController::AttractToBonus},
    };
    if (!machine) return list;
    // These entries point into the machine, so the list is built afresh for each use and not kept.
    // IN_GAME and PLAY share one handler, as they show the same screen.
    list.insert(list.end(),
                {
                    {&machine->Configure(State::MAIN_MENU).onEnter, &UIController::ShowMainScreen},
                    {&machine->Configure(State::TUTORIAL).onEnter, &UIController::InTutorial},
                    {&machine->Configure(State::IN_GAME).onEnter, &UIController::InGame},
                    {&machine->Configure(State::PLAY).onEnter, &UIController::InGame},
                    {&machine->Configure(State::GAME_OVER).onEnter, &UIController::GameOver},
                    {&machine->Configure(State::GAME_OVER).onExit, &UIController::HideGameOver},
                });
    return list;
}

void UIController::CheckInputs() const {
    // Stops start-up at the first missing input and names it, for example "UIController: scene
    // input 'shop' is not set". Inputs not listed below, such as hintBonus or homeRequest, are
    // optional and must be tested wherever they are used.
    auto need = [](const void* input, const char* name) {
        if (!input)
            throw std::logic_error(std::string("UIController: scene input '") + name +
                                   "' is not set");
    };
    need(gameCanvas, "gameCanvas");
    need(mainScreen, "mainScreen");
    need(buttonsGrid, "buttonsGrid");
    need(inGameUI, "inGameUI");
    need(inGame, "inGame");
    need(inGameButtons, "inGameButtons");
    need(gameOverScreen, "gameOverScreen");
    need(pauseMenu, "pauseMenu");
    need(settingsMenu, "settingsMenu");
    need(hammerBonus, "hammerBonus");
    need(undoBonus, "undoBonus");
    need(tutorial_menu, "tutorial_menu");
    need(help, "help");
    need(bonusTip, "bonusTip");
    need(lockedButton, "lockedButton");
    need(comboText, "comboText");
    // Tested here, with nullptr handed on only to raise the same message.
    if (!coinsUpText) need(nullptr, "coinsUpText");
    need(blocked, "blocked");
    need(lockImage, "lockImage");
    need(shop, "shop");
    need(tutorial_1, "tutorial_1");
    need(tutorial_2, "tutorial_2");
    need(continueForAds, "continueForAds");
    need(adsButton, "adsButton");
    need(coinsButton, "coinsButton");
    need(quitRequest, "quitRequest");
    for (engine::GameObject* object : lockedInTutorial) need(object, "lockedInTutorial");
    need(buttonsGridPositionOnline, "buttonsGridPositionOnline");
    need(tweenPos, "tweenPos");
}

void UIController::PlayPanelTween(EndHandler end, bool forward) {
    UITweenRectPosition& tween = tween_.Require("UIController: tweenPos");
    // Holds the handler of a closing still under way, and null during an opening. EndCutClosing
    // relies on this to know whether an ending is still owed.
    closing_ = forward ? nullptr : end;
    // A panel on its way out takes no more taps: a tap on it once opened another panel over
    // the one it returned to.
    if (engine::CanvasGroup* group = tween.gameObject().GetComponent<engine::CanvasGroup>())
        group->SetInteractable(forward);
    // All panels share one tween, so the previous panel's handler must go before this one's is
    // added. Callers run EndCutClosing beforehand; otherwise an unfinished closing would lose its
    // ending here and its panel would stay active.
    tween.OnFinished.Clear();
    tween.autoClearCallbacks = false;
    tween.OnFinished.Add(this, end);
    if (forward)
        tween.PlayForward(false);
    else
        tween.PlayReverse(false);
}

void UIController::EndCutClosing(EndHandler next) {
    // A closing of the same kind is left alone, because the new run ends with the same handler.
    // Example: ShowShop during a popup's closing finds StopAnim in closing_ and runs it now, while
    // ShowShop during the shop's own closing runs nothing.
    if (!closing_ || closing_ == next) return;
    const EndHandler cut = closing_;
    // Emptied before the call because the handler may open a panel itself, as StopSettingsPosAnim
    // does through Pause, and would otherwise come back here with the same closing.
    closing_ = nullptr;
    (this->*cut)();
}

void UIController::RemoveEndHandler(EndHandler end) {
    // Only its own entry is cleared; another panel's pending closing is kept.
    if (closing_ == end) closing_ = nullptr;
    if (UITweenRectPosition* tween = tween_.Get()) tween->OnFinished.Remove(this, end);
}

// The canvas flag doubles as state: StopPausePosAnim reads it through BoardTakesTaps to tell
// closing from opening. A new call to this during a pause run changes what that handler does.
void UIController::SetBoardTakesTaps(bool takes) { gameCanvas->SetBlocksRaycasts(takes); }

bool UIController::BoardTakesTaps() const { return gameCanvas->blocksRaycasts(); }

GameManager& UIController::Manager() const {
    // Empty before start-up and once the manager is gone.
    if (GameManager* manager = manager_.Get()) return *manager;
    throw std::logic_error("UIController: no game manager");
}

StateMachine<State, Trigger>& UIController::Machine() const {
    // stateMachine is a plain pointer into the manager, so manager_ is checked along with it: once
    // the manager is gone, the pointer must not be followed even though it is not null.
    if (!stateMachine || !manager_)
        throw std::logic_error("UIController: the game manager's state machine is gone");
    return *stateMachine;
}

State UIController::CurrentState() const { return Machine().CurrentState(); }

// Asked before screens change, so that a trigger the current state refuses leaves the display as
// it was.
bool UIController::Accepts(Trigger trigger) const { return Machine().Accepts(trigger); }

bool UIController::BoardIsLost() const { return Manager().IsLosing(); }

GameOverUI& UIController::Widget() const {
    return gameOverUI_.Require("UIController: the game-over widget");
}
