// What a screen reader finds on each screen and panel: every button a tap reaches, by its name
// in plain words and in the focus ring's order, with the switches' states; the list the browser
// page mirrors, kept in step and pressed through; the focus ring telling the button it lands on.
#include "HeadlessGame.h"
#include "TempFolder.h"
#include "app/Balance.h"
#include "app/ButtonNames.h"
#include "app/KeyboardPlay.h"
#include "app/ScenarioRunner.h"
#include "board/GameController.h"
#include "flow/GameManager.h"
#include "flow/ModeController.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"
#include "rules/Daily.h"
#include "services/HouseAdNetwork.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using scene::ButtonName;

// A fixed day, given to the game as its today and used again by the tests to work out the daily
// field and the day number. Both sides then agree whatever day the tests run.
const rules::Date kToday{2027, 1, 3};

// Drives a whole headless game by scenario scripts and looks at its buttons from two sides:
// Heard() reads the scene as it is now, while Published() reads the last list the game handed
// over, which can lag behind by one refresh.
class ButtonNamesTest : public ::testing::Test {
protected:
    // The sounds are made once and lent to the game of each test, so they must outlive them all;
    // they are dropped only after the last TearDown.
    static void SetUpTestSuite() {
        sounds_ = std::make_unique<SoundDesign::Sounds>(SoundDesign::MakeAll());
    }
    static void TearDownTestSuite() { sounds_.reset(); }

    void SetUp() override {
        folder_ = std::make_unique<TempFolder>("vexalon-button-names");
        app_ = StartHeadlessGame(
            folder_->Path() / "data", 5, true, *sounds_, [this](SceneServices& services) {
                services.today = [] { return kToday; };
                // Keeps each list handed over instead of only the newest, so a test can count the
                // handovers as well as read the last one.
                services.listButtons = [this](const std::vector<ButtonName>& names) {
                    lists_.push_back(names);
                };
            });
        runner_ = std::make_unique<scenario::ScenarioRunner>(*app_, out_);
        // Gives the scene time to start and hand over its first list; the tests take a filled
        // lists_ for granted.
        Run("wait 1");
    }

    void TearDown() override {
        // The order matters. The runner refers to the app and writes to out_, and the app's
        // callback fills lists_; both members are declared later and would be destroyed first if
        // this were left to the destructor. GameData is static, so its preferences are detached
        // before the next test, and the folder goes last because the game keeps its data there.
        runner_.reset();
        app_.reset();
        GameData::UsePreferences(nullptr);
        folder_.reset();
    }

    engine::World& World() const { return app_->GetWorld(); }
    void Run(const std::string& script) { runner_->Run(scenario::ParseScript(script)); }

    scene::ButtonList& List() const {
        auto* list = World().FindObjectOfType<scene::ButtonList>(true);
        if (!list) throw std::logic_error("no button list in the scene");
        return *list;
    }

    // The names of the buttons a tap reaches now, as spoken; every one of them must have a name.
    std::vector<std::string> Heard() const {
        std::vector<std::string> names;
        for (engine::Button* button : scene::ReachableButtons(World())) {
            const ButtonName name = scene::NameOf(*button);
            // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a
            // value; the loop goes on and reports each nameless button.
            EXPECT_FALSE(name.name.empty()) << button->gameObject().Name() << " has no name";
            names.push_back(scene::Spoken(name));
        }
        return names;
    }

    // The list last handed to the page, as spoken.
    std::vector<std::string> Published() const {
        std::vector<std::string> names;
        if (!lists_.empty())
            for (const ButtonName& name : lists_.back()) names.push_back(scene::Spoken(name));
        return names;
    }

    // Gives the place that List().Press and List().Focus take, the first one if a name occurs
    // twice. A missing name fails the test and returns the list's size, a place past the end.
    std::size_t IndexOf(const std::string& spoken) const {
        const std::vector<std::string> names = Published();
        for (std::size_t k = 0; k < names.size(); ++k)
            if (names[k] == spoken) return k;
        ADD_FAILURE() << "'" << spoken << "' is not in the list";
        return names.size();
    }

    // Fills the free places of the rules board only, without making cells for them, then calls
    // GameOver itself instead of playing until no move is left. The wait lets the screens that
    // follow come up.
    void LoseTheGame() {
        rules::Board& counted = GameController::instance->RulesBoard();
        for (int i = 0; i < counted.Width(); ++i)
            for (int j = 0; j < counted.Height(); ++j)
                if (counted.IsFree(i, j)) counted.Set(i, j, 1);
        GameManager::instance->GameOver();
        Run("wait 2.5");
    }

    std::unique_ptr<TempFolder> folder_;
    std::unique_ptr<engine::sdl::SdlApp> app_;
    std::unique_ptr<scenario::ScenarioRunner> runner_;
    std::ostringstream out_;
    std::vector<std::vector<ButtonName>> lists_;
    static inline std::unique_ptr<SoundDesign::Sounds> sounds_;
};

TEST_F(ButtonNamesTest, EachPanelNamesItsButtonsInTheRingsOrder) {
    // The fields come from the scene, so the expected main screen follows their number and order.
    // The daily card's field is picked by the same rule and the same date.
    const std::vector<FieldType>& fields =
        World().FindObjectOfType<ModeController>(true)->fields.fields;
    std::vector<std::string> main = {"Settings", "Shop", "Statistics"};
    for (const FieldType& field : fields) main.push_back("Play " + field.name);
    const FieldType& daily = fields[static_cast<std::size_t>(
        rules::DailyField(kToday, static_cast<int>(fields.size())))];
    main.push_back("Daily game, " + daily.name);
    // Each price is read once, before play, and expected both on the board's button and on the
    // question it opens.
    const std::string undo = scene::Coins(GameData::UndoPrice());
    const std::string hammer = scene::Coins(GameData::HummerPrice());
    // The first hint of a game.
    const std::string hint = scene::Coins(balance::kHintStartPrice);
    const std::vector<std::string> settings = {
        "Close the settings",      "Sound effects, on", "Music, on", "Colour-safe cells, off",
        "Marks on the cells, off", "How to play",       "Help",      "Share"};

    // One step of a single walk through the game: open() starts from the panel the row before left
    // on show, so rows cannot be reordered or removed alone. That is why many scripts first close
    // the previous panel.
    struct Panel {
        const char* name;
        std::function<void()> open;
        std::vector<std::string> heard;
    };
    const std::vector<Panel> panels = {
        {"main screen", [] {}, main},
        {"settings", [this] { Run("press SettingsButton\nwait 1"); }, settings},
        {"help over the settings", [this] { Run("press HelpButton\nwait 1"); }, {"Close"}},
        {"main screen again",
         [this] { Run("press PopupClose\nwait 1\npress SettingsClose\nwait 1"); }, main},
        {"statistics",
         [this] { Run("press StatisticsButton\nwait 1"); },
         {"Close", "Previous field", "Next field"}},
        {"shop",
         [this] { Run("press PopupClose\nwait 1\npress ShopButton\nwait 1"); },
         {"Close the shop", "Watch a video for 100 coins"}},
        {"quit question",
         [this] { Run("press ShopClose\nwait 1\nback\nwait 1"); },
         {"Stay", "Quit"}},
        {"game",
         [this] { Run("press QuitNo\nwait 1\nchoose Hexagon\nwait 1"); },
         {"Pause", "Undo, " + undo, "Hint, " + hint, "Hammer, " + hammer}},
        {"undo after a move",
         [this] { Run("autoplay 1\npress UndoButton\nwait 1"); },
         {"Close", "Undo for " + undo}},
        {"hammer",
         [this] { Run("press PopupClose\nwait 1\npress HammerButton\nwait 1"); },
         {"Close", "Hammer for " + hammer}},
        {"hint",
         [this] { Run("press PopupClose\nwait 1\npress HintButton\nwait 1"); },
         {"Close", "Hint for " + hint}},
        {"pause",
         [this] { Run("press PopupClose\nwait 1\npress PauseButton\nwait 1"); },
         {"Resume", "Restart", "Home", "Settings"}},
        {"restart question", [this] { Run("press ResetButton\nwait 1"); }, {"Stay", "Restart"}},
        {"home question",
         [this] { Run("press KeepPlaying\nwait 1\npress HomeButton\nwait 1"); },
         {"Stay", "Home"}},
        {"advert over the game over",
         [this] {
             // The question and the pause panel are closed first, so that the game is running
             // again when it is lost. The advert then lies over the game over panel and hides its
             // buttons from the reader.
             Run("press KeepPlaying\nwait 1\npress ResumeButton\nwait 1");
             LoseTheGame();
         },
         {"Close the advert"}},
        {"game over",
         [this] {
             World().FindObjectOfType<HouseAdNetwork>()->CloseCard();
             Run("wait 2");
         },
         {"Continue, " + scene::Coins(GameConfig::continueForCoinsPrice), "Restart", "Home", "Shop",
          "Share"}},
    };
    // The scene's own names are checked at once, the published list only after its refresh. The
    // checks do not stop the loop, and the trace names the panel that failed.
    for (const Panel& panel : panels) {
        SCOPED_TRACE(panel.name);
        panel.open();
        EXPECT_EQ(Heard(), panel.heard);
        // The page's list follows within its refresh.
        Run("wait 0.3");
        EXPECT_EQ(Published(), panel.heard);
    }
}

TEST_F(ButtonNamesTest, NamesFollowTheSwitchesScoresAndTheDailyRecord) {
    // The music starts on and the colour-safe cells off, so one press of each shows a name
    // changing in either direction.
    Run("press SettingsButton\nwait 1\npress MusicSwitch\npress ColourSwitch\nwait 0.3");
    const std::vector<std::string> heard = Heard();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "Music, off"), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), "Colour-safe cells, on"), heard.end());
    EXPECT_EQ(Published(), heard);

    // A field with a best score says it; the daily card says it was played and the streak.
    GameData::gameProperties["Hexagon"].topScore = 12345;
    // The record holds the day, the streak and the score: today, 2 and 1234 are read out as
    // "played, 1,234, streak 2 days".
    GameData::SetDaily({rules::DayNumber(kToday), 2, 1234});
    Run("press SettingsClose\nwait 1");
    const std::vector<FieldType>& fields =
        World().FindObjectOfType<ModeController>(true)->fields.fields;
    const FieldType& daily = fields[static_cast<std::size_t>(
        rules::DailyField(kToday, static_cast<int>(fields.size())))];
    const std::vector<std::string> main = Heard();
    EXPECT_NE(std::find(main.begin(), main.end(), "Play Hexagon, best 12,345"), main.end());
    EXPECT_EQ(main.back(), "Daily game, " + daily.name + ", played, 1,234, streak 2 days");
}

TEST_F(ButtonNamesTest, TheListIsHandedOverOnlyWhenItChangesAndSleepsOnAStillScreen) {
    // Counted after the first list has come, so any growth during the still wait is a needless
    // handover.
    const std::size_t before = lists_.size();
    ASSERT_GT(before, 0u);
    Run("wait 2");
    EXPECT_EQ(lists_.size(), before) << "a still screen handed its list again";
    EXPECT_GT(World().IdleSeconds(), 0);
    // A window draws a few frames to settle after anything wakes it; they must not ask for a
    // frame of their own, or a still screen wakes itself for ever.
    Run("wait 0.05");
    // The list's own idle time is asked here, apart from the world's, to show that the list is not
    // what keeps the screen awake.
    EXPECT_GT(List().IdleSeconds(), 1) << "the frames after a wake asked for another";
    // The other half of the rule: a real change must still get through. More than one new list is
    // allowed while the panel opens.
    Run("press SettingsButton\nwait 1");
    EXPECT_GT(lists_.size(), before);
}

TEST_F(ButtonNamesTest, AListedButtonIsPressedAndFocusedByItsPlace) {
    // Lets the list catch up before a place is looked up in it.
    Run("wait 0.3");
    ASSERT_TRUE(List().Press(IndexOf("Settings")));
    Run("wait 1");
    // Press returning true is not enough; the panel must really have opened.
    EXPECT_NE(scenario::FindActiveObject(World(), "settingsMenu"), nullptr);
    EXPECT_EQ(Published().front(), "Close the settings");

    // The ring goes where the screen reader is.
    auto* keys = World().FindObjectOfType<scene::KeyboardPlay>(true);
    ASSERT_NE(keys, nullptr);
    // The list knows the button by its spoken name and the ring by its object; both must mean the
    // same one.
    ASSERT_TRUE(List().Focus(IndexOf("Help")));
    ASSERT_NE(keys->FocusedButton(), nullptr);
    EXPECT_EQ(keys->FocusedButton()->gameObject().Name(), "HelpButton");

    // A place past the list, or a button no longer reached, presses nothing.
    EXPECT_FALSE(List().Press(Published().size()));
    EXPECT_FALSE(List().Focus(Published().size() + 5));
    // The place is taken while the panel is open, and only one frame passes after closing, so the
    // list can still hold the old names. After a refresh the same place, 0, would be "Settings" on
    // the main screen and could rightly be pressed. Press must therefore check that the button is
    // still reached.
    const std::size_t close = IndexOf("Close the settings");
    Run("press SettingsClose\nframes 1");
    EXPECT_FALSE(List().Press(close)) << "the list still pressed a button of a closed panel";
}

TEST_F(ButtonNamesTest, TheFocusRingTellsTheButtonItLandsOn) {
    Run("key Tab\nframes 1");
    // Checked first, because back() on an empty list is undefined.
    ASSERT_FALSE(World().GetPlatform().Announced().empty());
    EXPECT_EQ(World().GetPlatform().Announced().back(), "Settings");
    Run("key Tab\nframes 1");
    EXPECT_EQ(World().GetPlatform().Announced().back(), "Shop");
    // Stepping back from Shop must announce Settings again, although it was told before.
    app_->PressKey({false, engine::Key::BackTab});
    Run("frames 1");
    EXPECT_EQ(World().GetPlatform().Announced().back(), "Settings");
}

}  // namespace
