// The player's data: what must survive the app lives in the preference store (coins, tutorial
// progress, the per-game bonus counters), the game in progress lives in memory (score, best
// score, unlocked values, last reward, combo). Every change raises its event after the value is
// stored, so a handler reading the property sees the new value.
#pragma once

#include <map>
#include <string>

#include "engine/Event.h"
#include "progress/Statistics.h"
#include "rules/Daily.h"
#include "rules/SaveProgress.h"

namespace engine {
class PreferenceStore;
}

class GameData {
public:
    static constexpr const char* coinsKey = "coins";
    static constexpr const char* tutorialProgressKey = "tutorialProgress";
    static constexpr const char* isBestSroreKey = "isBestSrore";
    static constexpr const char* undoBonusLevelKey = "undoBonusLevel";
    static constexpr const char* hummerBonusLevelKey = "hummerBonusLevel";
    static constexpr const char* continueCounterKey = "continueCounter";
    static constexpr const char* bonusTipShowedKey = "bonusTipShowed";
    static constexpr const char* bonusTipShowAfterUseKey = "bonusTipShowAfterUse";
    // The most coins a balance holds: far beyond play, and far enough below the int range that
    // a balance plus any reward still fits.
    static constexpr int mostCoins = 1'000'000'000;
    // The daily game's record: the day last played plus one (0: never), its streak, its score.
    static constexpr const char* dailyDayKey = "dailyDay";
    static constexpr const char* dailyStreakKey = "dailyStreak";
    static constexpr const char* dailyScoreKey = "dailyScore";

    // The store behind the persistent values; wired by the app at start-up and by tests. Not
    // owned. Reading or writing a persistent value without one throws. Each value counts up
    // from 0 (the bonus levels to SavedLimits::kMostBonusLevel, the coins to mostCoins): one
    // outside its range is dropped from the store here with a log line (a balance above the
    // most is brought down to it), reads as its default (the most) if it comes later, and a
    // write is brought into the range.
    static void UsePreferences(engine::PreferenceStore* store);
    // False for a value of one of the game's keys that no game writes (the check above).
    static bool IsValidPreference(const std::string& key, int value);

    // --- Persistent values (every read goes to the store) ---

    static int coins();
    // The one place where spending is decided: a negative balance is refused (only
    // OnCoinsNotEnough is raised); otherwise it is stored, OnCoinsChange is raised, and
    // OnCoinsAdded follows when the balance rose.
    static void SetCoins(int v);
    // Writes the live balance plus delta through SetCoins, so the same events are raised; the
    // sum stops at mostCoins.
    // A counter that pays out a reward over several frames adds each frame's increment here
    // rather than writing absolute balances it computed when it started: a purchase made while
    // it runs then stays paid for.
    static void AddCoins(int delta);

    // The one way to pay: with the balance at least the price, spends it through SetCoins and
    // returns true; otherwise raises OnCoinsNotEnough, stores nothing and returns false. A
    // negative price throws std::invalid_argument.
    static bool TrySpend(int price);

    static int HummerPrice();
    static int UndoPrice();

    static int tutorialProgress();
    static void SetTutorialProgress(int v);
    static int continueCounter();
    static void SetContinueCounter(int v);
    // A non-zero value raises onBonusTipShowed.
    static int bonusTipShowed();
    static void SetBonusTipShowed(int v);
    // Reaching GameConfig::showBonusTipAfter_turnsCount shows the bonus tip once more.
    static int bonusTipShowAfterUse();
    static void SetBonusTipShowAfterUse(int v);
    // How many times the current game raised the best score.
    static int IsBestScore();
    static void SetIsBestScore(int v);
    static rules::DailyRecord Daily();
    // Raises onDailyChanged.
    static void SetDaily(const rules::DailyRecord& record);
    static int UndoBonusLevel();
    static void SetUndoBonusLevel(int v);
    static int HummerBonusLevel();
    static void SetHummerBonusLevel(int v);

    // --- The game in progress (in memory; 0 when the program starts) ---

    // Written directly where no event may follow (restoring a record, resetting a game).
    static inline int score = 0;
    static inline int topScore = 0;
    static inline int maxCellValue = 0;
    static inline int coinsUp = 0;
    static inline int comboCounter = 0;

    static int Score() { return score; }
    // Raises the best score (counting it in IsBestScore) when passed, then onScoresChanged.
    static void SetScore(int v);
    static int TopScore() { return topScore; }
    static void SetTopScore(int v) { topScore = v; }
    // How many leading ladder values may spawn.
    static int MaxCellValue() { return maxCellValue; }
    static void SetMaxCellValue(int v);
    static int CoinsUp() { return coinsUp; }
    static void SetCoinsUp(int v);
    static int ComboCounter() { return comboCounter; }
    // A value of 1 or more is announced through onCombo and then cleared; with nobody
    // listening it stays.
    static void SetComboCounter(int v);

    // --- Events ---
    static inline engine::Event<> OnCoinsChange;
    static inline engine::Event<> OnCoinsAdded;
    static inline engine::Event<> OnCoinsUp;
    static inline engine::Event<> OnCoinsNotEnough;
    static inline engine::Event<> onCombo;
    static inline engine::Event<int> onMaxValueChanged;
    static inline engine::Event<> onScoresChanged;
    // The bonus tip is due; the game manager passes it on as its focusAtBonus.
    static inline engine::Event<> onBonusTipShowed;
    static inline engine::Event<> onDailyChanged;

    // Saved progress per field, keyed by the field's Shape name.
    static inline std::map<std::string, SaveProgress> gameProperties;
    // The record per field (its own file); the game manager counts into it.
    static inline Statistics::Table statistics;

    // Resets the per-game values before a game starts; the best score and the coins stay.
    static void ResetOnStart();
    // Empties the saved game of one field, keeping its best score. The field must have a record.
    static void ResetDataPropperties(const std::string& key);

private:
    static engine::PreferenceStore& Store();
    static int Read(const char* key);
    static void Write(const char* key, int v);
};
