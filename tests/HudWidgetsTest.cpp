// The HUD and game-over widgets: the game-over screen's heading, crown, continue offer and
// counts; the score, best-score and coin labels; the price labels; the new-field click relay.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "RigTest.h"
#include "ui/HudLabels.h"
#include "ui/ModePriceText.h"
#include "ui/NewField.h"
#include "ui/NewFieldPriceText.h"

namespace {

// --- The game-over widget, on the screen of the whole scene ---

class GameOverWidget : public ScreenTest {
public:
    // The screen comes up as entering GAME_OVER shows it.
    void ShowScreen() { ui->gameOverScreen->SetActive(true); }
    // A game goes on between two game overs (a second chance, or a new game).
    void NextGame() { manager->stateMachine.Configure(State::IN_GAME).Enter(); }
    void HideScreen() { ui->gameOverScreen->SetActive(false); }
    std::string ScoreLabel() const { return widget->scoreText->text(); }
    std::string TopLabel() const { return widget->topScoreText->text(); }
    std::string CoinsLabel() const { return widget->coinsText->text(); }
    // The lost game: score 300, best 800 (a new best when the score reached it), 120 coins.
    void LostGame(bool newBest) {
        GameData::topScore = 800;
        GameData::score = newBest ? 800 : 300;
        GameData::SetIsBestScore(newBest ? 2 : 0);
        GameData::SetCoins(120);
    }
};

struct BestCase {
    const char* name;
    bool newBest;
};

void PrintTo(const BestCase& c, std::ostream* os) { *os << c.name; }

class GameOverHeading : public GameOverWidget, public ::testing::WithParamInterface<BestCase> {};

TEST_P(GameOverHeading, ANewBestGetsTheCrownAndACountedBestScore) {
    bool best = GetParam().newBest;
    LostGame(best);
    ShowScreen();
    EXPECT_EQ(widget->topText->sprite(), best ? bestSprite : plainSprite);
    EXPECT_EQ(Shown(widget->crown), best);
    EXPECT_TRUE(Shown(widget->particles));
    EXPECT_TRUE(Shown(widget->movableGroup));
    if (!best) {
        EXPECT_EQ(TopLabel(), "800");  // at once, before any frame
    }

    // The counts wait half a second; the labels show the values left over (0 after start-up).
    RunFor(0.25f);
    EXPECT_EQ(ScoreLabel(), "0");
    EXPECT_EQ(CoinsLabel(), "0");
    EXPECT_EQ(TopLabel(), best ? "0" : "800");

    // Half-way through the counts.
    RunFor(0.5f);
    int score = std::stoi(ScoreLabel());
    EXPECT_GT(score, 0);
    EXPECT_LT(score, GameData::score);
    if (best) {
        int top = std::stoi(TopLabel());
        EXPECT_GT(top, 0);
        EXPECT_LT(top, 800);
    } else {
        EXPECT_EQ(TopLabel(), "800");
    }

    Settle();
    EXPECT_EQ(ScoreLabel(), std::to_string(GameData::score));
    EXPECT_EQ(CoinsLabel(), "120");
    EXPECT_EQ(TopLabel(), "800");
}

INSTANTIATE_TEST_SUITE_P(Screens, GameOverHeading,
                         ::testing::Values(BestCase{"PlainHeading", false},
                                           BestCase{"NewBest", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class ContinueOffer : public GameOverWidget, public ::testing::WithParamInterface<int> {};

TEST_P(ContinueOffer, IsMadeWhileContinuesRemain) {
    int used = GetParam();
    bool offered = used < GameConfig::continueForAdsCount;
    GameData::SetContinueCounter(used);
    widget->adsButton->SetActive(true);
    ShowScreen();
    EXPECT_EQ(Shown(widget->continueForAds), offered);
    EXPECT_EQ(widget->movableGroup->Position(),
              (offered ? widget->adsOn : widget->adsOff)->Position());
    if (offered) {
        EXPECT_FALSE(Shown(widget->adsButton));
        EXPECT_TRUE(Shown(widget->coinsButton));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ContinueOffer, ::testing::Values(0, 1, 2, 3));

class NoCountTime : public GameOverWidget, public ::testing::WithParamInterface<float> {};

TEST_P(NoCountTime, LeavesTheLabelsAtTheirPreviousValues) {
    LostGame(true);
    ShowScreen();
    Settle();
    ASSERT_EQ(ScoreLabel(), "800");
    HideScreen();
    NextGame();

    GameData::score = GameData::topScore = 950;
    GameData::SetCoins(555);
    widget->animTime = GetParam();
    ShowScreen();
    Settle();
    EXPECT_EQ(ScoreLabel(), "800");
    EXPECT_EQ(TopLabel(), "800");
    EXPECT_EQ(CoinsLabel(), "120");
}

INSTANTIATE_TEST_SUITE_P(Screens, NoCountTime, ::testing::Values(0.0f, -1.0f));

TEST_F(GameOverWidget, HidingTheScreenEndsItsCounts) {
    LostGame(false);
    // Hidden before the counts began: none starts on the hidden screen.
    ShowScreen();
    RunFor(0.25f);
    HideScreen();
    Settle();
    EXPECT_EQ(widget->score, 0);
    EXPECT_EQ(widget->coins, 0);

    // Hidden half-way: the numbers stop where they were.
    NextGame();
    ShowScreen();
    RunFor(0.75f);
    HideScreen();
    int score = widget->score;
    EXPECT_GT(score, 0);
    EXPECT_LT(score, 300);
    Settle();
    EXPECT_EQ(widget->score, score);
}

// Shown again after the shop or a share, the screen once counted its numbers up from zero a
// second time: a game over counts up once, until a game goes on.
TEST_F(GameOverWidget, AGameOverCountsUpOnceAndShowsItsNumbersAtOnceWhenShownAgain) {
    LostGame(true);
    ShowScreen();
    Settle();
    ASSERT_EQ(ScoreLabel(), "800");
    HideScreen();
    GameData::SetCoins(170);  // a video watched in the shop
    ShowScreen();
    RunFor(0.1f);
    EXPECT_EQ(ScoreLabel(), "800");
    EXPECT_EQ(TopLabel(), "800");
    EXPECT_EQ(CoinsLabel(), "170");
    Settle();
    EXPECT_EQ(ScoreLabel(), "800");
    HideScreen();

    NextGame();
    GameData::score = 820;
    ShowScreen();
    RunFor(0.1f);
    EXPECT_EQ(ScoreLabel(), "800") << "a new game over counts up after its delay";
    Settle();
    EXPECT_EQ(ScoreLabel(), "820");
}

// --- Labels, each on its own object ---

class Labels : public ::testing::Test {
public:
    engine::PreferenceStore prefs;
    engine::World world{nullptr, &prefs};
    std::vector<std::string> errors;
    engine::LogSink previousSink;

    void SetUp() override {
        previousSink = engine::SetLogSink([this](engine::LogLevel level, const std::string& l) {
            if (level == engine::LogLevel::Error) errors.push_back(l);
        });
        GameData::UsePreferences(&prefs);
        GameData::score = GameData::topScore = 0;
    }
    void TearDown() override {
        GameData::UsePreferences(nullptr);
        engine::SetLogSink(std::move(previousSink));
    }

    // An object with a text label and the component, built as the scene builds it.
    template <class T>
    engine::GameObject& Labelled(const char* name, bool active = true) {
        engine::World::BuildScope scope(world);
        engine::GameObject& o = world.CreateObject(name);
        o.SetActive(active);
        o.AddComponent<engine::Text>();
        o.AddComponent<T>();
        return o;
    }
    static std::string TextOf(const engine::GameObject& o) {
        return o.RequireComponent<engine::Text>().text();
    }
};

TEST_F(Labels, TheHudNumbersFollowTheirEvents) {
    GameData::topScore = 500;
    GameData::SetCoins(40);
    engine::GameObject& score = Labelled<Score>("score");
    engine::GameObject& top = Labelled<TopScore>("topScore");
    engine::GameObject& coins = Labelled<Coins>("coins");
    world.Step(1.0f / 16);
    EXPECT_EQ(TextOf(score), "0");
    EXPECT_EQ(TextOf(top), "500");
    EXPECT_EQ(TextOf(coins), "40");

    GameData::SetScore(620);
    EXPECT_EQ(TextOf(score), "620");
    EXPECT_EQ(TextOf(top), "620");
    GameData::SetCoins(55);
    EXPECT_EQ(TextOf(coins), "55");
    GameData::SetCoins(-5);  // refused
    EXPECT_EQ(TextOf(coins), "55");

    // A score written without its event shows when the label is enabled again.
    GameData::score = 7;
    score.SetActive(false);
    score.SetActive(true);
    EXPECT_EQ(TextOf(score), "7");
    EXPECT_TRUE(errors.empty());
}

// A game continued in a fresh run restores its score between the label's OnEnable and its
// first Start; the label showed 0 over a restored score of 15.
TEST_F(Labels, AScoreRestoredBeforeTheLabelsFirstFrameShows) {
    engine::GameObject& score = Labelled<Score>("score");
    GameData::SetScore(15);
    world.Step(1.0f / 16);
    EXPECT_EQ(TextOf(score), "15");
    GameData::SetScore(16);
    EXPECT_EQ(TextOf(score), "16");
}

struct PriceCase {
    const char* name;
    std::function<void(engine::GameObject&)> add;
    int level;  // the bonus level set before the label is shown
    const char* expected;
    // Raises the price; empty for the fixed prices.
    std::function<void()> raise;
};

void PrintTo(const PriceCase& c, std::ostream* os) { *os << c.name; }

class PriceLabels : public Labels, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(PriceLabels, ShowThePriceAsItWasWhenEnabled) {
    const PriceCase& c = GetParam();
    GameData::SetHummerBonusLevel(c.level);
    GameData::SetUndoBonusLevel(c.level);
    engine::GameObject* o = nullptr;
    {
        engine::World::BuildScope scope(world);
        o = &world.CreateObject(c.name);
        o->SetActive(false);
        o->AddComponent<engine::Text>();
        c.add(*o);
    }
    o->SetActive(true);
    EXPECT_EQ(TextOf(*o), c.expected);
    if (c.raise) {
        c.raise();
        EXPECT_EQ(TextOf(*o), c.expected);
        o->SetActive(false);
        o->SetActive(true);
        EXPECT_NE(TextOf(*o), c.expected);
    }
    EXPECT_TRUE(errors.empty());
}

void RaiseLevels() {
    GameData::SetHummerBonusLevel(GameData::HummerBonusLevel() + 1);
    GameData::SetUndoBonusLevel(GameData::UndoBonusLevel() + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PriceLabels,
    ::testing::Values(
        PriceCase{"HammerLevel0", [](engine::GameObject& o) { o.AddComponent<HummerPriceText>(); },
                  0, "100  ?", RaiseLevels},
        PriceCase{"HammerLevel2", [](engine::GameObject& o) { o.AddComponent<HummerPriceText>(); },
                  2, "300  ?", RaiseLevels},
        PriceCase{"UndoLevel0", [](engine::GameObject& o) { o.AddComponent<UndoPriceText>(); }, 0,
                  "50  ?", RaiseLevels},
        PriceCase{"UndoLevel1", [](engine::GameObject& o) { o.AddComponent<UndoPriceText>(); }, 1,
                  "100  ?", RaiseLevels},
        PriceCase{"Mode", [](engine::GameObject& o) { o.AddComponent<ModePriceText>(); }, 0, "0  ?",
                  nullptr},
        PriceCase{"NewField", [](engine::GameObject& o) { o.AddComponent<NewFieldPriceText>(); }, 0,
                  "1000  ?", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Labels, ALabelWithoutATextIsReportedByName) {
    {
        engine::World::BuildScope scope(world);
        world.CreateObject("priceless").AddComponent<HummerPriceText>();
        world.CreateObject("scoreless").AddComponent<TopScore>();
    }
    world.Step(1.0f / 16);
    // Logged by the scheduler, each ending only its own handler.
    auto logged = [&](const char* name) {
        for (const std::string& line : errors)
            if (line.find(name) != std::string::npos &&
                line.find("no text label") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(logged("priceless"));
    EXPECT_TRUE(logged("scoreless"));
    // Never subscribed, so a score change reaches nothing that could fail.
    errors.clear();
    GameData::SetScore(10);
    EXPECT_TRUE(errors.empty());
}

TEST(NewFieldRelay, EachSubscriptionIsUsedOnce) {
    engine::World world;
    auto& relay = world.CreateObject("openNewField").AddComponent<NewField>();
    relay.OpenPop_up();  // nobody listening: nothing happens

    relay.open = true;
    std::vector<bool> calls;
    relay.onClicked.Add([&](bool open) { calls.push_back(open); });
    relay.OpenPop_up();
    relay.OpenPop_up();
    EXPECT_EQ(calls, std::vector<bool>{true});

    relay.open = false;
    relay.onClicked.Add([&](bool open) { calls.push_back(open); });
    relay.OpenPop_up();
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

}  // namespace
