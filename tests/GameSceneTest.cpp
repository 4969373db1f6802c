// The game's whole scene, built headless on the SDL shell exactly as the app builds it: every
// input of the screens, the board and the widgets is wired; each screen shows its buttons once
// each and within reach of a tap; a first run goes from the mode button into the tutorial and
// through its move by taps alone; the board stands upright; the main screen is drawn.
#include "app/BoardTemplates.h"
#include "app/GameScene.h"

#include "app/SceneKit.h"
#include "app/FieldList.h"
#include "app/StatisticsPanel.h"
#include "BoardPicture.h"
#include "HeadlessGame.h"
#include "TempFolder.h"
#include "board/ButtonController.h"
#include "board/GameController.h"
#include "board/HexagonController.h"
#include "board/Pool.h"
#include "engine/Audio.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/SceneRenderer.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderBackend.h"
#include "ui/CoinText.h"
#include "ui/ComboText.h"
#include "flow/GameManager.h"
#include "ui/GameOverUI.h"
#include "flow/ModeController.h"
#include "ui/UIController.h"
#include "services/AdManager.h"
#include "services/HouseAdNetwork.h"
#include "services/ScreenshotManager.h"
#include "ui/SingleButton.h"
#include "services/SoundManager.h"
#include "progress/Config.h"
#include "progress/GameData.h"
#include "progress/ProjectConfig.h"
#include "rules/Search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::GameObject;
using engine::Vec2;

// The bytes of two frames of one size that differ.
std::size_t DifferingBytes(const engine::PixelBuffer& drawn, const engine::PixelBuffer& expected) {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.rgba.size(); ++i)
        differing += drawn.rgba[i] != expected.rgba[i];
    return differing;
}

// Every shape's mode button.
std::vector<std::string> ModeButtonNames() {
    std::vector<std::string> names;
    for (int s = 0; s < static_cast<int>(Shape::enumLength); ++s)
        names.push_back(std::string("Mode_") + ToString(static_cast<Shape>(s)));
    return names;
}

// A saved-games file holding one Hexagon game with the cells of the picture (BoardPicture.h).
std::string SavedHexagon(std::string_view drawn) {
    const rules::Board board = picture::Board(drawn);
    std::string cells;
    for (int i = 0; i < board.Width(); ++i)
        for (int j = 0; j < board.Height(); ++j)
            if (board.IsSlot(i, j) && board.Value(i, j) != 0)
                cells += (cells.empty() ? "" : ",") + std::string("{\"i\":") + std::to_string(i) +
                         ",\"j\":" + std::to_string(j) +
                         ",\"v\":" + std::to_string(board.Value(i, j)) + "}";
    return R"({"Hexagon":{"cells":[)" + cells +
           R"(],"hummer":0,"next":[1,2,1],"score":0,"topScore":0,"undo":0}})";
}

void CollectShown(const GameObject& o, std::vector<const GameObject*>& out) {
    if (!o.ActiveInHierarchy()) return;
    out.push_back(&o);
    for (std::size_t i = 0; i < o.ChildCount(); ++i) CollectShown(o.Child(i), out);
}

class GameSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sounds_ = std::make_unique<SoundDesign::Sounds>(SoundDesign::MakeAll());
    }
    static void TearDownTestSuite() { sounds_.reset(); }

    // Starts the app on a fresh data folder; `tutorialDone` as a player who finished it. The
    // screen is width x height pixels (0: the default 720 x 1280).
    void Start(bool tutorialDone, int width = 0, int height = 0) {
        app_.reset();
        dir_ = std::filesystem::temp_directory_path() /
               ("vexalon-scene-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        if (!savedGames.empty()) {
            std::filesystem::create_directories(dir_);
            std::ofstream(dir_ / "jsonData.txt") << savedGames;
        }
        if (!statistics.empty()) {
            std::filesystem::create_directories(dir_);
            std::ofstream(dir_ / "statistics.json") << statistics;
        }
        // Statics a previous scene leaves behind, as a new process would not have them.
        GameData::score = GameData::topScore = GameData::maxCellValue = 0;
        GameData::coinsUp = GameData::comboCounter = 0;
        GameData::gameProperties.clear();

        engine::sdl::SdlAppOptions options;
        options.headless = true;
        options.dataDir = dir_.string();
        options.width = width;
        options.height = height;
        options.reducedMotion = reducedMotion;
        options.canVibrate = canVibrate;
        options.safeTop = safeArea.top;
        options.safeBottom = safeArea.bottom;
        options.moreContrast = moreContrast;
        app_ = std::make_unique<engine::sdl::SdlApp>(options);
        app_->GetWorld().Rng().Seed(5);
        if (tutorialDone) app_->Prefs().SetInt(GameData::tutorialProgressKey, 1);
        SceneServices services;
        services.backend = &app_->Backend();
        services.sounds = *sounds_;
        services.today = today;
        if (copies) services.keepCopy = services.bringBack = [] {};
        BuildGameScene(app_->GetWorld(), app_->Renderer(), services);
        Frames(2);
        ASSERT_NE(GameManager::instance, nullptr);
        ASSERT_NE(GameController::instance, nullptr);
    }

    void TearDown() override {
        app_.reset();
        GameData::UsePreferences(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    engine::World& World() const { return app_->GetWorld(); }
    GameManager& Manager() const { return *GameManager::instance; }
    GameController& Board() const { return *GameController::instance; }
    UIController& Ui() const { return *World().FindObjectOfType<UIController>(true); }
    State CurrentState() const { return Manager().stateMachine.CurrentState(); }

    void Frames(int n) { app_->StepFrames(n, false); }
    // Long enough for a panel to slide and a cell to travel a few slots.
    void Settle() { Frames(45); }

    std::vector<const GameObject*> Shown() const {
        std::vector<const GameObject*> out;
        for (std::size_t r = 0; r < World().RootCount(); ++r) CollectShown(World().Root(r), out);
        return out;
    }
    // The shown objects of that name that are buttons.
    std::vector<const GameObject*> ShownButtons(const std::string& name) const {
        std::vector<const GameObject*> found;
        for (const GameObject* o : Shown())
            if (o->Name() == name && o->GetComponent<engine::Button>()) found.push_back(o);
        return found;
    }
    static Vec2 CanvasCentre(const GameObject& o) {
        Vec2 local{(0.5f - o.Pivot().x) * o.Size().x, (0.5f - o.Pivot().y) * o.Size().y};
        return o.WorldMatrix().Apply(local);
    }
    // The button that a tap at the object's centre reaches, as the world routes taps.
    const engine::Button* ButtonUnderTap(const GameObject& o) const {
        engine::Graphic* hit = World().HitTest(World().CanvasToScreen(CanvasCentre(o)));
        for (const GameObject* p = hit ? &hit->gameObject() : nullptr; p; p = p->Parent())
            if (auto* button = p->GetComponent<engine::Button>(); button && button->Enabled())
                return button;
        return nullptr;
    }
    // Taps the one shown button of that name, as a player does, and lets it settle.
    void Press(const std::string& name) {
        auto found = ShownButtons(name);
        ASSERT_EQ(found.size(), 1u) << name;
        app_->Tap(World().CanvasToScreen(CanvasCentre(*found[0])));
        Settle();
    }
    void TapCell(int i, int j) {
        ASSERT_NE(Board().cells.At(i, j), nullptr);
        app_->Tap(World().CanvasToScreen(Board().cells.At(i, j)->gameObject().Position().xy()));
        Frames(1);
    }
    void TapSlot(int i, int j) {
        app_->Tap(TileScreenPosition(World(), i, j));
        Frames(1);
    }
    // A cell and a free slot it can reach, the first found in scan order.
    bool FindMove(int& fi, int& fj, int& ti, int& tj) const {
        const GameController& b = Board();
        for (fi = 0; fi < b.width; ++fi)
            for (fj = 0; fj < b.height; ++fj) {
                if (!b.cells.At(fi, fj)) continue;
                for (ti = 0; ti < b.width; ++ti)
                    for (tj = 0; tj < b.height; ++tj)
                        if (b.backField.At(ti, tj) && !b.cells.At(ti, tj) &&
                            !b.FindShortcut(fi, fj, ti, tj).empty())
                            return true;
            }
        return false;
    }

    // Every required button shown exactly once and reached by a tap at its centre; no two
    // shown buttons share a name (the board's cells and slots aside).
    void ExpectButtons(const char* screen, const std::vector<std::string>& required) const {
        SCOPED_TRACE(screen);
        std::map<std::string, int> count;
        for (const GameObject* o : Shown())
            if (o->GetComponent<engine::Button>() && o->Name() != "Cell" && o->Name() != "Ground")
                ++count[o->Name()];
        for (const auto& [name, n] : count) EXPECT_EQ(n, 1) << "buttons named " << name;
        for (const std::string& name : required) {
            auto found = ShownButtons(name);
            ASSERT_EQ(found.size(), 1u) << name << " is not shown once";
            EXPECT_EQ(ButtonUnderTap(*found[0]), found[0]->GetComponent<engine::Button>())
                << name << " is covered where it is tapped";
            auto* sfx = found[0]->GetComponent<SingleButtonSfx>();
            EXPECT_TRUE(sfx && sfx->clip) << name << " is silent";
        }
    }

    // The saved games and the statistics Start finds in the data folder; none when empty.
    std::string savedGames;
    std::string statistics;
    // Start as for a player who asked the system for less motion.
    bool reducedMotion = false;
    // Start as a device that vibrates.
    bool canVibrate = false;
    // The notch and the home bar Start gives the screen, in pixels.
    engine::Platform::Insets safeArea;
    // The daily game's date; empty: the device's.
    std::function<rules::Date()> today;
    bool moreContrast = false;
    // Start with the page's copies of the saves, as the browser build has.
    bool copies = false;
    std::unique_ptr<engine::sdl::SdlApp> app_;
    std::filesystem::path dir_;
    static inline std::unique_ptr<SoundDesign::Sounds> sounds_;
};

// Components that watch something each frame (the labels that shrink a long number, the
// letterbox, the bonus buttons' idle look, the selection ring, the undo glide) kept the frame
// loop awake on screens where nothing moves; once what they watch is in place they let it
// sleep, and wake for a change.
TEST_F(GameSceneTest, WatchingComponentsKeptTheLoopAwakeOnAStillScreen) {
    struct Case {
        const char* screen;
        std::function<void()> reach;
    };
    const Case cases[] = {
        {"main screen", [] {}},
        {"board", [this] { Press("Mode_Hexagon"); }},
        {"pause menu",
         [this] {
             Press("Mode_Hexagon");
             Press("PauseButton");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Start(true);
        Frames(60);
        c.reach();
        Frames(240);
        EXPECT_GT(World().IdleSeconds(), 0);
    }
    // A fitted label given a new number is measured in the next frame.
    Start(true);
    Frames(240);
    auto* fit = World().FindObjectOfType<scene::FitText>();
    ASSERT_NE(fit, nullptr);
    auto* label = fit->gameObject().GetComponent<engine::Text>();
    ASSERT_NE(label, nullptr);
    label->SetText("1234567");
    EXPECT_EQ(World().IdleSeconds(), 0);
    Frames(1);
    EXPECT_GT(World().IdleSeconds(), 0);
}

TEST_F(GameSceneTest, EveryInputOfTheScreensTheBoardAndTheWidgetsIsSet) {
    Start(true);
    UIController& ui = Ui();
    const std::vector<std::pair<const char*, const void*>> screens = {
        {"gameCanvas", ui.gameCanvas},
        {"mainScreen", ui.mainScreen},
        {"buttonsGrid", ui.buttonsGrid},
        {"inGameUI", ui.inGameUI},
        {"inGame", ui.inGame},
        {"inGameButtons", ui.inGameButtons},
        {"gameOverScreen", ui.gameOverScreen},
        {"pauseMenu", ui.pauseMenu},
        {"settingsMenu", ui.settingsMenu},
        {"hammerBonus", ui.hammerBonus},
        {"undoBonus", ui.undoBonus},
        {"tutorial_menu", ui.tutorial_menu},
        {"help", ui.help},
        {"bonusTip", ui.bonusTip},
        {"lockedButton", ui.lockedButton},
        {"comboText", ui.comboText},
        {"blocked", ui.blocked},
        {"lockImage", ui.lockImage},
        {"shop", ui.shop},
        {"tutorial_1", ui.tutorial_1},
        {"tutorial_2", ui.tutorial_2},
        {"continueForAds", ui.continueForAds},
        {"adsButton", ui.adsButton},
        {"coinsButton", ui.coinsButton},
        {"quitRequest", ui.quitRequest},
        {"buttonsGridPositionOnline", ui.buttonsGridPositionOnline},
        {"tweenPos", ui.tweenPos},
    };
    for (const auto& [name, input] : screens) {
        EXPECT_NE(input, nullptr) << name;
        // Named after the input, so scripts and logs find it by that name.
        if (input && std::string(name) != "gameCanvas" && std::string(name) != "tweenPos") {
            EXPECT_EQ(static_cast<const GameObject*>(input)->Name(), name);
        }
    }
    EXPECT_FALSE(ui.lockedInTutorial.empty());
    for (GameObject* o : ui.lockedInTutorial) EXPECT_NE(o, nullptr);
    // The three pooled coin texts, each a working notice.
    for (std::size_t k = 0; k + 1 < ui.coinsUp.size(); ++k) {
        ASSERT_NE(ui.coinsUp[k], nullptr);
        auto* coin = ui.coinsUp[k]->GetComponent<CoinText>();
        ASSERT_NE(coin, nullptr);
        EXPECT_NE(coin->coinsText, nullptr);
        EXPECT_NE(coin->positionTween, nullptr);
    }
    auto* combo = ui.comboText->GetComponent<ComboText>();
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->sprites.empty());
    EXPECT_NE(combo->textImage, nullptr);
    EXPECT_NE(combo->tweenPosition, nullptr);

    GameManager& manager = Manager();
    EXPECT_TRUE(manager.gameOver && manager.OnFieldHolders);
    EXPECT_FALSE(manager.tutorial.empty());

    GameController& board = Board();
    const std::vector<std::pair<const char*, const void*>> boardInputs = {
        {"nextFieldHolder", board.nextFieldHolder},
        {"cellHolder", board.cellHolder},
        {"inGameButtons", board.inGameButtons},
        {"blockedCell", board.blockedCell},
        {"blockedLine", board.blockedLine},
        {"blockedImage", board.blockedImage},
        {"tutorialCell", board.tutorialCell},
        {"lockedImage", board.lockedImage},
        {"holder", board.holder},
        {"clearCells", board.clearCells.get()},
        {"undoTurn", board.undoTurn.get()},
    };
    for (const auto& [name, input] : boardInputs) EXPECT_NE(input, nullptr) << name;
    // The screens show the tutorial's hints and the game manager plays on after it.
    EXPECT_EQ(board.OnTutorialMove.Count(), 1u);
    EXPECT_EQ(board.OnTutorialPassed.Count(), 1u);
    EXPECT_TRUE(board.explosion && board.explosion_simple);
    EXPECT_EQ(board.values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(board.probabilities.size(), board.values.size());
    // The board's buttons go quiet while cells spawn: the group must hold them.
    EXPECT_EQ(&board.inGameButtons->gameObject(), ui.inGameButtons);
    // Hiding the board's canvas hides the board.
    EXPECT_TRUE(board.holder->IsDescendantOf(ui.gameCanvas->gameObject()));

    auto* pool = World().FindObjectOfType<Pool>(true);
    ASSERT_NE(pool, nullptr);
    EXPECT_TRUE(pool->cell && pool->ground && pool->fielHolder && pool->cellsHolder);
    EXPECT_EQ(board.pool, pool);
    ASSERT_FALSE(pool->cells.empty());
    auto& cell = pool->cells.front()->RequireComponent<HexagonController>();
    EXPECT_GE(cell.colors.size(), board.values.size());
    EXPECT_TRUE(cell.onAppearSfx && cell.onConnectionSfx && cell.movingSfx && cell.onClickSfx &&
                cell.blockedPathSfx);

    auto* widget = ui.gameOverScreen->GetComponent<GameOverUI>();
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->topText && widget->bestScoreText && widget->simpleText && widget->crown &&
                widget->particles && widget->continueForAds && widget->adsButton &&
                widget->coinsButton && widget->movableGroup && widget->adsOn && widget->adsOff &&
                widget->scoreText && widget->topScoreText && widget->coinsText);
    EXPECT_GT(widget->animTime, 0);

    auto* sound = SoundManager::Instance();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->sfxOutput && sound->sfxDefault && sound->sfxMuted && sound->musicDefault &&
                sound->musicMuted && sound->musicSource && sound->music);
    EXPECT_TRUE(sound->musicSource->loop);
    EXPECT_EQ(sound->musicSource->outputAudioMixerGroup->name(), "Music");
    EXPECT_NE(dynamic_cast<engine::AudioMixer*>(&sound->gameObject().ComponentAt(0)), nullptr)
        << "the mixer comes first on the sound object";

    auto* shots = World().FindObjectOfType<ScreenshotManager>(true);
    ASSERT_NE(shots, nullptr);
    EXPECT_TRUE(shots->renderer && shots->backend && shots->canvas && shots->shareText &&
                shots->scoreText && shots->fieldTexture);
    EXPECT_FALSE(shots->inactive.empty());
    EXPECT_EQ(AdManager::ins(World()).sdk, World().FindObjectOfType<HouseAdNetwork>());
    EXPECT_EQ(World().FindObjectOfType<ModeController>(true)->fields.fields.size(),
              static_cast<std::size_t>(Shape::enumLength));
}

TEST_F(GameSceneTest, EachScreenShowsItsButtonsOnceAndWithinReach) {
    Start(true);
    std::vector<std::string> main = ModeButtonNames();
    main.insert(main.end(), {"SettingsButton", "ShopButton", "StatisticsButton"});
    const std::vector<std::string> settings = {"SettingsClose", "SfxSwitch",  "MusicSwitch",
                                               "ShareButton",   "HelpButton", "TutorialMenuButton"};
    ExpectButtons("main screen", main);

    Press("SettingsButton");
    ExpectButtons("settings over the main screen", settings);
    Press("SettingsClose");
    Press("ShopButton");
    ASSERT_EQ(CurrentState(), State::SHOP);
    ExpectButtons("shop over the main screen", {"WatchVideo", "ShopClose"});
    Press("ShopClose");
    ASSERT_EQ(CurrentState(), State::MAIN_MENU);
    app_->Back();
    Settle();
    ExpectButtons("quit dialog", {"QuitYes", "QuitNo"});
    Press("QuitNo");

    Press("Mode_Hexagon");
    ASSERT_EQ(CurrentState(), State::IN_GAME);
    ExpectButtons("game", {"PauseButton", "UndoButton", "HammerButton"});
    int fi = 0, fj = 0, ti = 0, tj = 0;
    ASSERT_TRUE(FindMove(fi, fj, ti, tj));
    TapCell(fi, fj);
    TapSlot(ti, tj);
    Frames(120);
    ASSERT_FALSE(Board().commands.empty()) << "the move was not taken";
    Press("UndoButton");
    ExpectButtons("undo popup", {"UndoConfirm", "PopupClose"});
    Press("PopupClose");
    Press("HammerButton");
    ExpectButtons("hammer popup", {"HammerConfirm", "PopupClose"});
    Press("PopupClose");

    Press("PauseButton");
    ASSERT_EQ(CurrentState(), State::PAUSED);
    ExpectButtons("pause", {"ResumeButton", "ResetButton", "HomeButton", "SettingsButton"});
    Press("SettingsButton");
    ExpectButtons("settings over the pause", settings);
    Press("HelpButton");
    ExpectButtons("help", {"PopupClose"});
    Press("PopupClose");
    Press("TutorialMenuButton");
    ExpectButtons("how to play", {"PopupClose"});
    Press("PopupClose");
    ExpectButtons("settings again", settings);
    Press("SettingsClose");
    ASSERT_EQ(CurrentState(), State::PAUSED);
    ExpectButtons("pause again", {"ResumeButton", "ResetButton", "HomeButton", "SettingsButton"});
    Press("ResumeButton");
    ASSERT_EQ(CurrentState(), State::IN_GAME);

    // As the board loses when its last free slot fills (full as the rules count it).
    rules::Board& counted = GameController::instance->RulesBoard();
    for (int i = 0; i < counted.Width(); ++i)
        for (int j = 0; j < counted.Height(); ++j)
            if (counted.IsFree(i, j)) counted.Set(i, j, 1);
    Manager().GameOver();
    Frames(150);
    ASSERT_EQ(CurrentState(), State::GAME_OVER);
    // The interstitial advert of the game over is the network's; the player closes it.
    if (auto* network = World().FindObjectOfType<HouseAdNetwork>()) network->CloseCard();
    Settle();
    ExpectButtons("game over",
                  {"ContinueForCoins", "RestartButton", "HomeButton", "ShopButton", "ShareButton"});
    Press("ShopButton");
    ExpectButtons("shop over the game over", {"WatchVideo", "ShopClose"});
}

TEST_F(GameSceneTest, FirstRunModeButtonLeadsThroughTheTutorialByTaps) {
    Start(false);
    Press("Mode_Hexagon");
    ASSERT_EQ(CurrentState(), State::TUTORIAL);
    UIController& ui = Ui();
    GameController& board = Board();
    // The hints share the board's frame, so they stand over the cell and the slot.
    ASSERT_TRUE(ui.tutorial_1->ActiveInHierarchy());
    Vec2 cell = board.cells.At(1, 1)->gameObject().Position().xy();
    Vec2 slot = board.backField.At(1, 4)->gameObject().Position().xy();
    EXPECT_NEAR(ui.tutorial_1->Position().x, cell.x, 0.5f);
    EXPECT_NEAR(ui.tutorial_1->Position().y, cell.y, 0.5f);

    TapCell(1, 1);
    EXPECT_FALSE(ui.tutorial_1->ActiveInHierarchy());
    ASSERT_TRUE(ui.tutorial_2->ActiveInHierarchy());
    EXPECT_NEAR(ui.tutorial_2->Position().x, slot.x, 0.5f);
    EXPECT_NEAR(ui.tutorial_2->Position().y, slot.y, 0.5f);

    // The rule in one line while the tutorial runs, a word of praise when it hands over.
    const GameObject* rule = World().FindObject("tutorialRule");
    const GameObject* wellDone = World().FindObject("wellDone");
    ASSERT_TRUE(rule && wellDone);
    EXPECT_TRUE(rule->ActiveInHierarchy());
    EXPECT_FALSE(wellDone->ActiveInHierarchy());

    TapSlot(1, 4);
    Frames(90);
    EXPECT_EQ(CurrentState(), State::IN_GAME);
    EXPECT_EQ(GameData::tutorialProgress(), 1);
    EXPECT_FALSE(board.tutorialCell->ActiveInHierarchy());
    EXPECT_TRUE(ui.inGameButtons->ActiveInHierarchy());
    EXPECT_FALSE(rule->ActiveInHierarchy());
    EXPECT_TRUE(wellDone->ActiveInHierarchy());
    Frames(150);
    EXPECT_FALSE(wellDone->ActiveInHierarchy()) << "the praise stays for a moment only";
}

// The tutorial's merge once played at the tap: its group flowed to where the moving cell
// started, the "+ n" showed there, and the target slot was a hole while the cell was on its
// way. The group now waits for the cell, flows into it on its slot, and the coin text shows
// over it.
TEST_F(GameSceneTest, AMergeFlowsIntoTheMovingCellOnceItHasArrived) {
    Start(false);
    Press("Mode_Hexagon");
    ASSERT_EQ(CurrentState(), State::TUTORIAL);
    GameController& board = Board();
    HexagonController* mover = board.cells.At(1, 1);
    ASSERT_NE(mover, nullptr);
    const Vec2 slot = board.generator.CellPosition(1, 4).xy();
    const Vec2 slotInWorld = board.backField.At(1, 4)->gameObject().Position().xy();
    const engine::Image& tile =
        *board.backField.At(1, 4)->gameObject().GetComponentInChildren<engine::Image>(true);
    // The tutorial's group: three cells around the target slot.
    std::vector<std::pair<HexagonController*, Vec2>> group;
    for (auto [i, j] : {std::pair{0, 4}, std::pair{2, 4}, std::pair{1, 5}}) {
        HexagonController* cell = board.cells.At(i, j);
        ASSERT_NE(cell, nullptr);
        group.emplace_back(cell, cell->gameObject().AnchoredPosition());
    }
    // Subscribed after the screen controller: its coin text is placed when this runs.
    const UIController& ui = Ui();
    bool coinsWhileTravelling = false;
    std::vector<Vec2> coinTextsAt;
    struct Unsubscribe {
        engine::HandlerKey key;
        ~Unsubscribe() { GameData::OnCoinsUp.Remove(key); }
    } unsubscribe{GameData::OnCoinsUp.Add([&] {
        coinsWhileTravelling = coinsWhileTravelling || mover->IsTravelling();
        for (const GameObject* text : ui.coinsUp)
            if (text && text->ActiveSelf()) coinTextsAt.push_back(text->Position().xy());
    })};

    TapCell(1, 1);
    TapSlot(1, 4);
    ASSERT_TRUE(board.isCombining) << "decided at the tap";
    ASSERT_TRUE(mover->IsTravelling());
    bool stoodStill = true, tileShown = true;
    for (int frames = 0; mover->IsTravelling() && frames < 120; ++frames) {
        for (const auto& [cell, at] : group)
            stoodStill = stoodStill && cell->gameObject().AnchoredPosition() == at;
        tileShown = tileShown && tile.color().a > 0;
        Frames(1);
    }
    ASSERT_FALSE(mover->IsTravelling());
    EXPECT_TRUE(stoodStill) << "the group flowed while the cell was on its way";
    EXPECT_TRUE(tileShown) << "the target slot showed as a hole before the cell arrived";
    EXPECT_EQ(mover->gameObject().AnchoredPosition(), slot);

    // Each of the three flows straight into the arrived cell.
    for (int frames = 0; frames < 30; ++frames) {
        Frames(1);
        bool allMoved = true;
        for (const auto& [cell, at] : group)
            allMoved = allMoved && cell->gameObject().AnchoredPosition() != at;
        if (allMoved) break;
    }
    for (const auto& [cell, at] : group) {
        const Vec2 moved = cell->gameObject().AnchoredPosition() - at;
        const Vec2 toSlot = slot - at;
        ASSERT_GT(moved.Length(), 0) << "a cell of the group did not flow";
        EXPECT_GT((moved.x * toSlot.x + moved.y * toSlot.y) / (moved.Length() * toSlot.Length()),
                  0.999f)
            << "a cell of the group does not flow towards the arrived cell";
    }
    EXPECT_FALSE(coinsWhileTravelling) << "the coins showed before the cell arrived";
    ASSERT_EQ(coinTextsAt.size(), 1u) << "one coin text for the merge";
    EXPECT_LT((coinTextsAt[0] - slotInWorld).Length(), 1e-3f)
        << "the coin text does not show over the merged cell";

    Frames(90);
    EXPECT_EQ(CurrentState(), State::IN_GAME);
    ASSERT_NE(board.cells.At(1, 4), nullptr);
    EXPECT_EQ(board.cells.At(1, 4)->CellValue(), 2);
}

// The "+ n" of a merge once showed only for the first coin gain: the text that came back from
// the pool kept its fade's end (alpha 0) through the fade's delay, so it stayed invisible
// while it flew and blinked in late. Two merges in a row, the second on the reused text.
TEST_F(GameSceneTest, AReusedCoinTextShowsFromTheStartOfItsFlight) {
    savedGames = SavedHexagon(R"(
        # # 2 . 1 # #
        . 1 . . . 1 .
        . . . . 1 . .
        . . 2 . . . .
        . . . 2 . . .
        # . 2 . . . #
        # # # . # # #)");
    Start(true);
    Press("Mode_Hexagon");
    ASSERT_EQ(CurrentState(), State::IN_GAME);
    const UIController& ui = Ui();
    auto shownText = [&]() -> const GameObject* {
        for (const GameObject* text : ui.coinsUp)
            if (text && text->ActiveSelf()) return text;
        return nullptr;
    };
    // Plays the move and follows the coin text it shows until the text is back in the pool.
    struct Flight {
        const GameObject* text = nullptr;
        std::vector<float> alphas;  // one a frame, from the frame it showed
    };
    auto merge = [&](int fi, int fj, int ti, int tj) {
        Flight flight;
        TapCell(fi, fj);
        TapSlot(ti, tj);
        for (int frames = 0; !flight.text && frames < 180; ++frames) {
            Frames(1);
            flight.text = shownText();
        }
        if (!flight.text) return flight;
        const engine::Text& label = *flight.text->GetComponent<engine::Text>();
        for (int frames = 0; flight.text->ActiveSelf() && frames < 120; ++frames) {
            flight.alphas.push_back(label.color().a);
            Frames(1);
        }
        return flight;
    };

    const Flight first = merge(1, 1, 1, 4);
    const Flight second = merge(0, 2, 4, 2);
    ASSERT_EQ(Board().cells.At(4, 2)->CellValue(), 3) << "the second move did not merge";
    ASSERT_TRUE(first.text && second.text) << "a merge showed no coin text";
    ASSERT_EQ(second.text, first.text) << "the second gain did not reuse the pooled text";
    for (const Flight* flight : {&first, &second}) {
        SCOPED_TRACE(flight == &first ? "first gain" : "second gain");
        ASSERT_GT(flight->alphas.size(), 30u);
        // The fade waits 0.32 s (19 frames) before it starts.
        for (std::size_t k = 0; k < 19; ++k)
            EXPECT_FLOAT_EQ(flight->alphas[k], scene::palette::kGold.a) << "frame " << k;
        EXPECT_LT(flight->alphas.back(), 0.1f) << "the text does not fade out";
        EXPECT_TRUE(std::is_sorted(flight->alphas.rbegin(), flight->alphas.rend()))
            << "the text comes back after it began to fade";
    }
}

// An undo once put the board back with no movement at all: the undone cell glides from the
// slot it had moved to back to its start.
TEST_F(GameSceneTest, AnUndoneMoveGlidesBackToItsStart) {
    Start(true);
    Press("Mode_Hexagon");
    Frames(60);
    int fi = 0, fj = 0, ti = 0, tj = 0;
    ASSERT_TRUE(FindMove(fi, fj, ti, tj));
    TapCell(fi, fj);
    TapSlot(ti, tj);
    Frames(150);
    ASSERT_EQ(Board().commands.size(), 1u);
    GameData::SetCoins(500);
    Press("UndoButton");
    const Vec2 target = Board().generator.CellPosition(ti, tj).xy();
    const Vec2 start = Board().generator.CellPosition(fi, fj).xy();
    auto found = ShownButtons("UndoConfirm");
    ASSERT_EQ(found.size(), 1u);
    app_->Tap(World().CanvasToScreen(CanvasCentre(*found[0])));
    Frames(2);
    HexagonController* back = Board().cells.At(fi, fj);
    ASSERT_NE(back, nullptr) << "the undo did not bring the cell back";
    const Vec2 early = back->gameObject().AnchoredPosition();
    EXPECT_LT((early - target).Length(), (early - start).Length())
        << "the cell is not on its way from the slot it had moved to";
    Frames(30);
    EXPECT_EQ(back->gameObject().AnchoredPosition(), start);
}

// Too few coins open the shop with a word of why, over the shop.
TEST_F(GameSceneTest, APurchaseWithTooFewCoinsSaysWhyOverTheShop) {
    Start(true);
    Press("Mode_Hexagon");
    Frames(60);
    const GameObject* notice = World().FindObject("notEnoughCoins");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->ActiveInHierarchy());
    GameData::SetCoins(10);
    Press("HammerButton");
    Press("HammerConfirm");
    EXPECT_EQ(CurrentState(), State::SHOP);
    EXPECT_TRUE(notice->ActiveInHierarchy());
    EXPECT_EQ(GameData::coins(), 10);
}

// Layout lines are the board's columns, left to right, each read from the bottom up; every
// slot takes the tap at its own centre.
TEST_F(GameSceneTest, TheBoardStandsUprightAndEverySlotTakesItsTap) {
    Start(true);
    for (const char* shape : {"Mode_Triangle", "Mode_CustomField_6"}) {
        SCOPED_TRACE(shape);
        Press(shape);
        ASSERT_EQ(CurrentState(), State::IN_GAME);
        // The first cells have grown to their size.
        Frames(90);
        const GameController& board = Board();
        int slots = 0;
        for (int i = 0; i < board.width; ++i)
            for (int j = 0; j < board.height; ++j) {
                const ButtonController* tile = board.backField.At(i, j);
                if (!tile) continue;
                ++slots;
                Vec2 at = tile->gameObject().Position().xy();
                if (i + 1 < board.width && board.backField.At(i + 1, j)) {
                    EXPECT_GT(board.backField.At(i + 1, j)->gameObject().Position().x, at.x);
                }
                if (j + 1 < board.height && board.backField.At(i, j + 1)) {
                    EXPECT_GT(board.backField.At(i, j + 1)->gameObject().Position().y, at.y);
                }
                engine::Graphic* hit = World().HitTest(TileScreenPosition(World(), i, j));
                ASSERT_NE(hit, nullptr) << i << ", " << j;
                const HexagonController* standing = board.cells.At(i, j);
                const GameObject& target = standing ? standing->gameObject() : tile->gameObject();
                EXPECT_TRUE(hit->gameObject().IsDescendantOf(target) ||
                            &hit->gameObject() == &target)
                    << "the tap at (" << i << ", " << j << ") lands on "
                    << hit->gameObject().Name();
            }
        EXPECT_EQ(slots, board.fieldCells());
        Press("PauseButton");
        Press("HomeButton");
        ASSERT_EQ(CurrentState(), State::MAIN_MENU);
    }
    EXPECT_THROW(TileScreenPosition(World(), 0, 0), std::out_of_range);
}

TEST_F(GameSceneTest, TheSettingsShowOnlyTheLinksThatHaveAnAddress) {
    struct Case {
        const char* mail;
        const char* website;
        const char* store;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"", "", "", {}},
        {"team@vexalon.example", "", "", {"MailButton"}},
        {"",
         "https://vexalon.example",
         "https://vexalon.example/store",
         {"GamesButton", "StoreButton"}},
        {"team@vexalon.example",
         "https://vexalon.example",
         "https://vexalon.example/store",
         {"MailButton", "GamesButton", "StoreButton"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mail '") + c.mail + "', website '" + c.website + "', store '" +
                     c.store + "'");
        Config::emailAdress = c.mail;
        Config::websiteLink = c.website;
        ProjectConfig::googlePlayLink = c.store;
        Start(true);
        Press("SettingsButton");
        std::vector<std::string> shown;
        std::vector<float> xs;
        for (const char* name : {"MailButton", "GamesButton", "StoreButton", "ShareButton"})
            for (const GameObject* o : ShownButtons(name)) {
                if (std::string(name) != "ShareButton") shown.push_back(name);
                xs.push_back(o->Position().x);
            }
        EXPECT_EQ(shown, c.shown);
        // The row closes up: its buttons stand centred with even gaps.
        ASSERT_EQ(xs.size(), c.shown.size() + 1);
        EXPECT_NEAR(xs.front() + xs.back(), 2 * World().FindObject("settingsMenu")->Position().x,
                    0.5f);
        for (std::size_t k = 2; k < xs.size(); ++k)
            EXPECT_NEAR(xs[k] - xs[k - 1], xs[1] - xs[0], 0.5f);
    }
    Config::emailAdress.clear();
    Config::websiteLink.clear();
    ProjectConfig::googlePlayLink.clear();
}

TEST_F(GameSceneTest, MuteSwitchesShowTheirSwitch) {
    Start(true);
    Press("SettingsButton");
    for (const char* name : {"SfxSwitch", "MusicSwitch"}) {
        SCOPED_TRACE(name);
        const GameObject& button = *ShownButtons(name).at(0);
        const auto& icon = button.FindDescendant("icon")->RequireComponent<engine::Image>();
        auto onSprite = icon.sprite();
        Color onColor = button.RequireComponent<engine::Image>().color();
        Press(name);
        EXPECT_NE(icon.sprite(), onSprite);
        EXPECT_NE(button.RequireComponent<engine::Image>().color(), onColor);
        Press(name);
        EXPECT_EQ(icon.sprite(), onSprite);
    }
    EXPECT_TRUE(SoundManager::Instance()->SfxOn());
    EXPECT_TRUE(SoundManager::Instance()->MusicOn());
}

// Every cell on the board shows the palette's colour of its value, and its mark when marks
// are on: one mark per value, none shared by two values.
void ExpectCellLook(const GameController& board, const BoardTemplates::CellPalette& palette,
                    bool marks) {
    std::map<int, const engine::Sprite*> markOf;
    int cells = 0;
    for (int i = 0; i < board.cells.Width(); ++i)
        for (int j = 0; j < board.cells.Height(); ++j) {
            const HexagonController* cell = board.cells.At(i, j);
            if (!cell) continue;
            ++cells;
            const auto k = static_cast<std::size_t>(cell->ValueCounter());
            SCOPED_TRACE(std::to_string(i) + ", " + std::to_string(j));
            ASSERT_LT(k, palette.colors.size());
            // Alpha is the tweens' to fade; the hue is the palette's.
            const auto rgb = [](Color c) { return std::array{c.r, c.g, c.b}; };
            EXPECT_EQ(rgb(cell->cellImage->color()), rgb(palette.colors[k]));
            EXPECT_EQ(rgb(cell->cellText->color()), rgb(palette.textColors[k]));
            ASSERT_NE(cell->markImage, nullptr);
            EXPECT_EQ(cell->markImage->gameObject().ActiveInHierarchy(), marks);
            const engine::Sprite* sprite = cell->markImage->sprite().get();
            auto [at, added] = markOf.emplace(cell->ValueCounter(), sprite);
            EXPECT_EQ(at->second, sprite) << "one value, one mark";
        }
    ASSERT_GT(cells, 0);
    ASSERT_GE(markOf.size(), 2u) << "the board should show two values at least";
    std::set<const engine::Sprite*> distinct;
    for (const auto& [value, sprite] : markOf) distinct.insert(sprite);
    EXPECT_EQ(distinct.size(), markOf.size()) << "two values share a mark";
}

TEST_F(GameSceneTest, TheLookSwitchesRecolourAndMarkTheCellsAndAreKept) {
    Start(true);
    Press("Mode_Hexagon");
    ExpectCellLook(Board(), BoardTemplates::DefaultPalette(), false);

    Press("PauseButton");
    Press("SettingsButton");
    Press("ColourSwitch");
    Press("MarkSwitch");
    EXPECT_EQ(World().Prefs().GetInt("colourSafeCells"), 1);
    EXPECT_EQ(World().Prefs().GetInt("cellMarks"), 1);
    ExpectCellLook(Board(), BoardTemplates::ColourSafePalette(), true);

    Press("ColourSwitch");
    EXPECT_EQ(World().Prefs().GetInt("colourSafeCells", 1), 0);
    ExpectCellLook(Board(), BoardTemplates::DefaultPalette(), true);
}

// Unset, the switches follow the system's wish for more contrast; a player's choice wins.
TEST_F(GameSceneTest, MoreContrastTurnsTheLookOnUntilThePlayerTurnsItOff) {
    moreContrast = true;
    Start(true);
    Press("Mode_Hexagon");
    ExpectCellLook(Board(), BoardTemplates::ColourSafePalette(), true);
    Press("PauseButton");
    Press("SettingsButton");
    Press("MarkSwitch");
    EXPECT_EQ(World().Prefs().GetInt("cellMarks", 1), 0);
    ExpectCellLook(Board(), BoardTemplates::ColourSafePalette(), false);
}

// The vibration switch sits in the sound group only where the device vibrates, toggles and
// stores its switch, and the row of the sound and look switches stays centred in the panel
// without overlaps either way.
TEST_F(GameSceneTest, TheVibrationSwitchShowsOnlyWhereTheDeviceVibratesAndIsStored) {
    for (bool vibrates : {false, true}) {
        SCOPED_TRACE(vibrates ? "vibrates" : "cannot vibrate");
        canVibrate = vibrates;
        Start(true);
        Press("SettingsButton");
        const std::vector<const GameObject*> found = ShownButtons("VibrateSwitch");
        ASSERT_EQ(found.size(), vibrates ? 1u : 0u);
        std::vector<float> xs;
        float width = 0;
        for (const char* name :
             {"SfxSwitch", "MusicSwitch", "VibrateSwitch", "ColourSwitch", "MarkSwitch"})
            for (const GameObject* o : ShownButtons(name)) {
                xs.push_back(CanvasCentre(*o).x);
                width = std::max(width, o->Size().x);
            }
        ASSERT_EQ(xs.size(), vibrates ? 5u : 4u);
        const GameObject& panel = *Ui().settingsMenu;
        const float half = panel.Size().x / 2;
        const float middle = CanvasCentre(panel).x;
        for (std::size_t k = 0; k < xs.size(); ++k) {
            EXPECT_LT(std::abs(xs[k] - middle), half - 60) << "switch " << k << " leaves the panel";
            if (k > 0) {
                EXPECT_GT(xs[k] - xs[k - 1], width + 8) << "switches " << k << " overlap";
            }
        }
        EXPECT_NEAR(xs.front() + xs.back(), 2 * middle, 0.5f) << "the row is off centre";
        if (!vibrates) continue;

        const GameObject& button = *found[0];
        EXPECT_EQ(ButtonUnderTap(button), button.GetComponent<engine::Button>());
        const Color onColor = button.RequireComponent<engine::Image>().color();
        EXPECT_TRUE(SoundManager::Instance()->VibrateOn()) << "a first start vibrates";
        Press("VibrateSwitch");
        EXPECT_FALSE(SoundManager::Instance()->VibrateOn());
        EXPECT_EQ(app_->Prefs().GetInt("VibrateOn", -1), 0);
        EXPECT_NE(button.RequireComponent<engine::Image>().color(), onColor);
        Press("VibrateSwitch");
        EXPECT_EQ(app_->Prefs().GetInt("VibrateOn", -1), 1);
        EXPECT_EQ(button.RequireComponent<engine::Image>().color(), onColor);
    }
}

// A browser starts in short steps: the first frame's step alone, its pictures made a slice at
// a time, then the frame drawn. The picture is the one an ordinary first frame draws.
TEST_F(GameSceneTest, TheFirstFrameStartedInStepsDrawsWhatOneFrameDraws) {
    TempFolder folder("vexalon-first-frame");
    auto whole = StartHeadlessGame(folder.Path() / "whole", 5, false, *sounds_);
    whole->StepFrames(1);
    const engine::PixelBuffer expected = whole->ReadFrame();
    whole.reset();

    auto stepped = StartHeadlessGame(folder.Path() / "stepped", 5, false, *sounds_);
    stepped->DrawFirstFrame();  // nothing stepped yet, so nothing to draw
    EXPECT_EQ(stepped->PresentedFrames(), 0u);
    stepped->StepFirstFrame();
    // One picture a slice, so that a walk resumed where it stopped is what is checked.
    int slices = 0;
    bool more = false;
    while (!stepped->Renderer().Prepare([&more] { return more = !more; })) ++slices;
    EXPECT_GT(slices, 1);
    stepped->DrawFirstFrame();
    EXPECT_EQ(stepped->PresentedFrames(), 1u);
    const engine::PixelBuffer drawn = stepped->ReadFrame();
    ASSERT_EQ(drawn.width, expected.width);
    ASSERT_EQ(drawn.height, expected.height);
    EXPECT_EQ(DifferingBytes(drawn, expected), 0u)
        << "bytes that differ from the ordinary first frame";

    // Once frames have begun neither step does anything.
    stepped->StepFirstFrame();
    stepped->DrawFirstFrame();
    EXPECT_EQ(stepped->PresentedFrames(), 1u);
}

// The browser builds the scene a part at a time: nothing wakes before the last part, and the
// scene draws the main screen as the scene built whole does.
TEST_F(GameSceneTest, ASceneBuiltInPartsWakesOnlyWhenWhole) {
    TempFolder folder("vexalon-scene-parts");
    auto whole = StartHeadlessGame(folder.Path() / "whole", 5, false, *sounds_);
    whole->StepFrames(3);
    const engine::PixelBuffer expected = whole->ReadFrame();
    whole.reset();
    ASSERT_EQ(GameManager::instance, nullptr);

    auto app = StartHeadlessApp(folder.Path() / "parts", 5, false);
    SceneServices services;
    services.backend = &app->Backend();
    services.sounds = *sounds_;
    int parts = 0;
    {
        GameSceneBuild build(app->GetWorld(), app->Renderer(), services);
        while (!build.Next()) {
            ++parts;
            EXPECT_EQ(GameManager::instance, nullptr) << "awake after part " << parts;
        }
        EXPECT_NE(GameManager::instance, nullptr);
        EXPECT_TRUE(build.Next());  // whole once, and stays so
    }
    EXPECT_GT(parts, 1);
    app->StepFrames(3);
    const engine::PixelBuffer drawn = app->ReadFrame();
    ASSERT_EQ(drawn.width, expected.width);
    ASSERT_EQ(drawn.height, expected.height);
    EXPECT_EQ(DifferingBytes(drawn, expected), 0u)
        << "bytes that differ from the scene built whole";
}

// The drawn main screen: the title's letters in its rect, and each mode card with its
// field's picture in the card's colour.
TEST_F(GameSceneTest, MainScreenDrawsTheTitleAndElevenModeCards) {
    Start(false);
    app_->StepFrames(1, true);
    const engine::PixelBuffer frame = app_->ReadFrame();
    const engine::World& world = World();
    ASSERT_EQ(frame.width, 720);

    // The share of pixels in the object's rect within `tolerance` of `color`.
    auto share = [&](const GameObject& o, engine::Color color, int tolerance) {
        Vec2 half = o.Size() * 0.5f;
        Vec2 a = world.CanvasToScreen(CanvasCentre(o) - half);
        Vec2 b = world.CanvasToScreen(CanvasCentre(o) + half);
        int x0 = static_cast<int>(std::min(a.x, b.x)), x1 = static_cast<int>(std::max(a.x, b.x));
        int y0 = static_cast<int>(std::min(a.y, b.y)), y1 = static_cast<int>(std::max(a.y, b.y));
        int inside = 0, total = 0;
        for (int y = std::max(0, y0); y < std::min(frame.height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(frame.width, x1); ++x) {
                const std::uint8_t* p = frame.At(x, y);
                ++total;
                if (std::abs(p[0] - color.r * 255) <= tolerance &&
                    std::abs(p[1] - color.g * 255) <= tolerance &&
                    std::abs(p[2] - color.b * 255) <= tolerance)
                    ++inside;
            }
        return total ? static_cast<float>(inside) / total : 0.0f;
    };

    const GameObject* title = Ui().mainScreen->FindDescendant("title");
    ASSERT_NE(title, nullptr);
    EXPECT_GT(share(*title, scene::palette::kText, 24), 0.08f) << "no title letters drawn";

    for (const std::string& name : ModeButtonNames()) {
        SCOPED_TRACE(name);
        const GameObject* card = world.FindObject(name);
        ASSERT_NE(card, nullptr);
        const GameObject* picture = card->FindDescendant("picture");
        ASSERT_NE(picture, nullptr);
        engine::Color tint = picture->RequireComponent<engine::Image>().color();
        EXPECT_GT(share(*card, scene::palette::kRaised, 20), 0.25f) << "no card drawn";
        EXPECT_GT(share(*picture, tint, 30), 0.2f) << "no field picture drawn";
        EXPECT_GT(share(*card->FindDescendant("name"), scene::palette::kText, 30), 0.03f)
            << "no field name drawn";
    }
}

TEST_F(GameSceneTest, TheDailyCardShowsTodaysFieldWhetherItWasPlayedAndTheStreak) {
    rules::Date date{2027, 1, 3};
    today = [&date] { return date; };
    Start(true);
    GameObject* card = World().FindObject("DailyButton");
    ASSERT_NE(card, nullptr);
    auto label = [&](const char* holder, const char* name) {
        GameObject* parent = holder ? card->FindDescendant(holder) : card;
        return parent->FindDescendant(name)->RequireComponent<engine::Text>().text();
    };
    GameObject* streak = card->FindDescendant("streak");
    // As the main screen shows again after a game.
    auto showAgain = [&] {
        Ui().mainScreen->SetActive(false);
        Ui().mainScreen->SetActive(true);
        Frames(1);
    };

    EXPECT_EQ(label(nullptr, "name"), "Square");
    EXPECT_EQ(label("status", "text"), "Daily");
    EXPECT_FALSE(streak->ActiveSelf());

    GameData::SetDaily({rules::DayNumber(date), 3, 1234});
    EXPECT_EQ(label(nullptr, "name"), "Square \u00b7 1,234");
    EXPECT_EQ(label("status", "text"), "Played");
    EXPECT_TRUE(streak->ActiveSelf());
    EXPECT_EQ(label("streak", "days"), "3");

    // The next day: its own field, still to play, the streak kept.
    date = {2027, 1, 4};
    showAgain();
    EXPECT_EQ(label(nullptr, "name"), "Diamond");
    EXPECT_EQ(label("status", "text"), "Daily");
    EXPECT_EQ(label("streak", "days"), "3");
    // Two days missed: the streak is gone.
    date = {2027, 1, 6};
    showAgain();
    EXPECT_FALSE(streak->ActiveSelf());

    card->RequireComponent<engine::Button>().Click();
    Frames(2);
    EXPECT_EQ(CurrentState(), State::IN_GAME);
    EXPECT_EQ(Manager().DailyDay(), rules::DayNumber(date));
    EXPECT_EQ(Manager().key, GameManager::kDailyKey);
    ASSERT_NE(Manager().currentField, nullptr);
    EXPECT_EQ(Manager().currentField->name, label(nullptr, "name"));
}

TEST_F(GameSceneTest, TheStatisticsPanelShowsTheChosenFieldAndGoesRoundTheOthers) {
    statistics = R"({"Cross": {"played": 5, "best": 300, "highest": 7, "merges": 1234,
        "explosions": 1, "secondChances": 2, "scores": [100, 300, 50, 90], "open": false}})";
    Start(true);
    auto* panel = World().FindObjectOfType<scene::StatisticsPanel>(true);
    ASSERT_NE(panel, nullptr);
    auto text = [&](const char* name) {
        return panel->gameObject().FindDescendant(name)->RequireComponent<engine::Text>().text();
    };
    auto values = [&] {
        std::vector<std::string> shown;
        for (const engine::Text* value : panel->values) shown.push_back(value->text());
        return shown;
    };
    auto barsShown = [&] {
        std::vector<float> heights;
        for (const engine::Image* bar : panel->bars)
            if (bar->gameObject().ActiveSelf()) heights.push_back(bar->gameObject().Size().y);
        return heights;
    };

    // Before any field is chosen: the first card's field, never played.
    Press("StatisticsButton");
    ASSERT_TRUE(Ui().statistics->ActiveInHierarchy());
    ExpectButtons("statistics", {"StatisticsPrevious", "StatisticsNext", "PopupClose"});
    EXPECT_EQ(text("field"), "Hexagon");
    EXPECT_EQ(values(), (std::vector<std::string>{"0", "-", "-", "-", "-", "0", "0", "0"}));
    EXPECT_TRUE(panel->empty->ActiveSelf());
    EXPECT_FALSE(panel->chart->ActiveSelf());
    Press("PopupClose");
    EXPECT_FALSE(Ui().statistics->ActiveInHierarchy());

    // Opened after a game on Cross, it shows Cross.
    Press("Mode_Cross");
    ASSERT_EQ(CurrentState(), State::IN_GAME);
    Press("PauseButton");
    Press("HomeButton");
    ASSERT_EQ(CurrentState(), State::MAIN_MENU);
    Press("StatisticsButton");
    EXPECT_EQ(text("field"), "Cross");
    // The median of four is the mean of the middle two; the highest cell as a cell shows it.
    EXPECT_EQ(values(),
              (std::vector<std::string>{"5", "300", "95", "90", HexagonController::LabelOf(7),
                                        "1,234", "1", "2"}));
    EXPECT_FALSE(panel->empty->ActiveSelf());
    // One bar a game, oldest first, the best at the chart's full height.
    const std::vector<float> heights = barsShown();
    ASSERT_EQ(heights.size(), 4u);
    EXPECT_FLOAT_EQ(heights[1], panel->chartHeight);
    EXPECT_FLOAT_EQ(heights[0], panel->chartHeight / 3);
    EXPECT_FLOAT_EQ(heights[2], panel->chartHeight / 6);
    EXPECT_EQ(panel->bars[1]->color(), scene::palette::kGold);

    // The arrows go round the fields in the cards' order.
    const Field list = BuildFieldList();
    const std::vector<FieldType>& fields = list.fields;
    ASSERT_GT(fields.size(), 2u);
    std::size_t cross = 0;
    while (fields[cross].shape != Shape::Cross) ++cross;
    Press("StatisticsNext");
    EXPECT_EQ(text("field"), fields[cross + 1].name);
    EXPECT_TRUE(panel->empty->ActiveSelf());
    for (std::size_t k = 0; k <= cross + 1; ++k) Press("StatisticsPrevious");
    EXPECT_EQ(text("field"), fields.back().name);

    // The back key closes it as it closes every popup.
    app_->Back();
    Settle();
    EXPECT_FALSE(Ui().statistics->ActiveInHierarchy());
    EXPECT_EQ(CurrentState(), State::MAIN_MENU);
}

// Less motion: no sun rays behind the title or the celebration, and the settings panel stands
// in place on the frame after the tap; with motion it is still sliding then.
TEST_F(GameSceneTest, LessMotionDropsTheSunRaysAndPanelsStandAtOnce) {
    for (bool calm : {false, true}) {
        SCOPED_TRACE(calm ? "less motion" : "motion");
        reducedMotion = calm;
        Start(true);
        int rays = 0;
        for (const engine::Image* image :
             World().FindObject("Canvas")->GetComponentsInChildren<engine::Image>(true))
            if (image->gameObject().Name() == "rays") {
                ++rays;
                EXPECT_EQ(image->gameObject().ActiveSelf(), !calm);
            }
        EXPECT_EQ(rays, 2);

        const GameObject& slide = *World().FindObject("panels");
        auto found = ShownButtons("SettingsButton");
        ASSERT_EQ(found.size(), 1u);
        app_->Tap(World().CanvasToScreen(CanvasCentre(*found[0])));
        Frames(2);
        const Vec2 early = slide.AnchoredPosition();
        Settle();
        ASSERT_TRUE(Ui().settingsMenu->ActiveInHierarchy());
        const float left = (slide.AnchoredPosition() - early).Length();
        if (calm)
            EXPECT_LT(left, 0.5f) << "the panel still moved after its first frame";
        else
            EXPECT_GT(left, 10.0f) << "the panel did not slide";
    }
}

// Every field's slots centred on the board's plate and inside it; the layouts' one length
// for both axes once left most of them off centre (the Rectangle 35 units to the left).
TEST_F(GameSceneTest, EveryFieldStandsCentredOnItsPlate) {
    Start(true);
    const GameObject* plate = World().FindObject("boardPlate");
    ASSERT_NE(plate, nullptr);
    const Vec2 plateCentre = CanvasCentre(*plate), plateHalf = plate->Size() * 0.5f;
    for (const std::string& mode : ModeButtonNames()) {
        SCOPED_TRACE(mode);
        Press(mode);
        ASSERT_EQ(CurrentState(), State::IN_GAME);
        const GameController& board = Board();
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (int i = 0; i < board.width; ++i)
            for (int j = 0; j < board.height; ++j)
                if (const ButtonController* tile = board.backField.At(i, j)) {
                    const GameObject& o = tile->gameObject();
                    for (Vec2 corner : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, 0.5f}}) {
                        Vec2 p =
                            o.WorldMatrix().Apply({corner.x * o.Size().x, corner.y * o.Size().y});
                        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
                    }
                }
        EXPECT_NEAR((minX + maxX) / 2, plateCentre.x, 1.0f);
        EXPECT_NEAR((minY + maxY) / 2, plateCentre.y, 1.0f);
        EXPECT_LE(maxX - minX, 2 * plateHalf.x);
        EXPECT_LE(maxY - minY, 2 * plateHalf.y);
        Press("PauseButton");
        Press("HomeButton");
        ASSERT_EQ(CurrentState(), State::MAIN_MENU);
    }
}

// Every number label that grows with play stays within its box, down to a smaller size when
// it must: a six-digit balance once ran into its coin.
TEST_F(GameSceneTest, NumbersFitTheirBoxesUpToTheLargestBalance) {
    Start(true);
    Press("Mode_Hexagon");
    ASSERT_EQ(CurrentState(), State::IN_GAME);
    GameData::SetCoins(std::numeric_limits<int>::max());
    GameData::SetScore(987654321);
    Frames(2);
    int checked = 0;
    for (const GameObject* o : Shown()) {
        if (!o->GetComponent<scene::FitText>()) continue;
        const auto& label = o->RequireComponent<engine::Text>();
        SCOPED_TRACE(o->Name() + " '" + label.text() + "'");
        const float width = static_cast<float>(
            app_->Backend()
                .RenderText(label.text(), label.fontSize(), label.bold(), engine::TextAlign::Center)
                .width);
        EXPECT_LE(width, o->Size().x);
        ++checked;
    }
    // The score, the best score and the balance of the in-game screen.
    EXPECT_GE(checked, 3);
}

// --- Window shapes ---

// Where the canvas lies in a frame: the renderer fits it in keeping its shape, centred.
struct CanvasRect {
    float x, y, width, height;
};
CanvasRect CanvasIn(const engine::PixelBuffer& frame) {
    const float scale = std::min(frame.width / 720.0f, frame.height / 1280.0f);
    return {(frame.width - 720 * scale) / 2, (frame.height - 1280 * scale) / 2, 720 * scale,
            1280 * scale};
}

// The canvas cut into 45 x 80 blocks of 16 x 16 units, the mean colour of each as drawn in the
// frame; a layout drawn at another scale gives nearly the same means.
constexpr int kBlocksX = 45, kBlocksY = 80;
// The banner's strip at the bottom (112 units) is left out: it is the network's picture.
constexpr int kBannerRows = 8;
using BlockMeans = std::vector<std::array<float, 3>>;
BlockMeans MeansOf(const engine::PixelBuffer& frame) {
    const CanvasRect c = CanvasIn(frame);
    BlockMeans sum(kBlocksX * kBlocksY, {0, 0, 0});
    std::vector<int> count(sum.size(), 0);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const float u = (x + 0.5f - c.x) / c.width, v = (y + 0.5f - c.y) / c.height;
            if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
            const std::size_t k = static_cast<std::size_t>(
                static_cast<int>(v * kBlocksY) * kBlocksX + static_cast<int>(u * kBlocksX));
            const std::uint8_t* p = frame.At(x, y);
            for (int ch = 0; ch < 3; ++ch) sum[k][static_cast<std::size_t>(ch)] += p[ch];
            ++count[k];
        }
    for (std::size_t k = 0; k < sum.size(); ++k)
        for (float& ch : sum[k]) ch /= std::max(1, count[k]);
    return sum;
}

// Blocks whose mean colour differs by more than 24 in some channel, banner strip aside.
int DifferentBlocks(const BlockMeans& a, const BlockMeans& b) {
    int different = 0;
    for (int row = 0; row < kBlocksY - kBannerRows; ++row)
        for (int col = 0; col < kBlocksX; ++col) {
            const std::size_t k = static_cast<std::size_t>(row * kBlocksX + col);
            float worst = 0;
            for (std::size_t ch = 0; ch < 3; ++ch)
                worst = std::max(worst, std::abs(a[k][ch] - b[k][ch]));
            different += worst > 24;
        }
    return different;
}

// Pixels outside the canvas (a pixel's margin aside) that are not the letterbox's colour.
int PixelsOffTheBars(const engine::PixelBuffer& frame) {
    const CanvasRect c = CanvasIn(frame);
    int off = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            if (x + 1 >= c.x && x <= c.x + c.width && y + 1 >= c.y && y <= c.y + c.height) continue;
            const std::uint8_t* p = frame.At(x, y);
            const engine::Color bar = scene::palette::kNightDeep;
            off += std::abs(p[0] - bar.r * 255) > 2 || std::abs(p[1] - bar.g * 255) > 2 ||
                   std::abs(p[2] - bar.b * 255) > 2;
        }
    return off;
}

// A few blocks differ where the edges of large texts fall differently at another scale (at
// most 16 of 3240 here); a board fitted to the window's shape differs in 850 to 1800.
constexpr int kAllowedBlocks = 40;

class GameSceneShapeTest : public GameSceneTest {
protected:
    // The same play on every shape: the main screen, a game after two moves, its pause panel.
    std::vector<engine::PixelBuffer> Play(int width, int height) {
        std::vector<engine::PixelBuffer> frames;
        Start(true, width, height);
        Frames(30);
        frames.push_back(Drawn());
        Press("Mode_Hexagon");
        for (int move = 0; move < 2; ++move) {
            int fi = 0, fj = 0, ti = 0, tj = 0;
            EXPECT_TRUE(FindMove(fi, fj, ti, tj));
            TapCell(fi, fj);
            TapSlot(ti, tj);
            Frames(150);
        }
        EXPECT_EQ(Board().commands.size(), 2u) << "a move was not taken";
        frames.push_back(Drawn());
        // The back key reaches the game in every shape.
        app_->Back();
        Settle();
        EXPECT_EQ(CurrentState(), State::PAUSED);
        frames.push_back(Drawn());
        app_->Back();
        Settle();
        EXPECT_EQ(CurrentState(), State::IN_GAME);
        return frames;
    }
    engine::PixelBuffer Drawn() {
        app_->StepFrames(1, true);
        return app_->ReadFrame();
    }
};

TEST_F(GameSceneShapeTest, EveryWindowShapeShowsThePortraitLayoutLetterboxed) {
    std::vector<BlockMeans> reference;
    for (const engine::PixelBuffer& frame : Play(720, 1280)) reference.push_back(MeansOf(frame));
    const char* screens[] = {"main screen", "game", "pause"};
    for (auto [width, height] : {std::pair{1280, 720}, {1000, 600}, {768, 1024}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        std::vector<engine::PixelBuffer> frames = Play(width, height);
        ASSERT_EQ(frames.size(), reference.size());
        for (std::size_t k = 0; k < frames.size(); ++k) {
            EXPECT_LE(DifferentBlocks(MeansOf(frames[k]), reference[k]), kAllowedBlocks)
                << screens[k];
            EXPECT_EQ(PixelsOffTheBars(frames[k]), 0) << screens[k];
        }
    }
}

// On a small phone (360 x 640, half the canvas's pixels) every shown text is drawn at 11
// pixels to the em or more: the next cells' labels were 9, on the largest boards the cells'
// own labels under 11.
TEST_F(GameSceneShapeTest, EveryLabelReadsOnASmallPhone) {
    Start(true, 360, 640);
    auto expectReadable = [&](const char* screen) {
        SCOPED_TRACE(screen);
        int texts = 0;
        for (const GameObject* o : Shown()) {
            const auto* text = o->GetComponent<engine::Text>();
            if (!text || !text->IsActiveAndEnabled() || text->text().empty()) continue;
            const float pixels = text->fontSize() *
                                 std::sqrt(std::fabs(o->WorldMatrix().Determinant())) *
                                 World().CanvasScale();
            EXPECT_GE(pixels, 11.0f) << o->Name() << " '" << text->text() << "'";
            ++texts;
        }
        EXPECT_GT(texts, 0);
    };
    expectReadable("main screen");
    // The largest board has the smallest cells.
    Press("Mode_CustomField_1");
    ASSERT_EQ(CurrentState(), State::IN_GAME);
    Frames(60);
    expectReadable("game");
    Press("PauseButton");
    expectReadable("pause");
    Press("SettingsButton");
    expectReadable("settings");
    Press("TutorialMenuButton");
    expectReadable("how to play");
    Press("PopupClose");
    Press("HelpButton");
    expectReadable("help");
    Press("PopupClose");
    Press("SettingsClose");
    Press("ResumeButton");
    Press("HammerButton");
    expectReadable("hammer popup");
    Press("PopupClose");
    // As the board loses when its last free slot fills (full as the rules count it).
    for (int i = 0; i < Board().RulesBoard().Width(); ++i)
        for (int j = 0; j < Board().RulesBoard().Height(); ++j)
            if (Board().RulesBoard().IsFree(i, j)) Board().RulesBoard().Set(i, j, 1);
    Manager().GameOver();
    Frames(150);
    ASSERT_EQ(CurrentState(), State::GAME_OVER);
    if (auto* network = World().FindObjectOfType<HouseAdNetwork>()) network->CloseCard();
    Frames(120);
    expectReadable("game over");
    Press("ShopButton");
    expectReadable("shop");
}

// A board once fitted to a wide window kept that size in a portrait one until cells spawned.
TEST_F(GameSceneShapeTest, AResizedWindowShowsTheBoardRefittedAtOnce) {
    const engine::PixelBuffer reference = Play(720, 1280)[1];
    Play(1280, 720);
    app_->Resize(720, 1280);
    const engine::PixelBuffer resized = Drawn();
    ASSERT_EQ(resized.width, 720);
    ASSERT_EQ(resized.height, 1280);
    EXPECT_LE(DifferentBlocks(MeansOf(resized), MeansOf(reference)), kAllowedBlocks);
}

// In a wide window the tutorial's cell stays clear of the banner and takes its tap.
TEST_F(GameSceneShapeTest, TheTutorialPlaysByTapsInAWideWindow) {
    Start(false, 1280, 720);
    Press("Mode_Hexagon");
    ASSERT_EQ(CurrentState(), State::TUTORIAL);
    TapCell(1, 1);
    EXPECT_TRUE(Ui().tutorial_2->ActiveInHierarchy()) << "the cell's tap did not arrive";
    TapSlot(1, 4);
    Frames(240);
    EXPECT_EQ(CurrentState(), State::IN_GAME);
}

}  // namespace

// --- Layout over every field and the three screen shapes ---

// A rectangle on the screen, in pixels.
struct ScreenBox {
    float left, bottom, right, top;
    bool Overlaps(const ScreenBox& o, float margin = 0) const {
        return left < o.right + margin && o.left < right + margin && bottom < o.top + margin &&
               o.bottom < top + margin;
    }
    bool Inside(const ScreenBox& o, float margin = 0) const {
        return left >= o.left + margin && right <= o.right - margin &&
               bottom >= o.bottom + margin && top <= o.top - margin;
    }
};

struct ScreenShape {
    const char* name;
    int width, height;
};
constexpr ScreenShape kShapes[] = {{"small phone 360x640", 360, 640},
                                   {"tall phone 390x844", 390, 844},
                                   {"wide 1280x720", 1280, 720}};

class ScreenLayoutTest : public GameSceneTest {
protected:
    ScreenBox Box(const GameObject& o, Vec2 size) const {
        const Vec2 pivot = o.Pivot();
        float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
        for (Vec2 corner : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
            const Vec2 local{(corner.x - pivot.x) * size.x, (corner.y - pivot.y) * size.y};
            // The screen's y runs downwards; the box's upwards.
            const Vec2 p = World().CanvasToScreen(o.WorldMatrix().Apply(local));
            left = std::min(left, p.x), right = std::max(right, p.x);
            bottom = std::min(bottom, -p.y), top = std::max(top, -p.y);
        }
        return {left, bottom, right, top};
    }
    ScreenBox Box(const GameObject& o) const { return Box(o, o.Size()); }
    // Pixels on the screen per unit of the object's height.
    float PixelsPerUnit(const GameObject& o) const {
        const Vec2 a = World().CanvasToScreen(o.WorldMatrix().Apply({0, 0}));
        const Vec2 b = World().CanvasToScreen(o.WorldMatrix().Apply({0, 1}));
        return std::hypot(b.x - a.x, b.y - a.y);
    }
    // The box the label's text takes, centred in its rect.
    ScreenBox TextBox(const engine::Text& label) const {
        const GameObject& o = label.gameObject();
        const float width = static_cast<float>(
            app_->Backend().TextWidth(label.text(), label.fontSize(), label.bold()));
        return Box(o, {width, static_cast<float>(label.fontSize())});
    }
    std::vector<ScreenBox> SlotBoxes() const {
        std::vector<ScreenBox> boxes;
        const GameController& board = Board();
        for (int i = 0; i < board.width; ++i)
            for (int j = 0; j < board.height; ++j)
                if (const ButtonController* tile = board.backField.At(i, j))
                    boxes.push_back(Box(tile->gameObject()));
        return boxes;
    }
    void BackHome() {
        Press("PauseButton");
        Press("HomeButton");
        ASSERT_EQ(CurrentState(), State::MAIN_MENU);
    }
};

// A four-digit value once filled the hexagon edge to edge, and the tray's previews drew their
// digits about 9 px tall on a small phone.
TEST_F(ScreenLayoutTest, CellLabelsKeepAMarginInsideTheHexagonAndStayReadable) {
    for (const ScreenShape& shape : kShapes) {
        Start(true, shape.width, shape.height);
        for (const std::string& mode : ModeButtonNames()) {
            SCOPED_TRACE(std::string(shape.name) + ", " + mode);
            Press(mode);
            ASSERT_EQ(CurrentState(), State::IN_GAME);
            HexagonController* onBoard = nullptr;
            for (int i = 0; i < Board().width && !onBoard; ++i)
                for (int j = 0; j < Board().height && !onBoard; ++j)
                    onBoard = Board().cells.At(i, j);
            ASSERT_NE(onBoard, nullptr);
            ASSERT_FALSE(Board().nextCells.empty());
            for (HexagonController* cell : {onBoard, Board().nextCells.front()}) {
                const int kept = cell->CellValue();
                for (int value = 1; value <= Board().maxValue; ++value) {
                    cell->SetCellValue(value);
                    Frames(1);
                    const engine::Text& label = *cell->cellText;
                    SCOPED_TRACE("'" + label.text() + "'");
                    const GameObject& hexagon = cell->gameObject();
                    // Across the hexagon's middle, where the label stands, an eighth each side:
                    // the bevel takes the outer part of the face.
                    const ScreenBox face = Box(hexagon, BoardTemplates::kCellSize);
                    const float margin = 0.125f * (face.right - face.left);
                    const ScreenBox text = TextBox(label);
                    EXPECT_GE(text.left, face.left + margin);
                    EXPECT_LE(text.right, face.right - margin);
                    if (shape.width == 360) {
                        EXPECT_GE(label.fontSize() * PixelsPerUnit(label.gameObject()), 11.0f);
                    }
                }
                cell->SetCellValue(kept);
            }
            BackHome();
        }
    }
}

// The tutorial's closing praise once covered the bottom row of the tall fields; no notice may
// cover a slot of any field, and one shown over the bonus row lets its taps through.
TEST_F(ScreenLayoutTest, NoticesCoverNoSlotOfAnyField) {
    for (const ScreenShape& shape : kShapes) {
        Start(true, shape.width, shape.height);
        for (const std::string& mode : ModeButtonNames()) {
            SCOPED_TRACE(std::string(shape.name) + ", " + mode);
            Press(mode);
            ASSERT_EQ(CurrentState(), State::IN_GAME);
            const std::vector<ScreenBox> slots = SlotBoxes();
            ASSERT_FALSE(slots.empty());
            for (const char* name : {"wellDone", "tutorialRule", "blocked", "blockedImage"}) {
                const GameObject* notice = World().FindObject(name);
                ASSERT_NE(notice, nullptr) << name;
                const ScreenBox box = Box(*notice);
                for (const ScreenBox& slot : slots) EXPECT_FALSE(box.Overlaps(slot)) << name;
            }
            BackHome();
        }
    }
    Start(true);
    Press("Mode_Hexagon");
    GameObject* blocked = World().FindObject("blocked");
    ASSERT_NE(blocked, nullptr);
    blocked->SetActive(true);
    const GameObject* undo = World().FindObject("UndoButton");
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(ButtonUnderTap(*undo), undo->GetComponent<engine::Button>());
}

// The mode cards' best-score badge once covered the field's picture, "Hammer" ran into its
// button's rounded end in the default window, and the tutorial's header stood off to one side
// with the pause button hidden.
TEST_F(ScreenLayoutTest, NothingTouchesOnTheCardsTheBonusButtonsAndTheTutorialsHeader) {
    constexpr ScreenShape kWindows[] = {{"small phone 360x640", 360, 640},
                                        {"default window 450x800", 450, 800},
                                        {"tall phone 390x844", 390, 844}};
    std::string best;
    for (const std::string& mode : ModeButtonNames())
        best += (best.empty() ? "" : ",") + ("\"" + mode.substr(5) + "\":") +
                R"({"cells":[],"hummer":0,"next":[1,2,1],"score":0,"topScore":98765,"undo":0})";
    for (const ScreenShape& shape : kWindows) {
        SCOPED_TRACE(shape.name);
        savedGames = "{" + best + "}";
        Start(true, shape.width, shape.height);
        for (const std::string& mode : ModeButtonNames()) {
            SCOPED_TRACE(mode);
            const GameObject* card = World().FindObject(mode);
            ASSERT_NE(card, nullptr);
            const GameObject* badge = card->FindDescendant("best");
            const GameObject* picture = card->FindDescendant("picture");
            const GameObject* name = card->FindDescendant("name");
            ASSERT_TRUE(badge && picture && name);
            ASSERT_TRUE(badge->ActiveInHierarchy()) << "no best score shown";
            const ScreenBox cardBox = Box(*card);
            EXPECT_TRUE(Box(*badge).Inside(cardBox, 1));
            EXPECT_FALSE(Box(*badge).Overlaps(Box(*picture), 1));
            EXPECT_FALSE(
                TextBox(name->RequireComponent<engine::Text>()).Overlaps(Box(*picture), 1));
        }

        Press("Mode_Hexagon");
        for (const char* name : {"UndoButton", "HintButton", "HammerButton"}) {
            SCOPED_TRACE(name);
            const GameObject* button = World().FindObject(name);
            ASSERT_NE(button, nullptr);
            const ScreenBox face = Box(*button);
            // The pill's ends are half circles: the words and the icon keep off them.
            const float margin = 0.3f * (face.top - face.bottom);
            const ScreenBox icon = Box(*button->FindDescendant("icon"));
            const ScreenBox text =
                TextBox(button->FindDescendant("text")->RequireComponent<engine::Text>());
            EXPECT_GE(std::min(icon.left, text.left), face.left + margin);
            EXPECT_LE(std::max(icon.right, text.right), face.right - margin);
            EXPECT_FALSE(icon.Overlaps(text));
        }
        savedGames.clear();
    }

    for (const ScreenShape& shape : kWindows) {
        SCOPED_TRACE(std::string("tutorial, ") + shape.name);
        Start(false, shape.width, shape.height);
        Press("Mode_Hexagon");
        ASSERT_EQ(CurrentState(), State::TUTORIAL);
        std::vector<ScreenBox> header;
        for (const char* name : {"SkipTutorial", "scoreCard", "coins", "best"}) {
            const GameObject* o = World().FindObject("inGameUI")->FindDescendant(name);
            ASSERT_TRUE(o && o->ActiveInHierarchy()) << name << " is not shown";
            header.push_back(Box(*o));
        }
        for (std::size_t a = 0; a < header.size(); ++a)
            for (std::size_t b = a + 1; b < header.size(); ++b)
                EXPECT_FALSE(header[a].Overlaps(header[b], 2)) << a << " and " << b;
        // As far in from the left edge as from the right.
        const ScreenBox canvas = Box(*World().FindObject("inGameUI"));
        const float left = header[0].left - canvas.left;
        const float right = canvas.right - std::max(header[2].right, header[3].right);
        EXPECT_NEAR(left, right, 0.04f * shape.width);
    }
}

// The daily card's picture was drawn larger than a field card's and its "Daily" pill touched it;
// it now takes a field card's box, the pills in the top row clear of it, on every phone.
TEST_F(ScreenLayoutTest, TheDailyCardsPictureWasLargerThanAFieldsAndItsPillTouchedIt) {
    today = [] { return rules::Date{2027, 1, 3}; };
    for (const ScreenShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        Start(true, shape.width, shape.height);
        GameData::SetDaily({rules::DayNumber(today()), 3, 1234});
        Frames(2);
        const GameObject* card = World().FindObject("DailyButton");
        ASSERT_NE(card, nullptr);
        const GameObject* picture = card->FindDescendant("picture");
        const GameObject* name = card->FindDescendant("name");
        ASSERT_TRUE(picture && name);
        // The same field's own card shows the same picture.
        const std::string field = name->RequireComponent<engine::Text>().text();
        const GameObject* fieldCard =
            World().FindObject("Mode_" + field.substr(0, field.find(' ')));
        ASSERT_NE(fieldCard, nullptr) << field;
        EXPECT_EQ(picture->Size(), fieldCard->FindDescendant("picture")->Size());
        const ScreenBox drawn = Box(*picture);
        for (const char* pill : {"status", "streak"}) {
            SCOPED_TRACE(pill);
            const GameObject* o = card->FindDescendant(pill);
            ASSERT_TRUE(o && o->ActiveInHierarchy());
            EXPECT_TRUE(Box(*o).Inside(Box(*card), 1));
            EXPECT_FALSE(Box(*o).Overlaps(drawn, 1));
        }
        EXPECT_FALSE(TextBox(name->RequireComponent<engine::Text>()).Overlaps(drawn, 1));
    }
}

// The settings' headings and captions keep a clear gap between them (a row's captions side by
// side, the rows one above another) and stay in the panel, with every row the browser shows
// (the vibration switch, the copies of the saves).
TEST_F(ScreenLayoutTest, TheSettingsWordsKeepClearOfEachOther) {
    canVibrate = copies = true;
    for (const ScreenShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        Start(true, shape.width, shape.height);
        Press("SettingsButton");
        const GameObject& panel = *Ui().settingsMenu;
        ASSERT_TRUE(panel.ActiveInHierarchy());
        const ScreenBox frame = Box(panel);
        const float beside = 8 * PixelsPerUnit(panel), below = 16 * PixelsPerUnit(panel);
        std::vector<const engine::Text*> words;
        for (const engine::Text* text : panel.GetComponentsInChildren<engine::Text>(false))
            if (!text->text().empty()) words.push_back(text);
        ASSERT_GE(words.size(), 10u);
        for (std::size_t a = 0; a < words.size(); ++a) {
            EXPECT_TRUE(TextBox(*words[a]).Inside(frame, 1)) << words[a]->text();
            for (std::size_t b = a + 1; b < words.size(); ++b) {
                const ScreenBox p = TextBox(*words[a]), q = TextBox(*words[b]);
                const bool apart = p.right + beside <= q.left || q.right + beside <= p.left ||
                                   p.top + below <= q.bottom || q.top + below <= p.bottom;
                EXPECT_TRUE(apart)
                    << "'" << words[a]->text() << "' and '" << words[b]->text() << "'";
            }
        }
    }
}

// A tall phone once showed bands of about 75 px unused above and below the game; its screen is
// used edge to edge (below the notch, above the home bar), and a wide one stays letterboxed.
TEST_F(ScreenLayoutTest, ATallScreenIsUsedToItsEdgesAndAWideOneIsLetterboxed) {
    std::map<std::string, float> boardOnNineBySixteen;
    Start(true, 360, 640);
    const float hudOnNineBySixteen = -Box(*World().FindObject("scoreCard")).top / 640;
    for (const std::string& mode : ModeButtonNames()) {
        Press(mode);
        const std::vector<ScreenBox> slots = SlotBoxes();
        float top = -1e9f, bottom = 1e9f;
        for (const ScreenBox& b : slots)
            top = std::max(top, b.top), bottom = std::min(bottom, b.bottom);
        boardOnNineBySixteen[mode] = (top - bottom) / 360;
        BackHome();
    }

    struct Case {
        ScreenShape shape;
        engine::Platform::Insets insets;
    };
    const Case cases[] = {{{"tall phone", 390, 844}, {}},
                          {{"tall phone with a notch and a home bar", 390, 844}, {47, 34}},
                          {{"taller phone with a notch", 360, 800}, {40, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape.name);
        safeArea = c.insets;
        Start(true, c.shape.width, c.shape.height);
        const float height = static_cast<float>(c.shape.height);
        for (const std::string& mode : ModeButtonNames()) {
            SCOPED_TRACE(mode);
            Press(mode);
            const ScreenBox hud = Box(*World().FindObject("scoreCard"));
            EXPECT_GE(-hud.top, c.insets.top) << "under the notch";
            EXPECT_LE(-hud.top, c.insets.top + 0.03f * height) << "not at the top";
            const GameObject* banner = World().FindObjectOfType<HouseAdNetwork>()->Banner();
            ASSERT_TRUE(banner && banner->ActiveInHierarchy());
            EXPECT_NEAR(-Box(*banner).bottom, height - c.insets.bottom, 1.5f);
            // Top to bottom, nothing touching: tray, plate, bonus row, banner.
            const ScreenBox tray = Box(*World().FindObject("nextTray"));
            const ScreenBox plate = Box(*World().FindObject("boardPlate"));
            const ScreenBox undo = Box(*World().FindObject("UndoButton"));
            EXPECT_GT(hud.bottom, tray.top);
            EXPECT_GT(tray.bottom, plate.top);
            EXPECT_GT(plate.bottom, undo.top);
            EXPECT_GT(undo.bottom, Box(*banner).top);
            // The board takes the height between: every slot on the plate, the board at least
            // as large for the screen's width as on a 9:16 one, and as wide or as tall as the
            // plate lets it.
            float top = -1e9f, bottom = 1e9f, left = 1e9f, right = -1e9f;
            for (const ScreenBox& b : SlotBoxes()) {
                EXPECT_TRUE(b.Inside(plate));
                top = std::max(top, b.top), bottom = std::min(bottom, b.bottom);
                left = std::min(left, b.left), right = std::max(right, b.right);
            }
            EXPECT_GE((top - bottom) / static_cast<float>(c.shape.width),
                      boardOnNineBySixteen[mode] * 0.99f);
            EXPECT_TRUE(right - left >= 0.9f * (plate.right - plate.left) ||
                        top - bottom >= 0.9f * (plate.top - plate.bottom))
                << "the board does not fill its plate";
            BackHome();
        }
        // The background runs edge to edge; no bar is drawn above or below.
        const ScreenBox background = Box(*World().FindObject("background"));
        EXPECT_TRUE(
            ScreenBox({0, -height, static_cast<float>(c.shape.width), 0}).Inside(background));
        for (const char* bar : {"top", "bottom"})
            EXPECT_LT(Box(*World().FindObject("letterbox")->FindDescendant(bar)).top -
                          Box(*World().FindObject("letterbox")->FindDescendant(bar)).bottom,
                      0.5f)
                << bar;
    }
    safeArea = {};

    Start(true, 1280, 720);
    Press("Mode_Hexagon");
    const ScreenBox canvas = Box(*World().FindObject("inGameUI"));
    EXPECT_NEAR(canvas.top - canvas.bottom, 720, 1);
    EXPECT_NEAR(-Box(*World().FindObject("scoreCard")).top / 720, hudOnNineBySixteen, 0.002f);
    const ScreenBox left = Box(*World().FindObject("letterbox")->FindDescendant("left"));
    EXPECT_LE(left.left, 0);
    EXPECT_GE(left.right, canvas.left);
}

// A board fitted to a tall screen once kept drawing about ten frames a second on a still board:
// its measure followed the rounding of the board's own scale, so the fit never settled.
TEST_F(ScreenLayoutTest, ABoardFittedToATallScreenSettles) {
    const ScreenShape shapes[] = {{"tall phone", 390, 844},
                                  {"browser phone at two pixels a point", 780, 1688},
                                  {"taller phone", 360, 800}};
    safeArea = {47, 34};
    for (const ScreenShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Start(true, shape.width, shape.height);
        for (const std::string& mode : ModeButtonNames()) {
            SCOPED_TRACE(mode);
            Press(mode);
            Frames(240);
            EXPECT_GT(World().IdleSeconds(), 0) << "the board does not settle";
            BackHome();
        }
    }
    safeArea = {};
}

// The share card once held cut-off pieces of the tray and the buttons around the board: it
// shows the game's and the field's names, the board's plate alone, the score and the best, as
// in its reference picture (tests/data/screens/share-card.png; on a change of look, look at
// the new picture, written to the test's working folder, before taking it as the reference).
TEST_F(ScreenLayoutTest, TheShareCardMatchesItsReference) {
    savedGames = SavedHexagon(R"(
        # # 2 . 1 # #
        . 1 . 3 . 1 .
        . . 4 . 1 . .
        . . 2 . 5 . .
        . 6 . 2 . . .
        # . 2 . 7 . #
        # # # . # # #)");
    Start(true, 390, 844);
    savedGames.clear();
    Press("Mode_Hexagon");
    ASSERT_EQ(CurrentState(), State::IN_GAME);
    GameData::score = 1234;
    GameData::topScore = 4321;
    World().FindObjectOfType<ScreenshotManager>()->SetScreen();
    Frames(6);
    const auto card = engine::sdl::SdlRenderBackend::LoadPng((dir_ / "Screenshot.png").string());
    ASSERT_TRUE(card.has_value());
    const fs::path reference = fs::path(VEXALON_SOURCE_DIR) / "tests/data/screens/share-card.png";
    const fs::path actual = fs::current_path() / "share-card.actual.png";
    std::error_code ec;
    fs::copy_file(dir_ / "Screenshot.png", actual, fs::copy_options::overwrite_existing, ec);
    const auto expected = engine::sdl::SdlRenderBackend::LoadPng(reference.string());
    ASSERT_TRUE(expected.has_value()) << reference << "; the card drawn is " << actual;
    ASSERT_EQ(card->width, expected->width);
    ASSERT_EQ(card->height, expected->height);
    std::size_t differing = 0;
    for (std::size_t k = 0; k < card->rgba.size(); k += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(card->rgba[k + c] - expected->rgba[k + c]) > 2) {
                ++differing;
                break;
            }
    if (differing == 0) fs::remove(actual, ec);
    EXPECT_EQ(differing, 0u) << "the card differs from its reference; see " << actual;
}
