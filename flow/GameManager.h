// The game manager: the screen-level state machine of the game, its triggers, and what
// happens to the saved progress when the app starts, pauses, loses focus or quits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "flow/StateMachine.h"
#include "progress/SaveProgressManager.h"
#include "progress/Statistics.h"

class GameController;
struct FieldType;

namespace engine {
class AudioClip;
class GameObject;
}  // namespace engine

enum class State {
    MAIN_MENU = 0,
    IN_GAME = 1,
    PLAY = 2,
    PAUSED = 3,
    GAME_OVER = 4,
    SHOP = 5,
    TUTORIAL = 6
};

enum class Trigger {
    PlayButtonPressed = 0,
    BackToMainMenu = 1,
    PauseButtonPressed = 2,
    InGame = 3,
    Resume = 4,
    GoHome = 5,
    Lose = 6,
    Reset = 7,
    Restart = 8,
    Shop = 9,
    Tutorial = 10,
};

const char* ToString(State state);
const char* ToString(Trigger trigger);

class GameManager : public engine::Component {
public:
    // The one game manager; set when it is created.
    static GameManager* instance;

    // Raised by a cell tap in TUTORIAL (the board's OnTutorialCellTapped); the screens switch the
    // tutorial hint.
    static engine::Event<> InTutorial;
    // Raised when the bonus-tip counter becomes non-zero (the player data's onBonusTipShowed);
    // the screens point at the bonuses.
    static engine::Event<> focusAtBonus;

    // The field of the current or next game; empty until a field is chosen.
    const FieldType* currentField = nullptr;
    std::string key;
    // The record key of a daily game: no field's, so the saved-game file never holds it.
    static constexpr const char* kDailyKey = "Daily";
    int countToClear = 0;
    int countToSpawn = 0;
    StateMachine<State, Trigger> stateMachine{State::MAIN_MENU};
    SaveProgressManager saveManager;

    // Raised at the end of the lose sequence: the advertising manager shows an interstitial
    // advert when one is ready. Wired by the app.
    engine::Event<> OnInterstitialWanted;

    // --- Scene ---
    // Played when the game is lost.
    std::shared_ptr<engine::AudioClip> gameOver;
    // The board's container; scaled to the chosen field.
    engine::GameObject* OnFieldHolders = nullptr;
    // The saved-game text of the tutorial board, written to GameConfig::tutorial() on start.
    std::string tutorial;

    // --- Actions ---
    // Chooses the field of the next game and starts it (or the tutorial on a first run).
    void SetUpField(const FieldType& current);
    // Starts the daily game of the day `today` (a rules::DayNumber) on `current`, drawn from
    // `seed`. It is played in memory under kDailyKey, so the field's own saved game stays; its
    // first game to end (lost, or left or started again once it scored) is the day's record.
    // Before the lesson is done, the lesson starts instead.
    void PlayDaily(const FieldType& current, std::uint64_t seed, int today);
    // The day of the daily game in play; empty in a field's own game.
    std::optional<int> DailyDay() const { return dailyDay_; }
    void Play();
    // Lays out the tutorial board from the tutorial progress and points at its move.
    void Tutorial();
    void Pause();
    void Resume();
    void Shop();
    void BackToMainMenu();
    // Closing the shop opened from the main screen.
    void HideShop();
    // Closing the shop opened from the game-over screen.
    void HideShopOnGameOver();
    // Closing the shop opened in a game: back to the game, or to the game-over screen when
    // the board is full.
    void HideShopInGame();
    // Leaves a game for the main screen, writing the saved-game file first.
    void GoHome();
    // The lose sequence: on the board's OnFull.
    void GameOver();
    void Restart();
    // The same field afresh, its record emptied.
    void Reset();
    // Leaves the tutorial as its merge would: it counts as passed and the game plays on on its
    // board. Nothing while its merge runs (that passes it) or outside the tutorial.
    void SkipTutorial();
    // Continues a lost game (already paid for).
    void SecondChance();
    // From the full board (the lose sequence) until the game-over screen comes, or the game is
    // left or goes on: the game is lost, and no bonus is sold.
    bool IsLosing() const { return losing_; }

protected:
    // Registers the instance and builds the full transition table.
    void Awake() override;
    // Creates the saved-game manager and loads the saved progress (or the tutorial board).
    void Start() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool pauseStatus) override;
    void OnApplicationQuit() override;

private:
    // Entry of PLAY: moves on to IN_GAME, then continues, starts or hands over the tutorial.
    void StartGame();
    // Entry of MAIN_MENU.
    void OnEnter();
    // Exit of GAME_OVER.
    void MusicPlay();
    // The delayed end of GameOver: fires Lose once play is on (IN_GAME) on a full board.
    void Lose();
    // Entry of IN_GAME: a lose that was due while the game was paused is due again.
    void ResumeLose();
    // Forgets a lose still to come (the game is left or goes on): its music plays again.
    void DropLose();
    // Entry of GAME_OVER: no lose is still to come.
    void LoseEntered();
    // The board's onActionFinished: the board is captured and handed to the writer at the end
    // of the frame, so a burst of actions in one frame writes once.
    void ActionFinished();
    // The board's onHintChanged: a bought hint changed the record's hint count alone, so the
    // record is written as after an action, and nothing is counted.
    void HintChanged();
    engine::Task WriteRecord();
    engine::TaskHandle recordWrite_;
    // Captures the board at rest (in a game) and writes the saved-game file (always). `leaving`:
    // the board is not played on afterwards (home, quit), so a board that filled is not lost now.
    void SaveGameProgress(bool leaving = false);
    // True when the saved games hold anything but the tutorial's own boards.
    static bool HoldsPlayedGames(const SaveProgressManager::Table& saved,
                                 const SaveProgressManager::Table& tutorialBoards);
    // Pass the player data's and the board's events on.
    void FocusAtBonus();
    void TutorialCellTapped();
    // Entry and exit of TUTORIAL: the board knows it is in the tutorial.
    void TutorialEntered();
    void TutorialLeft();
    // The board this manager listens to, from start-up on.
    engine::WeakRef<GameController> board_;
    // Throws the machine's refusal when the current state has no transition on the trigger.
    void RequireAccepted(Trigger trigger);

    // Seconds from the full board to the game-over screen.
    static constexpr float kLoseDelaySeconds = 1.6f;
    bool losing_ = false;
    // The daily game in play (its day and seed); empty in a field's own game.
    std::optional<int> dailyDay_;
    std::uint64_t dailySeed_ = 0;
    void ChooseField(const FieldType& current);
    // The daily game's score becomes the day's record, unless the day already has one or the
    // game ends unfinished without a point.
    void RecordDaily();
    // The statistics of the field in play, or none where nothing counts (the lesson, a daily
    // game, no field chosen).
    FieldStatistics* CountedField();
    // The game in play ended with its score (lost, or thrown away with moves).
    void CountGameEnd();
    // The field's game is over for good: the next one counts as another.
    void CountNewGame();
    void SaveStatistics();
};
