// The player data's rules: spending and earning coins, prices, the best score, combos, the
// bonus-tip counters, the per-game reset, the mail links, and the events' raise semantics.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "progress/Config.h"
#include "progress/GameData.h"

namespace {

// The events without an argument, gathered so that Clean can clear them in one loop. Handlers in
// these tests capture locals by reference, so an event left out here would keep calling into a
// finished test unless it is cleared elsewhere, as onMaxValueChanged and onDailyChanged are.
engine::Event<>* const kPlainEvents[] = {
    &GameData::OnCoinsChange,    &GameData::OnCoinsAdded, &GameData::OnCoinsUp,
    &GameData::OnCoinsNotEnough, &GameData::onCombo,      &GameData::onScoresChanged,
    &GameData::onBonusTipShowed,
};

// A fresh in-memory store and no subscribers, before and after every test: the holders are
// static and would otherwise carry one test's state into the next.
class GameDataTest : public ::testing::Test {
protected:
    // GameData keeps only a pointer to this store, so reads and writes through GameData can be
    // checked against the store directly.
    engine::PreferenceStore store;
    // Names of the raised coin events in the order they came, so a test can check the order as
    // well as the number.
    std::vector<std::string> journal;

    void SetUp() override {
        Clean();
        GameData::UsePreferences(&store);
    }
    void TearDown() override {
        Clean();
        // The store dies with the fixture, so GameData has to let go of its pointer first.
        GameData::UsePreferences(nullptr);
    }
    static void Clean() {
        for (auto* e : kPlainEvents) e->Clear();
        GameData::onMaxValueChanged.Clear();
        // The fields are assigned directly and not through their setters: no event is raised and
        // no store is needed, which matters because SetUp runs this before it hands one over.
        GameData::score = GameData::topScore = GameData::maxCellValue = 0;
        GameData::coinsUp = GameData::comboCounter = 0;
        GameData::gameProperties.clear();
    }
    // Notes each coin event's name in the journal.
    void RecordCoinEvents() {
        // The handlers hold a pointer to this fixture and stay subscribed until Clean runs.
        // OnCoinsUp is not recorded, so it never shows up in a journal.
        GameData::OnCoinsChange.Add([this] { journal.push_back("change"); });
        GameData::OnCoinsAdded.Add([this] { journal.push_back("added"); });
        GameData::OnCoinsNotEnough.Add([this] { journal.push_back("notEnough"); });
    }
};

TEST_F(GameDataTest, ReadingWithoutAStoreThrows) {
    GameData::UsePreferences(nullptr);
    // Without a store both a read and a write must throw, instead of the read quietly giving 0.
    EXPECT_THROW(GameData::coins(), std::logic_error);
    EXPECT_THROW(GameData::SetUndoBonusLevel(1), std::logic_error);
}

TEST_F(GameDataTest, EveryPersistentValueUsesItsOwnKey) {
    struct Case {
        const char* key;
        void (*set)(int);
        int (*get)();
    };
    const Case cases[] = {
        {"coins", GameData::SetCoins, GameData::coins},
        {"tutorialProgress", GameData::SetTutorialProgress, GameData::tutorialProgress},
        {"isBestSrore", GameData::SetIsBestScore, GameData::IsBestScore},
        {"undoBonusLevel", GameData::SetUndoBonusLevel, GameData::UndoBonusLevel},
        {"hummerBonusLevel", GameData::SetHummerBonusLevel, GameData::HummerBonusLevel},
        {"continueCounter", GameData::SetContinueCounter, GameData::continueCounter},
        {"bonusTipShowed", GameData::SetBonusTipShowed, GameData::bonusTipShowed},
        {"bonusTipShowAfterUse", GameData::SetBonusTipShowAfterUse, GameData::bonusTipShowAfterUse},
    };
    // The value grows by one per case, so a setter that wrote to another case's key would be
    // noticed. bonusTipShowAfterUse gets 18 and later 118, never the 30 that would write
    // bonusTipShowed too.
    int value = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.get(), 0) << "a missing key reads as 0";
        c.set(value);
        EXPECT_EQ(store.GetInt(c.key, -1), value);
        store.SetInt(c.key, value + 100);
        EXPECT_EQ(c.get(), value + 100) << "reads go to the store, not to a copy";
        ++value;
    }
    // One entry per case proves that no setter wrote a second key on the side.
    EXPECT_EQ(store.All().size(), std::size(cases));
}

TEST_F(GameDataTest, CoinWritesAcceptOrRefuseAndRaiseTheirEvents) {
    struct Case {
        int balance;
        int write;
        int stored;
        std::vector<std::string> events;
    };
    // SetCoins takes the new balance, not a difference. From 40, an undo at 50 asks for -10, which
    // is refused and leaves 40 stored; going from 10 to 13 is a gain and raises "change" before
    // "added".
    const Case cases[] = {
        {120, 20, 20, {"change"}},     // hammer at 100: spent
        {40, -10, 40, {"notEnough"}},  // undo at 50: refused, nothing stored
        {50, 0, 0, {"change"}},        // an exact balance is enough
        {10, 13, 13, {"change", "added"}},
        {13, 13, 13, {"change"}},  // the same balance is no gain
    };
    RecordCoinEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE("balance " + std::to_string(c.balance) + ", write " + std::to_string(c.write));
        // The starting balance goes straight into the store, so it raises no event of its own.
        store.SetInt("coins", c.balance);
        journal.clear();
        GameData::SetCoins(c.write);
        EXPECT_EQ(GameData::coins(), c.stored);
        EXPECT_EQ(journal, c.events);
    }
}

TEST_F(GameDataTest, TrySpendPaysOnlyFromEnoughCoins) {
    struct Case {
        int balance;
        int price;
        bool paid;
        int stored;
        std::vector<std::string> events;
    };
    // TrySpend takes the price, unlike SetCoins: 120 - 100 stores 20. A price of 0 counts as paid
    // even from an empty balance and still raises "change".
    const Case cases[] = {
        {120, 100, true, 20, {"change"}},
        {100, 100, true, 0, {"change"}},  // an exact balance is enough
        {99, 100, false, 99, {"notEnough"}},
        {0, 0, true, 0, {"change"}},
    };
    RecordCoinEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE("balance " + std::to_string(c.balance) + ", price " + std::to_string(c.price));
        store.SetInt("coins", c.balance);
        journal.clear();
        EXPECT_EQ(GameData::TrySpend(c.price), c.paid);
        EXPECT_EQ(GameData::coins(), c.stored);
        EXPECT_EQ(journal, c.events);
    }
    journal.clear();
    // A negative price would add coins. It throws before any event is raised, which the journal
    // check below confirms.
    EXPECT_THROW(GameData::TrySpend(-1), std::invalid_argument);
    EXPECT_TRUE(journal.empty());
}

TEST_F(GameDataTest, CoinChangeHandlersSeeTheNewBalance) {
    store.SetInt("coins", 120);
    int seen = -1;
    GameData::OnCoinsChange.Add([&] { seen = GameData::coins(); });
    // In a fresh store the hammer level is 0 and the price 100, so 20 is written. The balance must
    // be stored before the event is raised, or the handler would still read 120.
    GameData::SetCoins(120 - GameData::HummerPrice());
    EXPECT_EQ(seen, 20);
}

TEST_F(GameDataTest, PricesRiseWithTheBonusLevel) {
    for (int level : {0, 1, 2}) {
        GameData::SetHummerBonusLevel(level);
        GameData::SetUndoBonusLevel(level);
        // Prices grow in a straight line from the base: at level 2 the hammer costs 300 and the
        // undo 150.
        EXPECT_EQ(GameData::HummerPrice(), 100 + 100 * level) << "level " << level;
        EXPECT_EQ(GameData::UndoPrice(), 50 + 50 * level) << "level " << level;
    }
}

struct StoredCase {
    const char* key;
    int stored;
    int (*reader)();
    int read;
};

// A preference file may hold anything: what no game writes reads as the default, and a price
// never turns into a payment or overflows.
TEST_F(GameDataTest, StoredValuesNoGameWritesReadAsTheirDefault) {
    // An undo level of -100 taken as it stands would give a price of 50 - 5000 = -4950, and a
    // hammer level of INT_MAX would overflow the multiplication. Level 3 is one that play can
    // reach, so it is kept.
    const StoredCase cases[] = {
        {GameData::coinsKey, -7, &GameData::coins, 0},
        // More than play reaches: the most, so that a reward added to it still fits.
        {GameData::coinsKey, INT_MAX, &GameData::coins, GameData::mostCoins},
        {GameData::undoBonusLevelKey, -100, &GameData::UndoBonusLevel, 0},
        {GameData::undoBonusLevelKey, 3, &GameData::UndoBonusLevel, 3},
        {GameData::hummerBonusLevelKey, INT_MAX, &GameData::HummerBonusLevel, 0},
        {GameData::continueCounterKey, -1, &GameData::continueCounter, 0},
    };
    for (const StoredCase& c : cases) {
        // Found in the store when it is taken into use, or written behind its back later.
        for (bool onEntry : {true, false}) {
            const std::string label = std::string(c.key) + " " + std::to_string(c.stored) +
                                      (onEntry ? " on entry" : " later");
            engine::PreferenceStore file;
            std::vector<std::string> lines;
            // The sink writes into the local lines, so the previous one has to be put back before
            // this pass ends. It covers UsePreferences only; the reads come after it is restored.
            auto previous = engine::SetLogSink(
                [&](engine::LogLevel, const std::string& l) { lines.push_back(l); });
            if (onEntry) file.SetInt(c.key, c.stored);
            GameData::UsePreferences(&file);
            if (!onEntry) file.SetInt(c.key, c.stored);
            engine::SetLogSink(std::move(previous));
            EXPECT_EQ(c.reader(), c.read) << label;
            EXPECT_GE(GameData::UndoPrice(), 50) << label;
            EXPECT_GE(GameData::HummerPrice(), 100) << label;
            // One line is expected only if UsePreferences itself met a bad value. A value written
            // later comes after that check, and the good level 3 gives no line either way.
            EXPECT_EQ(lines.size(), onEntry && c.read != c.stored ? 1u : 0u) << label;
        }
    }
    // Each file lives for one pass only, so GameData must point at the fixture's store again
    // before anything else is read.
    GameData::UsePreferences(&store);
}

TEST_F(GameDataTest, TheDailyRecordSurvivesTheStoreAndABrokenOneReadsAsNeverPlayed) {
    int changes = 0;
    GameData::onDailyChanged.Add([&changes] { ++changes; });
    // With none of the daily keys stored, the record read equals a default one.
    EXPECT_EQ(GameData::Daily(), rules::DailyRecord{});
    // Day 0 (1970-01-01) is a day like the others, told apart from "never".
    for (int day : {20821, 0}) {
        const rules::DailyRecord played{day, 4, 1234};
        GameData::SetDaily(played);
        EXPECT_EQ(GameData::Daily(), played) << day;
    }
    // One raise for each SetDaily; reading the record raises nothing.
    EXPECT_EQ(changes, 2);
    // Clean does not clear this event, and the handler refers to the local changes, so it has to
    // go before the test ends.
    GameData::onDailyChanged.Clear();

    engine::PreferenceStore broken;
    // The negative day and the negative streak are the broken parts. The day must read as absent
    // and the streak as 0, whatever the third key holds.
    broken.SetInt(GameData::dailyDayKey, -5);
    broken.SetInt(GameData::dailyStreakKey, -1);
    broken.SetInt(GameData::dailyScoreKey, 77);
    auto previous = engine::SetLogSink([](engine::LogLevel, const std::string&) {});
    GameData::UsePreferences(&broken);
    engine::SetLogSink(std::move(previous));
    const rules::DailyRecord read = GameData::Daily();
    EXPECT_FALSE(read.lastDay);
    EXPECT_EQ(read.streak, 0);
    // broken is a local, so the fixture's store goes back in before it is destroyed.
    GameData::UsePreferences(&store);
}

// A balance of -7 used to refuse every coin a merge paid, opening the shop at each refusal.
TEST_F(GameDataTest, ANegativeStoredBalanceTakesTheNextCoinPaid) {
    store.SetInt(GameData::coinsKey, -7);
    // The store is taken into use again so that the -7 is met on entry. It counts as 0, so one
    // coin makes 1; reckoned from -7 the sum would be -6, and a negative balance is refused.
    GameData::UsePreferences(&store);
    RecordCoinEvents();
    GameData::AddCoins(1);
    EXPECT_EQ(GameData::coins(), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"change", "added"}));
}

TEST_F(GameDataTest, PurchaseDuringCoinCountStaysPaid) {
    // A merge pays 10 coins over four counter frames; the player buys a hammer after the second.
    store.SetInt("coins", 100);
    RecordCoinEvents();
    // Running totals of the counter, not payments: the steps between them are 2, 3, 2 and 3.
    const int frames[] = {102, 105, 107, 110};
    int previous = 100;
    for (int k = 0; k < 4; ++k) {
        // Only the difference is added. Writing the total 107 after the purchase would hand the
        // player the spent 100 back.
        GameData::AddCoins(frames[k] - previous);
        previous = frames[k];
        // The balance is 105 here and 5 after the hammer; the last two frames bring it to 7 and
        // then 10.
        if (k == 1) GameData::SetCoins(GameData::coins() - GameData::HummerPrice());
    }
    EXPECT_EQ(GameData::coins(), 100 + 10 - 100);
    // The fifth entry is the purchase: a "change" with no "added" after it.
    EXPECT_EQ(journal, (std::vector<std::string>{"change", "added", "change", "added", "change",
                                                 "change", "added", "change", "added"}));
}

TEST_F(GameDataTest, AddCoinsRefusesANegativeBalanceAndStopsAtTheMost) {
    store.SetInt("coins", 30);
    RecordCoinEvents();
    // 30 - 31 would be -1, so the whole change is refused and the balance is not cut to 0.
    GameData::AddCoins(-31);
    EXPECT_EQ(GameData::coins(), 30);
    EXPECT_EQ(journal, (std::vector<std::string>{"notEnough"}));

    store.SetInt("coins", GameData::mostCoins - 1);
    GameData::AddCoins(1);
    EXPECT_EQ(GameData::coins(), GameData::mostCoins);
    // The balance is already at the most and the true sum does not fit in an int, so the limit
    // must be applied without the addition overflowing.
    GameData::AddCoins(INT_MAX);
    EXPECT_EQ(GameData::coins(), GameData::mostCoins);
}

TEST_F(GameDataTest, EveryRiseAboveTheBestScoreIsCounted) {
    int raised = 0;
    GameData::onScoresChanged.Add([&] { ++raised; });
    GameData::topScore = 300;
    // Equalling the best score is no new best, so the counter stays at 0.
    GameData::SetScore(300);
    EXPECT_EQ(GameData::IsBestScore(), 0);
    EXPECT_EQ(GameData::topScore, 300);
    GameData::SetScore(301);
    GameData::SetScore(305);
    EXPECT_EQ(GameData::topScore, 305);
    EXPECT_EQ(GameData::score, 305);
    // This is a count, not a flag: 301 and 305 each beat the best so far. onScoresChanged was
    // raised three times, as the write of 300 raises it too.
    EXPECT_EQ(GameData::IsBestScore(), 2);
    EXPECT_EQ(raised, 3);
}

TEST_F(GameDataTest, ComboIsAnnouncedOnceAndClearedOnlyWhenSomeoneListens) {
    GameData::SetComboCounter(3);
    EXPECT_EQ(GameData::ComboCounter(), 3) << "nobody listens: the value stays";

    int raised = 0, seen = -1;
    GameData::onCombo.Add([&] {
        ++raised;
        seen = GameData::ComboCounter();
    });
    // With a listener present a write of 0 still raises nothing, so the clearing after an
    // announcement cannot set off another one.
    GameData::SetComboCounter(0);
    EXPECT_EQ(raised, 0);
    GameData::SetComboCounter(3);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(seen, 3) << "the handler sees the value before it is cleared";
    EXPECT_EQ(GameData::ComboCounter(), 0);
}

TEST_F(GameDataTest, BonusTipReturnsExactlyAtThirtyTurns) {
    struct Case {
        int afterUse;
        int tipShowed;
        int focusRaised;
    };
    // The test is for equality, not for at least 30: at 31 the tip stays hidden and the event
    // silent.
    const Case cases[] = {{29, 0, 0}, {30, 1, 1}, {31, 0, 0}};
    int focus = 0;
    GameData::onBonusTipShowed.Add([&] { ++focus; });
    for (const Case& c : cases) {
        SCOPED_TRACE("bonusTipShowAfterUse " + std::to_string(c.afterUse));
        // Put back through the store, so the reset raises no event and a tip shown by the case
        // before does not carry over.
        store.SetInt("bonusTipShowed", 0);
        focus = 0;
        GameData::SetBonusTipShowAfterUse(c.afterUse);
        EXPECT_EQ(GameData::bonusTipShowAfterUse(), c.afterUse);
        EXPECT_EQ(GameData::bonusTipShowed(), c.tipShowed);
        EXPECT_EQ(focus, c.focusRaised);
    }
    focus = 0;
    GameData::SetBonusTipShowed(0);
    EXPECT_EQ(focus, 0) << "clearing the tip points at nothing";
}

TEST_F(GameDataTest, ResetOnStartClearsTheGameButKeepsCoinsAndBestScore) {
    store.SetInt("coins", 480);
    // A value other than 0 in each key, so that the checks after the reset can tell a key that was
    // cleared from one that was skipped.
    for (const char* key : {"continueCounter", "bonusTipShowed", "bonusTipShowAfterUse",
                            "hummerBonusLevel", "undoBonusLevel", "isBestSrore"})
        store.SetInt(key, 5);
    GameData::score = 90;
    GameData::topScore = 700;
    GameData::comboCounter = 4;
    GameData::maxCellValue = 6;

    std::vector<int> maxValues;
    std::map<std::string, int> atMaxValue;
    // The snapshot pins the order of the reset: when this event is raised the score and the tip
    // counter are already 0, while the combo is still 4 and the hammer level still 5.
    GameData::onMaxValueChanged.Add([&](int v) {
        maxValues.push_back(v);
        // The fifth step: the first four are done, the last two not yet.
        atMaxValue = {{"continueCounter", GameData::continueCounter()},
                      {"bonusTipShowAfterUse", GameData::bonusTipShowAfterUse()},
                      {"score", GameData::score},
                      {"comboCounter", GameData::comboCounter},
                      {"hummerBonusLevel", GameData::HummerBonusLevel()}};
    });
    int scores = 0, focus = 0;
    GameData::onScoresChanged.Add([&] { ++scores; });
    GameData::onBonusTipShowed.Add([&] { ++focus; });

    GameData::ResetOnStart();

    // Raised just once, and with 2: a new game starts its highest cell value there and not at 0.
    EXPECT_EQ(maxValues, std::vector<int>{2});
    EXPECT_EQ(atMaxValue, (std::map<std::string, int>{{"continueCounter", 0},
                                                      {"bonusTipShowAfterUse", 0},
                                                      {"score", 0},
                                                      {"comboCounter", 4},
                                                      {"hummerBonusLevel", 5}}));
    // The score goes back to 0 without onScoresChanged, and the tip is cleared without
    // onBonusTipShowed.
    EXPECT_EQ(scores, 0);
    EXPECT_EQ(focus, 0);
    EXPECT_EQ(GameData::MaxCellValue(), 2);
    EXPECT_EQ(GameData::comboCounter, 0);
    // The default of -1 makes a missing key fail, so the reset has to store a 0 and not merely
    // remove the key.
    for (const char* key : {"continueCounter", "bonusTipShowed", "bonusTipShowAfterUse",
                            "hummerBonusLevel", "undoBonusLevel", "isBestSrore"})
        EXPECT_EQ(store.GetInt(key, -1), 0) << key;
    EXPECT_EQ(GameData::coins(), 480);
    EXPECT_EQ(GameData::topScore, 700);
}

TEST_F(GameDataTest, ResetDataProppertiesEmptiesTheGameAndKeepsTheBestScore) {
    SaveProgress record;
    record.cells = {{1, 1, 3}, {2, 4, 5}};
    record.nextCells = {1, 2};
    record.score = 40;
    record.topScore = 90;
    record.undoLevel = 2;
    record.hummerLevel = 1;
    GameData::gameProperties["Square"] = record;
    GameData::topScore = 120;

    GameData::ResetDataPropperties("Square");

    SaveProgress expected;
    // All else is back to its default. The best score comes from GameData::topScore, 120, and not
    // from the 90 the record held.
    expected.topScore = 120;
    EXPECT_EQ(GameData::gameProperties.at("Square"), expected);
    EXPECT_THROW(GameData::ResetDataPropperties("Hexagon"), std::out_of_range);
    // Looking the name up with operator[] would have inserted an empty record here.
    EXPECT_EQ(GameData::gameProperties.count("Hexagon"), 0u) << "a failed reset adds no record";
}

TEST_F(GameDataTest, CoinsUpAndMaxValueAnnounceEveryWrite) {
    int up = 0;
    std::vector<int> maxValues;
    // Adds the value at each raise, so two writes of 3 make 6. If an unchanged value were skipped,
    // the sum would stop at 3.
    GameData::OnCoinsUp.Add([&] { up += GameData::CoinsUp(); });
    GameData::onMaxValueChanged.Add([&](int v) { maxValues.push_back(v); });
    GameData::SetCoinsUp(3);
    GameData::SetCoinsUp(3);
    GameData::SetMaxCellValue(4);
    GameData::SetMaxCellValue(4);
    EXPECT_EQ(up, 6);
    EXPECT_EQ(maxValues, (std::vector<int>{4, 4}));
}

TEST_F(GameDataTest, MailLinksAreFilledInWithoutEscaping) {
    Config::emailAdress = "";
    EXPECT_EQ(Config::regularEmail(),
              "mailto:?subject=Vexalon&body=Hello, Orvanta Team! I want to say...");
    // The spaces and the apostrophe go into the link as they are; nothing is percent-encoded.
    Config::emailAdress = "team@example.org";
    EXPECT_EQ(
        Config::complainsEmail(),
        "mailto:team@example.org?subject=Vexalon sucks!&body=I don't like your game because ");
    // An address that looks like a placeholder has to stay as typed. Filling in the finished text
    // a second time would replace it.
    Config::emailAdress = "{1}";
    EXPECT_EQ(Config::regularEmail().substr(0, 22), "mailto:{1}?subject=Vex")
        << "only the format is filled in";
    // Clean does not touch this static, so the test sets it back itself.
    Config::emailAdress = "";
}

// The raise semantics the screens rely on, seen through the coin events.
TEST_F(GameDataTest, ARaiseRunsTheHandlersSubscribedWhenItBegan) {
    // Filled in only after the first handler is subscribed. That handler captures it by reference,
    // so it finds the real key by the time it runs.
    engine::HandlerKey second;
    bool removed = false;
    GameData::OnCoinsChange.Add([&] {
        journal.push_back("first");
        if (!removed) {
            GameData::OnCoinsChange.Remove(second);
            removed = true;
        }
        // Every run of the first handler subscribes one more "late". The one added in the first
        // raise runs in the second, and the one added in the second is still waiting, so the last
        // journal shows it once.
        GameData::OnCoinsChange.Add([&] { journal.push_back("late"); });
    });
    second = GameData::OnCoinsChange.Add([&] { journal.push_back("second"); });

    GameData::SetCoins(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second"}))
        << "unsubscribed mid-raise, it still ran; subscribed mid-raise, it waits";
    journal.clear();
    GameData::SetCoins(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "late"}));
}

struct CoinListener {
    int calls = 0;
    void OnChange() { ++calls; }
};

TEST_F(GameDataTest, SubscribingTwiceRunsTwiceAndRemovingTakesOne) {
    CoinListener listener;
    GameData::OnCoinsChange.Add(&listener, &CoinListener::OnChange);
    GameData::OnCoinsChange.Add(&listener, &CoinListener::OnChange);
    GameData::SetCoins(5);
    EXPECT_EQ(listener.calls, 2);
    // The object and the method together name the subscription. Two are equal here and one is
    // removed, so the next write adds a single call: 2 + 1 = 3.
    GameData::OnCoinsChange.Remove(&listener, &CoinListener::OnChange);
    GameData::SetCoins(6);
    EXPECT_EQ(listener.calls, 3);
}

}  // namespace
