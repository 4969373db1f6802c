// The screen controller in a whole scene: start-up, the screens of the states, the coin and
// combo notices, popups over the shop and over settings, the pause and settings panels, the
// back key's rules, the continue payment, the undo popup, going home and quitting, and a
// controller that is gone hearing nothing more.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "RigTest.h"
#include "flow/GameManager.h"
#include "progress/GameData.h"

namespace {

using Screens = ScreenTest;

// No game is started in this test, so what it finds is the work of start-up alone, and a later
// test may rely on it as its starting point.
TEST_F(Screens, StartUpShowsTheMainScreenWithThreeHiddenCoinTextsUnderTheHud) {
    EXPECT_TRUE(Shown(ui->mainScreen));
    EXPECT_TRUE(Shown(ui->buttonsGrid));
    for (engine::GameObject* hidden : {ui->inGame, ui->inGameUI, ui->gameOverScreen, ui->lockImage,
                                       ui->comboText, ui->tutorial_1, ui->tutorial_2})
        EXPECT_FALSE(hidden->ActiveSelf()) << hidden->Name();
    // The grid takes its place from a marker object in the scene, so the two are compared with
    // each other and moving the marker does not break the test.
    EXPECT_EQ(ui->buttonsGrid->Position(), gridSpot->Position());

    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_NE(ui->coinsUp[k], nullptr) << k;
        EXPECT_EQ(ui->coinsUp[k]->Parent(), ui->inGameUI) << k;
        EXPECT_FALSE(ui->coinsUp[k]->ActiveSelf()) << k;
        EXPECT_NE(ui->coinsUp[k]->GetComponent<CoinText>(), nullptr) << k;
    }
    // The array has room beyond the three texts. A null in the fourth slot shows that start-up
    // made exactly three, which the test of the fourth coin gain depends on.
    EXPECT_EQ(ui->coinsUp[3], nullptr);
    // Two slots holding the same object would pass the loop above, yet a second gain would then
    // overwrite the text of the first.
    EXPECT_NE(ui->coinsUp[0], ui->coinsUp[1]);

    // The tutorial is finished here, so the tutorial-only objects stay hidden.
    EXPECT_FALSE(ui->isInteractable);
    for (engine::GameObject* object : ui->lockedInTutorial) EXPECT_FALSE(object->ActiveSelf());
}

TEST_F(Screens, AMissingSceneInputIsNamedAndAnAbsentNewFieldPopupIsSkipped) {
    // The bare controller below has none of its scene inputs, so the error is announced as
    // expected before anything can log it.
    AllowError("scene input 'gameCanvas' is not set");
    {
        // The scope closes before the frame runs, so the component is added while the world is
        // still being built, and the complaint is looked for once a frame has passed.
        engine::World::BuildScope scope(world);
        world.CreateObject("bare").AddComponent<UIController>();
    }
    Frames(1);
    EXPECT_TRUE(Logged("scene input 'gameCanvas' is not set"));

    // The pointer is cleared on the fixture's complete controller, not on the bare one. Showing
    // the absent popup must leave open_popUp down, and the shop and hammer popup must then open
    // and close as usual, which shows that the skipped call left nothing half done.
    ui->openNewField = nullptr;
    StartGame();
    ui->ShowOpenNewField();
    EXPECT_FALSE(ui->open_popUp);
    ui->ShowShop();
    Settle();
    ui->HideShop();
    Settle();
    EXPECT_EQ(Now(), State::IN_GAME);
    ui->ShowHammerBonus();
    Settle();
    ui->Hide();
    Settle();
    EXPECT_FALSE(Shown(ui->hammerBonus));
}

TEST_F(Screens, StartingAGameShowsTheBoardAndTheHud) {
    StartGame();
    for (engine::GameObject* shown : {&ui->gameCanvas->gameObject(), ui->inGame, ui->inGameUI})
        EXPECT_TRUE(Shown(shown)) << shown->Name();
    for (engine::GameObject* hidden : {ui->mainScreen, ui->buttonsGrid, ui->gameOverScreen})
        EXPECT_FALSE(Shown(hidden)) << hidden->Name();
    EXPECT_TRUE(BoardTakesTaps());
}

// Gains 1, 2 and 3 come with no settling between them, so the three texts are in flight together.
// Gain 1 takes slot 0, gain 2 slot 1 and gain 3 slot 2, each reading "+ " and its own number.
TEST_F(Screens, AFourthCoinGainWhileThreeTextsFlyShowsNothing) {
    StartGame();
    HexagonController* cell = AnyCell();
    ASSERT_NE(cell, nullptr);
    // The text starts from a cell in sameCells, so the test puts one known cell there and can
    // compare positions exactly.
    board->sameCells = {cell};
    for (int gain : {1, 2, 3}) {
        GameData::SetCoinsUp(gain);
        engine::GameObject* text = ui->coinsUp[static_cast<std::size_t>(gain - 1)];
        EXPECT_TRUE(Shown(text)) << gain;
        EXPECT_EQ(text->RequireComponent<engine::Text>().text(), "+ " + std::to_string(gain));
        EXPECT_EQ(text->Position(), cell->gameObject().Position()) << gain;
    }
    // With no hidden text left, the gain is dropped from the display. Had a flying text been
    // reused, one of the three would now read "+ 4".
    GameData::SetCoinsUp(4);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NE(ui->coinsUp[k]->RequireComponent<engine::Text>().text(), "+ 4") << k;

    // Each text hides itself at the end of its flight, back at its start, ready for the next.
    Settle();
    for (std::size_t k = 0; k < 3; ++k) EXPECT_FALSE(ui->coinsUp[k]->ActiveSelf()) << k;
    // The search for a free text begins at the first slot again, and the position check shows that
    // the last flight left no offset behind.
    GameData::SetCoinsUp(5);
    EXPECT_TRUE(Shown(ui->coinsUp[0]));
    EXPECT_EQ(ui->coinsUp[0]->Position(), cell->gameObject().Position());
}

TEST_F(Screens, AComboShowsTheBannerWithOneOfItsSpritesUntilItsTweenEnds) {
    StartGame();
    GameData::SetComboCounter(2);
    ASSERT_TRUE(Shown(ui->comboText));
    // Either sprite is accepted, because the test does not fix which of the two is picked. The
    // sprite is read before settling, while the banner is still up.
    const auto& shown = combo->textImage->sprite();
    EXPECT_TRUE(shown == comboSprites[0] || shown == comboSprites[1]);
    Settle();
    EXPECT_FALSE(ui->comboText->ActiveSelf());
    // The banner comes back for the next combo.
    GameData::SetComboCounter(1);
    EXPECT_TRUE(Shown(ui->comboText));
}

// One row of the test below: undo picks the undo popup instead of the hammer one, boardFull fills
// the board while the shop is open, and afterShop is the state expected once the shop has closed.
struct ShopCase {
    const char* name;
    bool undo;
    bool boardFull;
    State afterShop;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// the struct. Without it a failing row would be printed as raw bytes.
void PrintTo(const ShopCase& c, std::ostream* os) { *os << c.name; }

class BonusOverShop : public ScreenTest, public ::testing::WithParamInterface<ShopCase> {};

// Follows one popup through the whole detour: it opens, a payment fails, the shop takes its place,
// and on closing the shop the state of the board decides whether the popup returns or the game is
// over.
TEST_P(BonusOverShop, FailingToPayOpensTheShopAndClosingItReopensThePopup) {
    const ShopCase& c = GetParam();
    StartGame();
    engine::GameObject* popup = c.undo ? ui->undoBonus : ui->hammerBonus;
    if (c.undo) {
        // The undo popup refuses to open while the command stack is empty, so one command is
        // pushed first. The hammer popup has no such condition here.
        board->commands.push(std::make_unique<UndoTurnCommand>(board->cells, board->nextCells));
        ui->ShowUndoBonus();
    } else {
        ui->ShowHammerBonus();
    }
    Settle();
    ASSERT_TRUE(Shown(popup));
    EXPECT_TRUE(Shown(ui->lockImage));
    EXPECT_FALSE(BoardTakesTaps());

    // A purchase the balance cannot cover.
    GameData::SetCoins(GameData::coins() - 1000);
    // These three checks come before settling on purpose: the change of state, the shop appearing
    // and the popup leaving must all have happened by the time SetCoins returns.
    EXPECT_EQ(Now(), State::SHOP);
    EXPECT_TRUE(Shown(ui->shop));
    EXPECT_FALSE(Shown(popup));
    Settle();

    // The board is filled after the shop has opened and before it closes, because HideShop is
    // where a full board turns the return into a game over.
    if (c.boardFull) FillBoard();
    ui->HideShop();
    Settle();
    EXPECT_EQ(Now(), c.afterShop);
    EXPECT_FALSE(Shown(ui->shop));
    // One line covers both outcomes: the game-over screen must be up when the board is full and
    // must be down when it is not.
    EXPECT_EQ(Shown(ui->gameOverScreen), c.boardFull);
    if (c.boardFull) {
        // Closed onto a full board: the game-over screen, with no bonus popup over it.
        EXPECT_FALSE(Shown(popup));
        // The popup's flags have to fall together with its picture. A flag left up would make the
        // controller act as if a bonus popup were still open over the game-over screen.
        EXPECT_FALSE(ui->hammer_open || ui->undo_open);
        EXPECT_FALSE(Shown(ui->lockImage));
    } else {
        // The popup is back as it was before the shop, with the lock image up and the board deaf
        // to taps.
        EXPECT_TRUE(Shown(popup));
        EXPECT_TRUE(Shown(ui->lockImage));
        EXPECT_FALSE(BoardTakesTaps());
    }
}

// The two hammer rows differ in nothing but the board, which isolates its effect on the state
// after the shop. The names must be unique and free of spaces, since GoogleTest builds the test
// names from them.
INSTANTIATE_TEST_SUITE_P(
    Screens, BonusOverShop,
    ::testing::Values(ShopCase{"HammerFreeBoard", false, false, State::IN_GAME},
                      ShopCase{"HammerFullBoard", false, true, State::GAME_OVER},
                      ShopCase{"UndoFreeBoard", true, false, State::IN_GAME}),
    [](const auto& info) { return std::string(info.param.name); });

// Both popups are tried in one scene, so the second pass also depends on the first having closed
// settings completely. Hide closes the popup and brings settings back; it takes a separate
// HideSettings to clear the screen and release the lock image.
TEST_F(Screens, APopupOpenedFromSettingsReturnsToSettings) {
    for (bool help : {false, true}) {
        SCOPED_TRACE(help ? "help" : "tutorial menu");
        ui->ShowSettings();
        Settle();
        if (help)
            ui->ShowHelp();
        else
            ui->ShowTutorialMenu();
        engine::GameObject* popup = help ? ui->help : ui->tutorial_menu;
        EXPECT_TRUE(Shown(popup));
        EXPECT_FALSE(Shown(ui->settingsMenu));
        Settle();
        ui->Hide();
        Settle();
        EXPECT_FALSE(Shown(popup));
        EXPECT_TRUE(Shown(ui->settingsMenu));
        // The flag is checked along with the menu's visibility, since settings hidden beneath a
        // popup and settings really closed look the same on screen.
        EXPECT_TRUE(ui->settingsActive);
        EXPECT_TRUE(Shown(ui->lockImage));
        ui->HideSettings();
        Settle();
        EXPECT_FALSE(Shown(ui->settingsMenu));
        EXPECT_FALSE(Shown(ui->lockImage));
    }
}

TEST_F(Screens, ClosingSettingsReturnsToThePausePanelAndLeavesTheMainMenuAlone) {
    // The line must be absent before the call and present after it, otherwise a message from
    // start-up could pass for the one under test.
    EXPECT_FALSE(LoggedExactly("ShowSettings"));
    ui->ShowSettings();
    EXPECT_TRUE(LoggedExactly("ShowSettings"));
    Settle();
    ui->HideSettings();
    Settle();
    // Settings are a panel over the current state and not a state of their own, so closing them
    // from the main menu must not move the state machine.
    EXPECT_EQ(Now(), State::MAIN_MENU);
    EXPECT_FALSE(Shown(ui->settingsMenu));

    StartGame();
    ui->Pause();
    Settle();
    ASSERT_EQ(Now(), State::PAUSED);
    EXPECT_TRUE(Shown(ui->pauseMenu));
    ui->ShowSettings();
    // The pause panel gives way at once, before any settling, so the two panels are not seen on
    // top of each other.
    EXPECT_FALSE(Shown(ui->pauseMenu));
    Settle();
    ui->HideSettings();
    Settle();
    // Back where they were opened from, the game still paused under its panel.
    EXPECT_EQ(Now(), State::PAUSED);
    EXPECT_FALSE(Shown(ui->settingsMenu));
    EXPECT_TRUE(Shown(ui->pauseMenu));
    EXPECT_TRUE(Shown(ui->lockImage));
    EXPECT_FALSE(BoardTakesTaps());
    ui->ExitPauseMenu();
    Settle();
    EXPECT_EQ(Now(), State::IN_GAME);
    EXPECT_FALSE(Shown(ui->pauseMenu));
    EXPECT_TRUE(BoardTakesTaps());
}

// The state and the panel part ways here: the game is running again as soon as ExitPauseMenu
// returns, while the panel stays active until its slide has ended. Hiding it at once would cut the
// animation off.
TEST_F(Screens, ThePausePanelHidesOnlyOnceItHasSlidOut) {
    StartGame();
    ui->Pause();
    Settle();
    EXPECT_TRUE(Shown(ui->pauseMenu));
    // The panel rests at (0, 0) when open and at (0, -1280) once it has slid out, the two ends of
    // its movement.
    EXPECT_EQ(ui->tweenPos->gameObject().AnchoredPosition(), engine::Vec2(0, 0));
    // The mark limits the search to lines logged after it, so an IN_GAME line from the start of
    // the game cannot satisfy the check.
    std::size_t mark = LogMark();
    ui->ExitPauseMenu();
    EXPECT_EQ(Now(), State::IN_GAME);
    EXPECT_TRUE(LoggedExactly("IN_GAME", mark));
    EXPECT_TRUE(Shown(ui->pauseMenu));  // still sliding out
    Settle();
    EXPECT_FALSE(Shown(ui->pauseMenu));
    EXPECT_EQ(ui->tweenPos->gameObject().AnchoredPosition(), engine::Vec2(0, -1280));
    EXPECT_TRUE(BoardTakesTaps());
}

// --- The back key ---

struct BackCase {
    const char* name;
    // Brings the scene to the situation in which the key is pressed. The test settles it
    // afterwards, so a row need not wait for its own animations.
    std::function<void(ScreenTest&)> setUp;
    // Runs when the effect of the press has settled. The second argument is the log position just
    // before the press, for rows that care about what the press itself wrote.
    std::function<void(ScreenTest&, std::size_t logMark)> check;
};

void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }

class BackKey : public ScreenTest, public ::testing::WithParamInterface<BackCase> {};

// Many rows set up a scene in which more than one rule could apply, and then check both that the
// right one acted and that the next one did not. The mark is taken after the set-up, so messages
// from the set-up are left out.
TEST_P(BackKey, TakesTheFirstRuleThatApplies) {
    GetParam().setUp(*this);
    Settle();
    std::size_t mark = LogMark();
    PressBack();
    Settle();
    GetParam().check(*this, mark);
}

// The lambdas stand outside any test body and reach the scene through f, so the fixture members
// they use have to be public.
INSTANTIATE_TEST_SUITE_P(
    Screens, BackKey,
    ::testing::Values(BackCase{"PopupOpenOnlyThePopupCloses",
                               [](ScreenTest& f) {
                                   f.StartGame();
                                   f.ui->ShowHammerBonus();
                               },
                               [](ScreenTest& f, std::size_t) {
                                   EXPECT_FALSE(f.Shown(f.ui->hammerBonus));
                                   EXPECT_FALSE(f.ui->hammer_open);
                                   EXPECT_EQ(f.Now(), State::IN_GAME);
                                   // A game is running under the popup, so if the press also
                                   // reached the in-game rule the pause panel would be up. One
                                   // press closes one layer.
                                   EXPECT_FALSE(f.Shown(f.ui->pauseMenu));
                                   EXPECT_TRUE(f.BoardTakesTaps());
                               }},
                      BackCase{"SettingsOpenInTheMainMenuClose",
                               [](ScreenTest& f) { f.ui->ShowSettings(); },
                               [](ScreenTest& f, std::size_t) {
                                   EXPECT_FALSE(f.Shown(f.ui->settingsMenu));
                                   // The main menu's own answer to the key is the quit dialog,
                                   // which must not appear when the press has already been spent
                                   // on settings.
                                   EXPECT_FALSE(f.Shown(f.ui->quitRequest));
                                   EXPECT_EQ(f.Now(), State::MAIN_MENU);
                               }},
                      BackCase{"SettingsOpenOverThePausePanelCloseBackOntoIt",
                               [](ScreenTest& f) {
                                   f.StartGame();
                                   f.ui->Pause();
                                   // Settings are opened straight after Pause with no settling
                                   // between, so this row also covers opening them before the
                                   // pause panel has had time to finish its movement.
                                   f.ui->ShowSettings();
                               },
                               [](ScreenTest& f, std::size_t) {
                                   EXPECT_FALSE(f.Shown(f.ui->settingsMenu));
                                   // Had the press gone on to the paused rule after closing
                                   // settings, the state would now be IN_GAME.
                                   EXPECT_EQ(f.Now(), State::PAUSED);
                                   EXPECT_TRUE(f.Shown(f.ui->pauseMenu));
                                   EXPECT_FALSE(f.BoardTakesTaps());
                               }},
                      BackCase{"TheBonusTipGoesAndTheGameGoesOn",
                               [](ScreenTest& f) {
                                   f.StartGame();
                                   // The event is raised directly, so the row does not have to
                                   // play up to the moment when the tip would appear.
                                   GameManager::focusAtBonus.Invoke();
                               },
                               [](ScreenTest& f, std::size_t) {
                                   EXPECT_FALSE(f.Shown(f.ui->bonusTip));
                                   EXPECT_FALSE(f.Shown(f.ui->lockedButton));
                                   // Putting the tip away uses up the press. The same key without
                                   // a tip would have paused this game.
                                   EXPECT_EQ(f.Now(), State::IN_GAME);
                               }},
                      BackCase{"MainMenuAsksWhetherToQuit", [](ScreenTest&) {},
                               [](ScreenTest& f, std::size_t) {
                                   EXPECT_TRUE(f.Shown(f.ui->quitRequest));
                                   EXPECT_TRUE(f.ui->open_popUp);
                                   // The key merely raises the question. The platform hears of it
                                   // through QuitGame, which has its own test further down.
                                   EXPECT_FALSE(f.platform.QuitRequested());
                               }},
                      BackCase{"InAGamePauses", [](ScreenTest& f) { f.StartGame(); },
                               [](ScreenTest& f, std::size_t) {
                                   EXPECT_EQ(f.Now(), State::PAUSED);
                                   EXPECT_TRUE(f.Shown(f.ui->pauseMenu));
                                   EXPECT_TRUE(f.Shown(f.ui->lockImage));
                                   EXPECT_FALSE(f.BoardTakesTaps());
                               }},
                      BackCase{"PausedResumes",
                               [](ScreenTest& f) {
                                   f.StartGame();
                                   f.ui->Pause();
                               },
                               [](ScreenTest& f, std::size_t mark) {
                                   EXPECT_EQ(f.Now(), State::IN_GAME);
                                   EXPECT_FALSE(f.Shown(f.ui->pauseMenu));
                                   // Besides the state itself, the log shows that IN_GAME was
                                   // entered anew after the press.
                                   EXPECT_TRUE(f.LoggedExactly("IN_GAME", mark));
                               }},
                      BackCase{"GameOverRefusesTheResumeQuietlyAndStays",
                               [](ScreenTest& f) {
                                   f.StartGame();
                                   f.LoseGame();
                               },
                               [](ScreenTest& f, std::size_t mark) {
                                   EXPECT_EQ(f.Now(), State::GAME_OVER);
                                   // Nothing may be logged about a missing trigger, and the state
                                   // must not be entered a second time. Both searches start at the
                                   // mark, which leaves out whatever losing the game has logged.
                                   EXPECT_FALSE(f.Logged("No Resume trigger!", mark));
                                   EXPECT_FALSE(f.LoggedExactly("GAME_OVER", mark));
                                   EXPECT_FALSE(f.Shown(f.ui->lockImage));
                                   EXPECT_TRUE(f.Shown(f.ui->gameOverScreen));
                               }},
                      BackCase{"APopupUnderTheShopOnlyLosesItsFlagAndTheShopStays",
                               [](ScreenTest& f) {
                                   f.StartGame();
                                   f.ui->ShowHammerBonus();
                                   f.Settle();
                                   // The overdrawn balance opens the shop over the hammer popup,
                                   // which leaves the popup hidden while open_popUp is still up.
                                   GameData::SetCoins(GameData::coins() - 1000);
                               },
                               [](ScreenTest& f, std::size_t) {
                                   EXPECT_EQ(f.Now(), State::SHOP);
                                   EXPECT_TRUE(f.Shown(f.ui->shop));
                                   EXPECT_TRUE(f.Shown(f.ui->lockImage));
                                   EXPECT_FALSE(f.Shown(f.ui->settingsMenu));
                                   EXPECT_FALSE(f.BoardTakesTaps());
                                   // The first press met the popup rule because of that flag and
                                   // cleared it without touching the shop. With the flag down, the
                                   // next press gets as far as the shop.
                                   EXPECT_FALSE(f.ui->open_popUp);
                                   // The second press closes the shop, and the popup comes back.
                                   f.PressBack();
                                   f.Settle();
                                   EXPECT_EQ(f.Now(), State::IN_GAME);
                                   EXPECT_TRUE(f.Shown(f.ui->hammerBonus));
                               }},
                      BackCase{"ShopCloses",
                               [](ScreenTest& f) {
                                   f.StartGame();
                                   // No popup lies beneath the shop here, so a single press is
                                   // enough, unlike in the row above.
                                   f.ui->ShowShop();
                               },
                               [](ScreenTest& f, std::size_t) {
                                   EXPECT_EQ(f.Now(), State::IN_GAME);
                                   EXPECT_FALSE(f.Shown(f.ui->shop));
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// The dialog is closed by hand and five more frames pass without a new press. If the key were
// treated as held down, the dialog would come up again in one of them.
TEST_F(Screens, TheBackKeyActsOnlyInTheFrameItGoesDown) {
    PressBack();
    ASSERT_TRUE(Shown(ui->quitRequest));
    ui->Hide();
    Settle();
    ASSERT_FALSE(Shown(ui->quitRequest));
    Frames(5);
    EXPECT_FALSE(Shown(ui->quitRequest));
    EXPECT_FALSE(ui->open_popUp);
}

// --- Continue for coins ---

struct ContinueCase {
    // The balance at the moment of paying. The other fields are the state, the balance and the
    // continue counter expected right after it.
    int coins;
    State after;
    int coinsAfter;
    int continues;
};

void PrintTo(const ContinueCase& c, std::ostream* os) { *os << "balance " << c.coins; }

class ContinueForCoins : public ScreenTest, public ::testing::WithParamInterface<ContinueCase> {};

// The price is 500. A balance of 1200 leaves 700 and raises the counter to 1, while 499 is one
// coin short, so it stays untouched and the shop opens instead.
TEST_P(ContinueForCoins, PaysFiveHundredOrOpensTheShop) {
    const ContinueCase& c = GetParam();
    StartGame();
    LoseGame();
    ui->ShowContinueForAdsWindow();
    EXPECT_FALSE(Shown(ui->adsButton));
    EXPECT_TRUE(Shown(ui->coinsButton));
    Settle();
    // Set after the game is lost and the window is open, so nothing earlier in the test can alter
    // the balance that the payment meets.
    GameData::SetCoins(c.coins);

    ui->ContunueForCoins();
    // No settling before these checks: the state, the balance and the counter must be right as
    // soon as the call returns, whichever way it went.
    EXPECT_EQ(Now(), c.after);
    EXPECT_EQ(GameData::coins(), c.coinsAfter);
    EXPECT_EQ(GameData::continueCounter(), c.continues);
    EXPECT_FALSE(Shown(ui->gameOverScreen));
    Settle();
    if (c.after == State::SHOP) {
        // Opened over the lost game: the HUD is still up and the board full, so closing the
        // shop returns to the game-over screen.
        EXPECT_TRUE(Shown(ui->shop));
        // HideShop decides by the board, as in the shop test above, so the board has to be full
        // before the call for the game to end again.
        FillBoard();
        ui->HideShop();
        Settle();
        EXPECT_EQ(Now(), State::GAME_OVER);
        EXPECT_TRUE(Shown(ui->gameOverScreen));
    } else {
        EXPECT_FALSE(Shown(ui->continueForAds));
        EXPECT_FALSE(Shown(ui->lockImage));
        EXPECT_TRUE(BoardTakesTaps());
    }
    // Both one-shot handlers are gone: later balance changes buy nothing.
    GameData::SetCoins(5000);
    // A handler left over would take another 500, turning 5000 into 4500, and count one more
    // continue.
    EXPECT_EQ(GameData::continueCounter(), c.continues);
    EXPECT_EQ(GameData::coins(), 5000);
}

// The first two rows sit on either side of the price, which shows that exactly 500 is enough and
// leaves 0.
INSTANTIATE_TEST_SUITE_P(Screens, ContinueForCoins,
                         ::testing::Values(ContinueCase{499, State::SHOP, 499, 0},
                                           ContinueCase{500, State::IN_GAME, 0, 1},
                                           ContinueCase{1200, State::IN_GAME, 700, 1}),
                         [](const auto& info) {
                             return "Balance" + std::to_string(info.param.coins);
                         });

TEST_F(Screens, TheShopOpenedFromTheMainScreenClosesBackOntoIt) {
    ui->ShowShop();
    Settle();
    ASSERT_EQ(Now(), State::SHOP);
    // The main screen is left standing under the shop, so closing the shop has nothing to rebuild.
    // It returns to MAIN_MENU here, whereas a shop opened during a game returns to IN_GAME.
    EXPECT_TRUE(Shown(ui->mainScreen));
    ui->HideShop();
    Settle();
    EXPECT_EQ(Now(), State::MAIN_MENU);
    EXPECT_FALSE(Shown(ui->shop));
    EXPECT_FALSE(Shown(ui->lockImage));
    EXPECT_TRUE(BoardTakesTaps());
}

// The window is opened over a game that is still running, so it is HideContinueForAds itself that
// loses the game. The state and the screen change at once, and the popup is looked at after it has
// had time to close.
TEST_F(Screens, DecliningTheContinueWindowLosesTheGame) {
    StartGame();
    ui->ShowContinueForAdsWindow();
    Settle();
    ui->HideContinueForAds();
    EXPECT_EQ(Now(), State::GAME_OVER);
    EXPECT_TRUE(Shown(ui->gameOverScreen));
    Settle();
    EXPECT_FALSE(Shown(ui->continueForAds));
}

TEST_F(Screens, TheUndoPopupNeedsSomethingToUndo) {
    StartGame();
    // The point of the test rests on an empty stack, so it stops here if a new game ever starts
    // with a command in it.
    ASSERT_TRUE(board->commands.empty());
    ui->ShowUndoBonus();
    Settle();
    EXPECT_FALSE(Shown(ui->undoBonus));
    EXPECT_FALSE(ui->undo_open);
    EXPECT_FALSE(ui->open_popUp);
    // A lock image without a popup would leave the player with a blocked board and nothing to
    // close.
    EXPECT_FALSE(Shown(ui->lockImage));
    EXPECT_TRUE(BoardTakesTaps());
}

TEST_F(Screens, TheBonusTipStaysAwayWhileTheContinuePopupIsUp) {
    StartGame();
    ui->ShowContinueForAdsWindow();
    GameManager::focusAtBonus.Invoke();
    EXPECT_FALSE(Shown(ui->bonusTip));
    // Hide is used instead of HideContinueForAds, which would end the game and with it the chance
    // to show the tip.
    ui->Hide();
    Settle();
    GameManager::focusAtBonus.Invoke();
    EXPECT_TRUE(Shown(ui->bonusTip));
    EXPECT_TRUE(Shown(ui->lockedButton));
    // The game-over screen takes both away.
    LoseGame();
    EXPECT_FALSE(Shown(ui->bonusTip));
    EXPECT_FALSE(Shown(ui->lockedButton));
}

// --- Leaving ---

class Home : public ScreenTest, public ::testing::WithParamInterface<bool> {};

// The parameter chooses the way home: true leaves from the game-over screen, false from the pause
// panel. Both must end on the same clean main screen and differ in whether the board's canvas
// stays active.
TEST_P(Home, ReturnsToTheMainScreen) {
    bool fromGameOver = GetParam();
    StartGame();
    if (fromGameOver) {
        LoseGame();
        Settle();
        // The widget's parts have to be out first, or finding them put away at the end would prove
        // nothing.
        ASSERT_TRUE(Shown(widget->movableGroup));
    } else {
        ui->Pause();
        Settle();
    }
    ui->Home();
    Settle();
    EXPECT_EQ(Now(), State::MAIN_MENU);
    EXPECT_TRUE(Shown(ui->mainScreen));
    EXPECT_FALSE(Shown(ui->inGameUI));
    EXPECT_FALSE(Shown(ui->gameOverScreen));
    EXPECT_FALSE(Shown(ui->pauseMenu));
    EXPECT_FALSE(Shown(ui->lockImage));
    EXPECT_TRUE(BoardTakesTaps());
    // Only the pause panel's way home hides the board's canvas.
    EXPECT_EQ(ui->gameCanvas->gameObject().ActiveSelf(), fromGameOver);
    // The game-over widget put its parts away as the screen went.
    for (engine::GameObject* part : {widget->crown, widget->particles, widget->movableGroup,
                                     widget->continueForAds, widget->coinsButton})
        EXPECT_FALSE(part->ActiveSelf()) << part->Name();
}

INSTANTIATE_TEST_SUITE_P(Screens, Home, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "FromGameOver" : "FromThePausePanel");
});

TEST_F(Screens, RestartAfterGameOverStartsAFreshGame) {
    StartGame();
    LoseGame();
    Settle();
    ui->Restart();
    // Checked without settling: the game-over screen must be gone and the HUD up as soon as
    // Restart returns.
    EXPECT_EQ(Now(), State::IN_GAME);
    EXPECT_FALSE(Shown(ui->gameOverScreen));
    EXPECT_TRUE(Shown(ui->inGameUI));
}

TEST_F(Screens, QuitGameAsksThePlatformToQuit) {
    ui->ShowQuitDialog();
    ASSERT_TRUE(Shown(ui->quitRequest));
    ui->QuitGame();
    EXPECT_TRUE(platform.QuitRequested());
}

// Compares the number of handlers on each event before and after the controller is destroyed. A
// handler that stayed behind would be called for an object that no longer exists.
TEST_F(Screens, AScreenControllerThatIsGoneHearsNothingMore) {
    auto& machine = manager->stateMachine;
    // The GameData and GameManager events are static, so they do not go away with the controller
    // and it has to take its handlers off them itself. A new subscription made by the controller
    // belongs in this table too.
    const struct {
        const char* name;
        engine::Event<>* event;
    } events[] = {
        {"OnCoinsUp", &GameData::OnCoinsUp},
        {"onCombo", &GameData::onCombo},
        {"OnCoinsNotEnough", &GameData::OnCoinsNotEnough},
        {"InTutorial", &GameManager::InTutorial},
        {"focusAtBonus", &GameManager::focusAtBonus},
        {"MAIN_MENU enter", &machine.Configure(State::MAIN_MENU).onEnter},
        {"TUTORIAL enter", &machine.Configure(State::TUTORIAL).onEnter},
        {"IN_GAME enter", &machine.Configure(State::IN_GAME).onEnter},
        {"PLAY enter", &machine.Configure(State::PLAY).onEnter},
        {"GAME_OVER enter", &machine.Configure(State::GAME_OVER).onEnter},
        {"GAME_OVER exit", &machine.Configure(State::GAME_OVER).onExit},
    };
    std::vector<std::size_t> before;
    for (const auto& e : events) before.push_back(e.event->Count());
    // The immediate form is needed because the counts are read in the next lines, with no frame
    // run in between.
    world.DestroyImmediate(ui->gameObject());
    // The object is gone, so the fixture's pointer is cleared before anything can follow it.
    ui = nullptr;
    // The difference must be exactly one for each event. Three handlers before and two after is
    // right; three after means one was left behind, and one after means that the controller had
    // subscribed twice.
    for (std::size_t k = 0; k < std::size(events); ++k)
        EXPECT_EQ(events[k].event->Count() + 1, before[k]) << events[k].name;
}

// --- The tutorial ---

class TutorialScreens : public ScreenTest {
public:
    // The zero starts the scene with the tutorial still to be played, whereas the other tests in
    // this program run with it finished.
    TutorialScreens() : ScreenTest(0) {}
};

TEST_F(TutorialScreens, TheTutorialShowsItsHintsAndTheBackKeyAsksToSkipIt) {
    EXPECT_TRUE(ui->isInteractable);
    // The opposite of the start-up test, where the same objects stay hidden because the tutorial
    // is done.
    for (engine::GameObject* object : ui->lockedInTutorial) EXPECT_TRUE(Shown(object));

    // The tutorial is entered through the real button. The same way in leads to TUTORIAL here
    // because it has not been finished yet.
    modeButton->Click();
    Frames(1);
    ASSERT_EQ(Now(), State::TUTORIAL);
    EXPECT_TRUE(Shown(ui->inGame));
    EXPECT_TRUE(Shown(ui->inGameUI));
    EXPECT_FALSE(Shown(ui->inGameButtons));
    EXPECT_FALSE(Shown(ui->mainScreen));
    EXPECT_TRUE(Shown(ui->tutorial_1));
    EXPECT_FALSE(Shown(ui->tutorial_2));

    // Asked, not left: the tutorial stays until the player says so.
    PressBack();
    Settle();
    EXPECT_EQ(Now(), State::TUTORIAL);
    EXPECT_TRUE(Shown(ui->skipTutorialRequest));
    for (engine::GameObject* none : {ui->pauseMenu, ui->quitRequest})
        EXPECT_FALSE(Shown(none)) << none->Name();
    // The second press meets the open request as a popup and closes it. Closing the question
    // counts as staying, so the state is still TUTORIAL.
    PressBack();
    Settle();
    EXPECT_EQ(Now(), State::TUTORIAL);
    for (engine::GameObject* none : {ui->skipTutorialRequest, ui->lockImage})
        EXPECT_FALSE(Shown(none)) << none->Name();

    // The event moves the tutorial on by one step, so the second hint takes the place of the
    // first.
    GameManager::InTutorial.Invoke();
    EXPECT_FALSE(Shown(ui->tutorial_1));
    EXPECT_TRUE(Shown(ui->tutorial_2));

    // All the coordinates differ, so swapping the two arguments, or x and y, would be noticed.
    ui->SettingTutorPosition({10, 20, 0}, {30, 40, 0});
    EXPECT_EQ(ui->tutorial_1->LocalPosition(), engine::Vec3(10, 20, 0));
    EXPECT_EQ(ui->tutorial_2->LocalPosition(), engine::Vec3(30, 40, 0));
}

}  // namespace
