// A whole small scene for the screen tests: the game manager, a board controller with its pool,
// a sound manager, the mode selection offering one Square field, and the screen controller
// with every screen, panel and popup as a plain object, the panels sliding on one short
// position tween, and the game-over widget with its labels.
//
// Frames are 1/16 s. The tutorial counts as finished unless a fixture says otherwise, so that
// a mode button starts a game at once.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Assets.h"
#include "app/BoardTemplates.h"
#include "app/FieldList.h"
#include "progress/FieldType.h"
#include "board/GameController.h"
#include "board/HexagonController.h"
#include "board/Pool.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "ui/CoinText.h"
#include "ui/ComboText.h"
#include "flow/GameManager.h"
#include "ui/GameOverUI.h"
#include "ui/ModeButton.h"
#include "flow/ModeController.h"
#include "ui/UIController.h"
#include "services/SoundManager.h"
#include "fx/UITweenPosition.h"
#include "fx/UITweenRectPosition.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"

// Public throughout, so that tables of cases can reach the scene from their lambdas.
class ScreenFixture : public ::testing::Test {
public:
    // A sixteenth is exact in binary floating point, so summed steps do not drift: four of them
    // make exactly the 0.25 s of kTweenSeconds, and sixteen make one second.
    static constexpr float kStep = 1.0f / 16;
    // Panels and notices take a quarter of a second; a second settles everything.
    static constexpr float kTweenSeconds = 0.25f;

    // The order of these three matters: world keeps pointers to platform and prefs, so both are
    // built before it and destroyed after it.
    engine::NullPlatform platform;
    engine::PreferenceStore prefs;
    engine::World world{&platform, &prefs};
    // This test's own folder, made afresh in SetUp and removed by the destructor.
    std::filesystem::path dir;

    // Null until BuildScene fills them in. The objects belong to world, so none of these pointers
    // is ever deleted here, and each is good only while its object lives.
    GameManager* manager = nullptr;
    GameController* board = nullptr;
    UIController* ui = nullptr;
    GameOverUI* widget = nullptr;
    ModeController* modes = nullptr;
    engine::Button* modeButton = nullptr;
    // One tween serves the whole group of panels, because it sits on their common parent.
    UITweenRectPosition* panelTween = nullptr;
    ComboText* combo = nullptr;
    // Separate sprite instances, so that a test can tell by pointer which one an image is showing.
    std::shared_ptr<engine::Sprite> bestSprite = std::make_shared<engine::Sprite>();
    std::shared_ptr<engine::Sprite> plainSprite = std::make_shared<engine::Sprite>();
    std::vector<std::shared_ptr<engine::Sprite>> comboSprites = {
        std::make_shared<engine::Sprite>(), std::make_shared<engine::Sprite>()};
    // Where the button grid is moved at start.
    engine::GameObject* gridSpot = nullptr;

    // The first frame's start-up runs in SetUp, so a derived fixture may change the player's
    // data before it.
    virtual int InitialTutorialProgress() const { return 1; }

    // The order counts. The log sink goes in first, so that errors raised while the scene is built
    // are caught. The data folder, the preferences and the static game data are set before
    // BuildScene, and the first frame runs only once the scene is complete.
    void SetUp() override {
        // The lambda holds this, so it must not outlive the fixture. The sink it replaces is kept,
        // and the destructor puts it back.
        previousSink_ = engine::SetLogSink([this](engine::LogLevel level, const std::string& l) {
            lines_.push_back(l);
            if (level == engine::LogLevel::Error) errors_.push_back(l);
        });
        // For example "ReturnsToTheMainScreen/FromGameOver" becomes
        // "ReturnsToTheMainScreen_FromGameOver".
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterised test's name holds a '/', which would make the folder a nested one
        // and leave its parent behind.
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps apart test binaries running at the same time, and the test name
        // keeps apart the tests within one process.
        dir = std::filesystem::temp_directory_path() /
              ("vexalon-screens-" + std::to_string(::getpid()) + "-" + name);
        // Process ids are reused, so a run that died early may have left a folder of this name
        // behind.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        GameConfig::SetDataFolder(dir.string());
        GameData::UsePreferences(&prefs);
        // These are static and outlive a fixture; without the reset, a test would start with the
        // score, coins and combo of the one before it in the same process.
        GameData::score = GameData::topScore = GameData::maxCellValue = 0;
        GameData::coinsUp = GameData::comboCounter = 0;
        GameData::gameProperties.clear();
        // Called from SetUp and not from a constructor, because only here does the virtual call
        // reach a derived fixture's override.
        GameData::SetTutorialProgress(InitialTutorialProgress());
        BuildScene();
        world.Step(kStep);
    }

    // Turns each logged error into a test failure unless it contains one of the allowed parts. An
    // allowed error that never came is not reported, so a test that needs it must also check with
    // Logged.
    void TearDown() override {
        for (const std::string& line : errors_) {
            bool allowed = false;
            // A plain substring search: an empty part is found in any line and would let every
            // error through.
            for (const std::string& part : allowedErrors_)
                allowed = allowed || line.find(part) != std::string::npos;
            if (!allowed) ADD_FAILURE() << "unexpected error logged: " << line;
        }
    }

    // The body runs before the members go. GameData lets go of prefs while it still exists, and
    // the sink is put back before lines_ and errors_ are destroyed. Those are declared after world
    // and so go before it; anything world logs on its way down must not reach them.
    ~ScreenFixture() override {
        GameData::UsePreferences(nullptr);
        engine::SetLogSink(std::move(previousSink_));
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // --- Running ---
    void Frames(int n) {
        for (int k = 0; k < n; ++k) world.Step(kStep);
    }
    // Rounds up to whole frames. From a frame boundary, RunFor(0.3f) runs five steps, 0.3125 s,
    // because four reach only 0.25 s.
    void RunFor(float seconds) {
        float end = world.Time() + seconds;
        while (world.Time() < end) world.Step(kStep);
    }
    // Sixteen frames, four times the length of a panel's slide.
    void Settle() { RunFor(1); }
    // The press is queued before the step, so that this one frame sees the key go down.
    void PressBack() {
        world.QueueBack();
        world.Step(kStep);
    }

    // --- Reaching the states the way a player does ---
    void StartGame() {
        // Goes through the button and not straight to the state machine, so that the mode lookup
        // and the start of the board run as well.
        modeButton->Click();
        Frames(1);
        // A failed ASSERT in a helper returns from the helper only; the calling test goes on with
        // its next line.
        ASSERT_EQ(CurrentState(), State::IN_GAME);
        Settle();
    }
    // As the board does when its last free slot fills.
    void LoseGame() {
        // The board is filled first, so that code asking the rules board after the loss finds no
        // free slot. The two seconds cover the widget's 0.5 s animation as well as the panel
        // slides.
        FillBoard();
        manager->GameOver();
        RunFor(2);
        ASSERT_EQ(CurrentState(), State::GAME_OVER);
    }
    // Full as the rules count it; the cell objects are left as they are.
    void FillBoard() {
        // Only free slots are set, to 1; taken ones keep their value. Since board->cells is not
        // touched, AnyCell finds the same cell before and after.
        for (int i = 0; i < board->rulesBoard.Width(); ++i)
            for (int j = 0; j < board->rulesBoard.Height(); ++j)
                if (board->rulesBoard.IsFree(i, j)) board->rulesBoard.Set(i, j, 1);
    }
    // Returns the cell with the lowest i, and among those the lowest j, or null when no slot holds
    // a cell object, so a caller should check before using it.
    HexagonController* AnyCell() const {
        for (int i = 0; i < board->width; ++i)
            for (int j = 0; j < board->height; ++j)
                if (board->cells.At(i, j)) return board->cells.At(i, j);
        return nullptr;
    }

    // --- Looking ---
    State CurrentState() const { return manager->stateMachine.CurrentState(); }
    // True only if the object and its parents are active. A popup switched on under a hidden
    // screen is therefore not shown; its own flag has to be read with ActiveSelf. Null counts as
    // not shown.
    static bool Shown(const engine::GameObject* object) {
        return object && object->ActiveInHierarchy();
    }
    bool BoardTakesTaps() const { return ui->gameCanvas->blocksRaycasts(); }

    // --- Log ---
    void AllowError(std::string part) { allowedErrors_.push_back(std::move(part)); }
    // Finds part anywhere in a line of any level. With an earlier LogMark as from, only lines
    // logged since that mark are searched.
    bool Logged(std::string_view part, std::size_t from = 0) const {
        for (std::size_t k = from; k < lines_.size(); ++k)
            if (lines_[k].find(part) != std::string::npos) return true;
        return false;
    }
    // For short lines such as "IN_GAME", which Logged would also find inside a longer one.
    bool LoggedExactly(std::string_view line, std::size_t from = 0) const {
        for (std::size_t k = from; k < lines_.size(); ++k)
            if (lines_[k] == line) return true;
        return false;
    }
    // The index the next line will get. It stays good for the whole test, because lines are only
    // ever appended.
    std::size_t LogMark() const { return lines_.size(); }

    // A Square field, the same layout the game ships.
    static FieldType SquareField(int cellsToSpawn = 3, std::string name = "square") {
        // Takes the first Square field and changes only a copy, so layout and size stay as shipped
        // while the spawn count and name can vary. The name can be moved inside the loop because
        // the function returns straight after.
        for (const FieldType& f : BuildFieldList().fields) {
            if (f.shape != Shape::Square) continue;
            FieldType copy = f;
            copy.cellsToSpawn = cellsToSpawn;
            copy.name = std::move(name);
            return copy;
        }
        throw std::logic_error("the shipped field list has no Square field");
    }

private:
    engine::GameObject& Make(const char* name, engine::GameObject* parent, bool active = true) {
        engine::GameObject& o = world.CreateObject(name, parent);
        o.SetActive(active);
        return o;
    }
    engine::Text& Label(const char* name, engine::GameObject* parent) {
        return Make(name, parent).AddComponent<engine::Text>();
    }

    // Later parts take the addresses of earlier ones, so holders come before the pool, the pool
    // before the board, and the screens before the controller. Components are added first and
    // their fields filled in afterwards, all before the first Step in SetUp.
    void BuildScene() {
        BoardTemplates::Art art = BoardTemplates::MakeArt();
        engine::World::BuildScope scope(world);
        engine::GameObject& scene = Make("Scene", nullptr);

        // Sound, so that leaving GAME_OVER can restart the music.
        {
            engine::GameObject& object = Make("SoundManager", &scene);
            auto& mixer = object.AddComponent<engine::AudioMixer>();
            // The groups are added before FindGroup looks them up by name. A muted snapshot
            // differs from its default one only in the level, 0 instead of 1.
            mixer.AddGroup("Sfx");
            mixer.AddGroup("Music");
            auto& sound = object.AddComponent<SoundManager>();
            sound.sfxOutput = mixer.FindGroup("Sfx");
            sound.sfxDefault = mixer.AddSnapshot("SfxDefault", {{"Sfx", 1}});
            sound.sfxMuted = mixer.AddSnapshot("SfxMuted", {{"Sfx", 0}});
            sound.musicDefault = mixer.AddSnapshot("MusicDefault", {{"Music", 1}});
            sound.musicMuted = mixer.AddSnapshot("MusicMuted", {{"Music", 0}});
            auto& music = Make("Music", &object).AddComponent<engine::AudioSource>();
            music.outputAudioMixerGroup = mixer.FindGroup("Music");
            sound.musicSource = &music;
            sound.music = std::make_shared<engine::AudioClip>(
                "music", 1, std::vector<float>(static_cast<std::size_t>(100), 0.1f));
        }

        // The board's canvas and the board.
        auto& canvas = Make("BoardCanvas", &scene).AddComponent<engine::CanvasGroup>();
        // Board and next field hang under the canvas and vanish with it. The pool's holder sits
        // outside, so hiding the canvas does not change what is parked there.
        engine::GameObject& holder = Make("holder", &canvas.gameObject());
        engine::GameObject& fieldHolder = Make("fieldHolder", &holder);
        engine::GameObject& cellHolder = Make("cellHolder", &holder);
        engine::GameObject& nextHolder = Make("nextFieldHolder", &canvas.gameObject());
        engine::GameObject& poolHolder = Make("poolHolder", &scene);

        manager = &Make("GameManager", &scene).AddComponent<GameManager>();
        manager->OnFieldHolders = &holder;
        // Without the asset the manager keeps the tutorial text it was built with.
        if (auto tutorial = AssetText("tutorial.json")) manager->tutorial = std::string(*tutorial);

        auto& pool = Make("Pool", &scene).AddComponent<Pool>();
        pool.cell = BoardTemplates::Cell(art, BoardTemplates::DefaultPalette());
        pool.ground = BoardTemplates::Ground(art);
        pool.fielHolder = &fieldHolder;
        pool.cellsHolder = &poolHolder;

        // The screens.
        engine::GameObject& screens = Make("Screens", &scene);
        engine::GameObject& mainScreen = Make("mainScreen", &screens);
        engine::GameObject& buttonsGrid = Make("buttonsGrid", &mainScreen);
        gridSpot = &Make("buttonsGridPositionOnline", &screens);
        // Moved away from where the grid is made, so that a grid left in place would not pass for
        // one that was moved.
        gridSpot->SetLocalPosition({0, -240, 0});
        engine::GameObject& modeObject = Make("modeSquare", &buttonsGrid);
        modeButton = &modeObject.AddComponent<engine::Button>();
        // Sits on the same object as the Button that StartGame clicks. Its shape must match that
        // of a field in modes, which is why the one field there is a Square.
        auto& squareButton = modeObject.AddComponent<ModeButton>();
        squareButton.thisShape = Shape::Square;
        modes = &Make("ModeController", &scene).AddComponent<ModeController>();
        modes->fields.fields = {SquareField()};
        squareButton.modes = modes;

        // The in-game and game-over screens start switched off, which leaves the main screen as
        // the one on view.
        engine::GameObject& inGame = Make("inGame", &screens, false);
        engine::GameObject& inGameUI = Make("inGameUI", &screens, false);
        engine::GameObject& inGameButtons = Make("inGameButtons", &inGameUI);
        auto& buttonsGroup = inGameButtons.AddComponent<engine::CanvasGroup>();

        board = &Make("GameController", &scene).AddComponent<GameController>();
        board->pool = &pool;
        board->nextFieldHolder = &nextHolder;
        board->cellHolder = &cellHolder;
        board->inGameButtons = &buttonsGroup;
        // Walks over the addresses of the five pointers, so that each gets an inactive object of
        // its own with an Image.
        for (engine::GameObject** marker :
             {&board->blockedCell, &board->blockedLine, &board->blockedImage, &board->tutorialCell,
              &board->lockedImage}) {
            *marker = &Make("marker", &scene, false);
            (*marker)->AddComponent<engine::Image>();
        }
        board->explosion = BoardTemplates::Explosion(art);
        board->explosion_simple = BoardTemplates::ExplosionSimple(art);
        board->holder = &holder;
        board->values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        board->probabilities = {1, 1, 1, 1, 1, 1, 1, 1, 1};

        // The game-over screen and its widget.
        engine::GameObject& gameOverScreen = Make("gameOverScreen", &screens, false);
        widget = &gameOverScreen.AddComponent<GameOverUI>();
        widget->topText = &Make("topText", &gameOverScreen).AddComponent<engine::Image>();
        widget->bestScoreText = bestSprite;
        widget->simpleText = plainSprite;
        widget->crown = &Make("crown", &gameOverScreen, false);
        widget->particles = &Make("particles", &gameOverScreen, false);
        widget->continueForAds = &Make("offer", &gameOverScreen, false);
        // The ads button starts on and the coins button off, as in the controller's continue
        // window further down, so a test can see which of them was switched.
        widget->adsButton = &Make("offerAds", widget->continueForAds);
        widget->coinsButton = &Make("offerCoins", widget->continueForAds, false);
        widget->movableGroup = &Make("movableGroup", &gameOverScreen, false);
        widget->adsOn = &Make("adsOn", &gameOverScreen);
        // Two different heights, so that a test can tell which of the two spots something was
        // moved to.
        widget->adsOn->SetLocalPosition({0, -300, 0});
        widget->adsOff = &Make("adsOff", &gameOverScreen);
        widget->adsOff->SetLocalPosition({0, -100, 0});
        widget->animTime = 0.5f;
        widget->scoreText = &Label("scoreText", &gameOverScreen);
        widget->topScoreText = &Label("topScoreText", &gameOverScreen);
        widget->coinsText = &Label("coinsText", &gameOverScreen);

        // Panels and popups slide in on their holder.
        engine::GameObject& panels = Make("panels", &screens);
        // The tween moves the parent, and the panels ride along; a single panel is only switched
        // on or off. At y -1280 the group is slid out, at 0 it is in place.
        panelTween = &panels.AddComponent<UITweenRectPosition>();
        panelTween->local = false;
        panelTween->from = {0, -1280, 0};
        panelTween->to = {0, 0, 0};
        panelTween->duration = kTweenSeconds;

        engine::GameObject& comboObject = Make("comboText", &inGameUI, false);
        auto& comboTween = comboObject.AddComponent<UITweenRectPosition>();
        // The tween starts when the object is switched on, so showing the banner is enough to set
        // it going.
        comboTween.beginPlay = UITweenBase::BeginPlay::ON_ENABLE_FORWARD;
        comboTween.duration = kTweenSeconds;
        comboTween.to = {0, 40, 0};
        combo = &comboObject.AddComponent<ComboText>();
        combo->sprites = comboSprites;
        combo->textImage = &comboObject.AddComponent<engine::Image>();
        combo->tweenPosition = &comboTween;

        // Comes last, because it is given pointers to nearly everything made above.
        auto& controller = Make("UIController", &scene).AddComponent<UIController>();
        ui = &controller;
        controller.gameCanvas = &canvas;
        controller.mainScreen = &mainScreen;
        controller.buttonsGrid = &buttonsGrid;
        controller.inGameUI = &inGameUI;
        controller.inGame = &inGame;
        controller.inGameButtons = &inGameButtons;
        controller.gameOverScreen = &gameOverScreen;
        controller.pauseMenu = &Make("pauseMenu", &panels, false);
        controller.settingsMenu = &Make("settingsMenu", &panels, false);
        controller.hammerBonus = &Make("hammerBonus", &panels, false);
        controller.undoBonus = &Make("undoBonus", &panels, false);
        controller.tutorial_menu = &Make("tutorial_menu", &panels, false);
        controller.help = &Make("help", &panels, false);
        controller.openNewField = &Make("openNewField", &panels, false);
        controller.shop = &Make("shop", &panels, false);
        controller.continueForAds = &Make("continueForAds", &panels, false);
        controller.adsButton = &Make("adsButton", controller.continueForAds);
        controller.coinsButton = &Make("coinsButton", controller.continueForAds, false);
        controller.quitRequest = &Make("quitRequest", &panels, false);
        controller.bonusTip = &Make("bonusTip", &inGameUI, false);
        controller.lockedButton = &Make("lockedButton", &inGameUI, false);
        controller.comboText = &comboObject;
        controller.blocked = &Make("blocked", &inGameUI, false);
        // Placed outside panels, so it does not slide with them.
        controller.lockImage = &Make("lockImage", &screens, false);
        controller.tutorial_1 = &Make("tutorial_1", &inGameUI, false);
        controller.tutorial_2 = &Make("tutorial_2", &inGameUI, false);
        controller.lockedInTutorial = {&Make("lockedA", &buttonsGrid),
                                       &Make("lockedB", &buttonsGrid)};
        controller.buttonsGridPositionOnline = gridSpot;
        controller.tweenPos = panelTween;
        // A function and not a finished object, because the controller needs several of these
        // texts: each call makes a new one with its own tween and label, so that they can fly
        // independently. They are made without a parent.
        controller.coinsUpText = [](engine::World& w) -> engine::GameObject& {
            engine::GameObject& o = w.CreateObject("coinsUpText");
            auto& tween = o.AddComponent<UITweenPosition>();
            tween.beginPlay = UITweenBase::BeginPlay::ON_ENABLE_FORWARD;
            tween.duration = kTweenSeconds;
            tween.to = {0, 60, 0};
            auto& text = o.AddComponent<CoinText>();
            text.coinsText = &o.AddComponent<engine::Text>();
            text.positionTween = &tween;
            return o;
        };
    }

    engine::LogSink previousSink_;
    // Holds lines of every level; errors are copied to errors_ as well, so that TearDown need not
    // know the levels.
    std::vector<std::string> lines_;
    std::vector<std::string> errors_;
    std::vector<std::string> allowedErrors_;
};
