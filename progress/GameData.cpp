// The player's data rules: coin spending, score and best score, combos, the bonus-tip counters
// and the per-game reset.
#include "progress/GameData.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "progress/GameConfig.h"
#include "rules/Bonus.h"
#include "rules/SavedRecordCheck.h"

namespace {

// Keeps the persistent values behind Read and Write, which hold each key to its range in kRanges,
// while score, best score and combo live in static members. Setters store first and raise their
// event afterwards. Spending goes through SetCoins, where a negative balance means refusal, and
// the two prices grow with bonus levels that ResetOnStart clears. UsePreferences must come before
// the first persistent read or write, as Store throws without a store.
engine::PreferenceStore* preferences = nullptr;

// Counters read from the preference file may hold anything; one more than the largest int stays
// the largest int.
int PlusOne(int v) { return v == INT_MAX ? v : v + 1; }

// What each persistent value may hold; every one of them counts up from 0. The bonus levels stop
// where play stops, so a price per level stays far inside the int range.
struct KeyRange {
    const char* key;
    int most;
    // Above the most, read as the most rather than the default: a balance is never lost.
    bool keepsTheMost = false;
};
constexpr KeyRange kRanges[] = {
    {GameData::coinsKey, GameData::mostCoins, true},
    {GameData::tutorialProgressKey, INT_MAX},
    {GameData::isBestSroreKey, INT_MAX},
    {GameData::undoBonusLevelKey, SavedLimits::kMostBonusLevel},
    {GameData::hummerBonusLevelKey, SavedLimits::kMostBonusLevel},
    {GameData::continueCounterKey, INT_MAX},
    {GameData::bonusTipShowedKey, INT_MAX},
    {GameData::bonusTipShowAfterUseKey, INT_MAX},
    {GameData::dailyDayKey, INT_MAX},
    {GameData::dailyStreakKey, INT_MAX},
    {GameData::dailyScoreKey, INT_MAX},
};

int MostOf(const char* key) {
    for (const KeyRange& r : kRanges)
        if (std::strcmp(r.key, key) == 0) return r.most;
    return INT_MAX;
}

bool KeepsTheMost(const char* key) {
    for (const KeyRange& r : kRanges)
        if (std::strcmp(r.key, key) == 0) return r.keepsTheMost;
    return false;
}

bool InRange(const char* key, int v) { return v >= 0 && v <= MostOf(key); }

// What a stored value is read as: itself in its range, else the most or the default.
int Bounded(const char* key, int v) {
    if (InRange(key, v)) return v;
    return v > 0 && KeepsTheMost(key) ? MostOf(key) : 0;
}

}  // namespace

void GameData::UsePreferences(engine::PreferenceStore* store) {
    preferences = store;
    if (!store) return;
    // Checked once where they enter: a value no game writes falls back to its default.
    for (const KeyRange& r : kRanges) {
        if (!store->HasKey(r.key)) continue;
        int v = store->GetInt(r.key, 0);
        if (InRange(r.key, v)) continue;
        const int read = Bounded(r.key, v);
        engine::LogWarning(std::string("preferences: '") + r.key + "' holds " + std::to_string(v) +
                           ", out of range; read as " + std::to_string(read));
        if (read == 0)
            store->DeleteKey(r.key);
        else
            store->SetInt(r.key, read);
    }
}

bool GameData::IsValidPreference(const std::string& key, int value) {
    return InRange(key.c_str(), value);
}

engine::PreferenceStore& GameData::Store() {
    if (!preferences) throw std::logic_error("GameData: no preference store (UsePreferences)");
    return *preferences;
}

int GameData::Read(const char* key) { return Bounded(key, Store().GetInt(key, 0)); }

void GameData::Write(const char* key, int v) { Store().SetInt(key, std::clamp(v, 0, MostOf(key))); }

int GameData::coins() { return Read(coinsKey); }

void GameData::SetCoins(int v) {
    if (v < 0) {
        // Nothing is written: with 80 coins and a price of 100 the caller passes -20, and the
        // balance stays 80.
        OnCoinsNotEnough.Invoke();
        return;
    }
    // Read before the write, or a rise could no longer be told. An equal balance still raises
    // OnCoinsChange.
    int before = coins();
    Write(coinsKey, v);
    OnCoinsChange.Invoke();
    if (before < v) OnCoinsAdded.Invoke();
}

bool GameData::TrySpend(int price) {
    if (price < 0) throw std::invalid_argument("GameData::TrySpend: a negative price");
    int balance = coins();
    if (balance < price) {
        OnCoinsNotEnough.Invoke();
        return false;
    }
    // The balance covers the price, so SetCoins gets no negative value and cannot refuse.
    SetCoins(balance - price);
    return true;
}

void GameData::AddCoins(int delta) {
    // Saturates: a reward past the most is stored as the most, never wrapped or refused.
    long long next = static_cast<long long>(coins()) + delta;
    SetCoins(static_cast<int>(std::clamp<long long>(next, INT_MIN, mostCoins)));
}

rules::DailyRecord GameData::Daily() {
    rules::DailyRecord record;
    // Days before 1970 never come from the clock: 0 stays "never played".
    if (int day = Read(dailyDayKey); day > 0) record.lastDay = day - 1;
    record.streak = Read(dailyStreakKey);
    record.score = Read(dailyScoreKey);
    return record;
}

void GameData::SetDaily(const rules::DailyRecord& record) {
    Write(dailyDayKey, record.lastDay && *record.lastDay >= 0 ? PlusOne(*record.lastDay) : 0);
    Write(dailyStreakKey, record.streak);
    Write(dailyScoreKey, record.score);
    onDailyChanged.Invoke();
}

int GameData::HummerPrice() {
    return rules::BonusPrice(GameConfig::clearCellsStartPrice, HummerBonusLevel(),
                             GameConfig::clearCellsDeltaPrice);
}

int GameData::UndoPrice() {
    return rules::BonusPrice(GameConfig::undoTurnStartPrice, UndoBonusLevel(),
                             GameConfig::undoTurnDeltaPrice);
}

int GameData::tutorialProgress() { return Read(tutorialProgressKey); }
void GameData::SetTutorialProgress(int v) { Write(tutorialProgressKey, v); }

int GameData::continueCounter() { return Read(continueCounterKey); }
void GameData::SetContinueCounter(int v) { Write(continueCounterKey, v); }

int GameData::bonusTipShowed() { return Read(bonusTipShowedKey); }
void GameData::SetBonusTipShowed(int v) {
    Write(bonusTipShowedKey, v);
    if (v != 0) onBonusTipShowed.Invoke();
}

int GameData::bonusTipShowAfterUse() { return Read(bonusTipShowAfterUseKey); }
void GameData::SetBonusTipShowAfterUse(int v) {
    Write(bonusTipShowAfterUseKey, v);
    // Equality makes the tip come once as the count passes 29, 30, 31; a caller that skips 30 gets
    // no tip.
    if (v == GameConfig::showBonusTipAfter_turnsCount) SetBonusTipShowed(PlusOne(bonusTipShowed()));
}

int GameData::IsBestScore() { return Read(isBestSroreKey); }
void GameData::SetIsBestScore(int v) { Write(isBestSroreKey, v); }

int GameData::UndoBonusLevel() { return Read(undoBonusLevelKey); }
void GameData::SetUndoBonusLevel(int v) { Write(undoBonusLevelKey, v); }

int GameData::HummerBonusLevel() { return Read(hummerBonusLevelKey); }
void GameData::SetHummerBonusLevel(int v) { Write(hummerBonusLevelKey, v); }

void GameData::SetScore(int v) {
    score = v;
    if (topScore < v) {
        topScore = v;
        // Counts each raise: from a best of 100, scores of 90, 110 and 130 leave the count two
        // higher. Equalling the best does not count.
        SetIsBestScore(PlusOne(IsBestScore()));
    }
    onScoresChanged.Invoke();
}

void GameData::SetMaxCellValue(int v) {
    maxCellValue = v;
    onMaxValueChanged.Invoke(v);
}

void GameData::SetCoinsUp(int v) {
    coinsUp = v;
    OnCoinsUp.Invoke();
}

void GameData::SetComboCounter(int v) {
    comboCounter = v;
    if (v >= 1 && !onCombo.Empty()) {
        onCombo.Invoke();
        // Cleared after the event so that handlers can read the combo; a value a handler sets
        // meanwhile is cleared as well.
        comboCounter = 0;
    }
}

void GameData::ResetOnStart() {
    SetContinueCounter(0);
    SetBonusTipShowed(0);
    SetBonusTipShowAfterUse(0);
    // Written directly, so onScoresChanged is not raised here, while SetMaxCellValue below does
    // announce its 2.
    score = 0;
    SetMaxCellValue(2);
    comboCounter = 0;
    SetHummerBonusLevel(0);
    SetUndoBonusLevel(0);
    SetIsBestScore(0);
}

void GameData::ResetDataPropperties(const std::string& key) {
    auto it = gameProperties.find(key);
    if (it == gameProperties.end())
        throw std::out_of_range("GameData::ResetDataPropperties: no saved progress for field '" +
                                key + "'");
    SaveProgress& record = it->second;
    record.cells.clear();
    record.nextCells.clear();
    record.score = 0;
    record.topScore = topScore;
    record.undoLevel = 0;
    record.hummerLevel = 0;
    record.hintLevel = 0;
}
