// The game manager: creation (the instance, the transition table, its own state callbacks),
// start-up (the saved progress or the tutorial board), the actions behind the screens'
// buttons, the start and the end of a game, and the saves on the app's lifecycle events.
// Enumerator names for log lines and the state machine's refusals.
#include "flow/GameManager.h"

#include "progress/FieldType.h"
#include "board/GameController.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "services/SoundManager.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"

#include <stdexcept>

namespace {

GameController& Board() {
    if (!GameController::instance) throw std::logic_error("GameManager: no board");
    return *GameController::instance;
}

}  // namespace

const char* ToString(State state) {
    switch (state) {
        case State::MAIN_MENU:
            return "MAIN_MENU";
        case State::IN_GAME:
            return "IN_GAME";
        case State::PLAY:
            return "PLAY";
        case State::PAUSED:
            return "PAUSED";
        case State::GAME_OVER:
            return "GAME_OVER";
        case State::SHOP:
            return "SHOP";
        case State::TUTORIAL:
            return "TUTORIAL";
    }
    return "Unknown";
}

const char* ToString(Trigger trigger) {
    switch (trigger) {
        case Trigger::PlayButtonPressed:
            return "PlayButtonPressed";
        case Trigger::BackToMainMenu:
            return "BackToMainMenu";
        case Trigger::PauseButtonPressed:
            return "PauseButtonPressed";
        case Trigger::InGame:
            return "InGame";
        case Trigger::Resume:
            return "Resume";
        case Trigger::GoHome:
            return "GoHome";
        case Trigger::Lose:
            return "Lose";
        case Trigger::Reset:
            return "Reset";
        case Trigger::Restart:
            return "Restart";
        case Trigger::Shop:
            return "Shop";
        case Trigger::Tutorial:
            return "Tutorial";
    }
    return "Unknown";
}

GameManager* GameManager::instance = nullptr;
engine::Event<> GameManager::InTutorial;
engine::Event<> GameManager::focusAtBonus;

void GameManager::Awake() {
    instance = this;
    GameData::onBonusTipShowed.Add(this, &GameManager::FocusAtBonus);
    // Transitions are searched in the order added.
    stateMachine.Configure(State::MAIN_MENU)
        .AddTransition(Trigger::PlayButtonPressed, State::PLAY)
        .AddTransition(Trigger::Tutorial, State::TUTORIAL)
        .AddTransition(Trigger::Shop, State::SHOP);
    stateMachine.Configure(State::TUTORIAL).AddTransition(Trigger::PlayButtonPressed, State::PLAY);
    stateMachine.Configure(State::PLAY).AddTransition(Trigger::InGame, State::IN_GAME);
    stateMachine.Configure(State::IN_GAME)
        .AddTransition(Trigger::PauseButtonPressed, State::PAUSED)
        .AddTransition(Trigger::Lose, State::GAME_OVER)
        .AddTransition(Trigger::Shop, State::SHOP);
    stateMachine.Configure(State::PAUSED)
        .AddTransition(Trigger::GoHome, State::MAIN_MENU)
        .AddTransition(Trigger::Resume, State::IN_GAME)
        .AddTransition(Trigger::Reset, State::PLAY);
    stateMachine.Configure(State::GAME_OVER)
        .AddTransition(Trigger::GoHome, State::MAIN_MENU)
        .AddTransition(Trigger::Restart, State::PLAY)
        .AddTransition(Trigger::InGame, State::IN_GAME)
        .AddTransition(Trigger::Shop, State::SHOP);
    stateMachine.Configure(State::SHOP)
        .AddTransition(Trigger::InGame, State::IN_GAME)
        .AddTransition(Trigger::BackToMainMenu, State::MAIN_MENU)
        .AddTransition(Trigger::Lose, State::GAME_OVER);
    // Subscribed now, so they run before the screens' callbacks, which come at their start.
    stateMachine.Configure(State::MAIN_MENU).onEnter.Add(this, &GameManager::OnEnter);
    stateMachine.Configure(State::PLAY).onEnter.Add(this, &GameManager::StartGame);
    stateMachine.Configure(State::IN_GAME).onEnter.Add(this, &GameManager::ResumeLose);
    stateMachine.Configure(State::GAME_OVER).onEnter.Add(this, &GameManager::LoseEntered);
    stateMachine.Configure(State::GAME_OVER).onExit.Add(this, &GameManager::MusicPlay);
    stateMachine.Configure(State::TUTORIAL).onEnter.Add(this, &GameManager::TutorialEntered);
    stateMachine.Configure(State::TUTORIAL).onExit.Add(this, &GameManager::TutorialLeft);
}

void GameManager::Start() {
    // The board is optional here (a test of the screens alone); the game needs one to play.
    if (GameController* found = GameController::instance) {
        board_ = found;
        found->OnTutorialPassed.Add(this, &GameManager::Play);
        found->OnFull.Add(this, &GameManager::GameOver);
        found->OnTutorialCellTapped.Add(this, &GameManager::TutorialCellTapped);
        found->onActionFinished.Add(this, &GameManager::ActionFinished);
        found->onHintChanged.Add(this, &GameManager::HintChanged);
    }
    saveManager = SaveProgressManager(&world().Files());
    // Rewritten on every start, so that a changed asset reaches a player still in the tutorial;
    // never read back: the boards come from the asset in memory, so a data folder that cannot
    // be written still has a tutorial to play.
    world().Files().Write(GameConfig::tutorial(), tutorial);
    SaveProgressManager::Table saved = saveManager.ReadSavedGames();
    GameData::statistics = Statistics::ReadFile();
    if (GameData::tutorialProgress() == 0) {
        SaveProgressManager::Table boards = saveManager.ReadText(tutorial, "the tutorial asset");
        if (HoldsPlayedGames(saved, boards)) {
            // The preferences were lost (or never written) while the saved games say otherwise:
            // the games win, and the tutorial's boards never replace them.
            engine::LogWarning(
                "GameManager: the saved games hold games played after the tutorial; the "
                "tutorial counts as passed");
            GameData::SetTutorialProgress(1);
        } else {
            GameData::gameProperties = std::move(boards);
            GameData::SetCoins(50);
            return;
        }
    }
    for (auto& [field, record] : saved) GameData::gameProperties[field] = std::move(record);
}

bool GameManager::HoldsPlayedGames(const SaveProgressManager::Table& saved,
                                   const SaveProgressManager::Table& tutorialBoards) {
    // A pause during the tutorial saves its boards as they are; anything else was played.
    for (const auto& [field, record] : saved) {
        auto board = tutorialBoards.find(field);
        if (board == tutorialBoards.end() || board->second != record) return true;
    }
    return false;
}

void GameManager::OnDestroy() {
    if (GameController* board = board_.Get()) {
        board->OnTutorialPassed.Remove(this, &GameManager::Play);
        board->OnFull.Remove(this, &GameManager::GameOver);
        board->OnTutorialCellTapped.Remove(this, &GameManager::TutorialCellTapped);
        board->onActionFinished.Remove(this, &GameManager::ActionFinished);
        board->onHintChanged.Remove(this, &GameManager::HintChanged);
    }
    GameData::onBonusTipShowed.Remove(this, &GameManager::FocusAtBonus);
    if (instance == this) instance = nullptr;
}

void GameManager::FocusAtBonus() { focusAtBonus.Invoke(); }

void GameManager::TutorialCellTapped() { InTutorial.Invoke(); }

void GameManager::TutorialEntered() {
    if (GameController* board = GameController::instance) board->inTutorial = true;
}

void GameManager::TutorialLeft() {
    if (GameController* board = GameController::instance) board->inTutorial = false;
}

// The app may be stopped at any moment after these: the file is on disk before they return.
void GameManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) {
        SaveGameProgress();
        saveManager.Flush();
    }
}

void GameManager::OnApplicationPause(bool pauseStatus) {
    if (pauseStatus) {
        SaveGameProgress();
        saveManager.Flush();
    }
}

// A desktop window can close without a pause or a focus loss first: capture the board too,
// or the moves since the last capture would be lost.
void GameManager::OnApplicationQuit() {
    SaveGameProgress(true);
    saveManager.Flush();
}

void GameManager::SetUpField(const FieldType& current) {
    dailyDay_.reset();
    ChooseField(current);
}

void GameManager::PlayDaily(const FieldType& current, std::uint64_t seed, int today) {
    // The lesson comes first, on the day's field, as it does for every field's first game.
    if (GameData::tutorialProgress() == 0) {
        SetUpField(current);
        return;
    }
    dailyDay_ = today;
    dailySeed_ = seed;
    ChooseField(current);
}

void GameManager::RecordDaily() {
    if (!dailyDay_) return;
    GameController* board = GameController::instance;
    if (!board || !board->game) return;
    // A game left before it scored counts for nothing: every replay is the same game, so
    // leaving one wins nothing, and a card tapped by mistake does not spend the day.
    if (!board->game->IsOver() && board->game->Score() == 0) return;
    const rules::DailyRecord before = GameData::Daily();
    const rules::DailyRecord after = rules::RecordDaily(before, *dailyDay_, board->game->Score());
    if (after != before) GameData::SetDaily(after);
}

FieldStatistics* GameManager::CountedField() {
    // The daily game keeps its own record; the lesson's boards are no game of the player's.
    const State state = stateMachine.CurrentState();
    if (dailyDay_ || key.empty() || state == State::TUTORIAL || state == State::MAIN_MENU)
        return nullptr;
    return &GameData::statistics[key];
}

void GameManager::CountGameEnd() {
    FieldStatistics* field = CountedField();
    GameController* board = board_.Get();
    if (!field || !board || !board->game) return;
    Statistics::EndGame(*field, board->game->Score());
}

void GameManager::CountNewGame() {
    FieldStatistics* field = CountedField();
    GameController* board = board_.Get();
    if (!field || !board || !board->game) return;
    // A game thrown away with moves counts as played, with the score it had; one that ended
    // already only has its score brought up to date.
    if (board->game->HasMoves() || board->game->IsOver())
        Statistics::EndGame(*field, board->game->Score());
    Statistics::NewGame(*field);
    SaveStatistics();
}

void GameManager::SaveStatistics() {
    Statistics::WriteFile(&world().Files(), GameData::statistics);
}

void GameManager::ChooseField(const FieldType& current) {
    if (!OnFieldHolders) throw std::logic_error("GameManager: OnFieldHolders is not set");
    currentField = &current;
    key = dailyDay_ ? kDailyKey : ToString(current.shape);
    if (GameController* board = GameController::instance) {
        board->UseField(current, countToSpawn);
        board->recordKey = key;
    }
    OnFieldHolders->SetLocalScale(current.scale);
    if (GameData::tutorialProgress() != 0) {
        Play();
    } else {
        stateMachine.SetTrigger(Trigger::Tutorial);
        Tutorial();
    }
}

void GameManager::Play() { stateMachine.SetTrigger(Trigger::PlayButtonPressed); }

void GameManager::Tutorial() {
    GameController& board = Board();
    board.InGameContinue(key);
    board.Tutorial(1, 1, 1, 4);
}

void GameManager::Pause() { stateMachine.SetTrigger(Trigger::PauseButtonPressed); }

void GameManager::Resume() { stateMachine.SetTrigger(Trigger::Resume); }

void GameManager::Shop() { stateMachine.SetTrigger(Trigger::Shop); }

void GameManager::BackToMainMenu() { stateMachine.SetTrigger(Trigger::BackToMainMenu); }

void GameManager::HideShop() { stateMachine.SetTrigger(Trigger::BackToMainMenu); }

void GameManager::HideShopOnGameOver() { stateMachine.SetTrigger(Trigger::Lose); }

void GameManager::HideShopInGame() {
    stateMachine.SetTrigger(Board().CheckIfGameOver() ? Trigger::Lose : Trigger::InGame);
}

void GameManager::GoHome() {
    // Refused before the board is touched: a game left half-way would stay on screen, empty.
    RequireAccepted(Trigger::GoHome);
    RecordDaily();
    // Left from the pause menu, the game waits on its field; after a game over it is emptied.
    if (stateMachine.CurrentState() == State::GAME_OVER) CountNewGame();
    GameController& board = Board();
    // The model holds the action whole however far the scene has played it: the record is the
    // model's, and leaving cuts the showing short (its coins and points paid). A board that
    // filled that way loses when its game is continued.
    board.SaveGameProgress(key);
    board.Exit();
    SaveGameProgress(true);
    if (stateMachine.CurrentState() == State::GAME_OVER) {
        GameData::ResetOnStart();
        board.ResetCells();
    }
    // After a game over the board is already empty; a second Exit gives nothing back twice.
    board.Exit();
    // Left from the pause menu before the game-over screen came: the lost game is shown when
    // the field is chosen again (its full board loses at once).
    DropLose();
    stateMachine.SetTrigger(Trigger::GoHome);
}

void GameManager::GameOver() {
    SoundManager* sound = SoundManager::Instance();
    if (sound) sound->StopMusic();
    // Without a chosen field (a board built by hand) there is no record to capture into.
    if (!key.empty()) Board().SaveGameProgress(key);
    RecordDaily();
    if (CountedField()) {
        CountGameEnd();
        SaveStatistics();
    }
    if (sound && gameOver) sound->PlaySfx(gameOver, 1);
    losing_ = true;
    Invoke("Lose", kLoseDelaySeconds, [this] { Lose(); });
    // The advertising manager shows an interstitial when one is ready.
    OnInterstitialWanted.Invoke();
}

void GameManager::Restart() {
    RequireAccepted(Trigger::Restart);
    RecordDaily();
    CountNewGame();
    GameData::ResetOnStart();
    Board().ResetCells();
    stateMachine.SetTrigger(Trigger::Restart);
}

void GameManager::Reset() {
    RequireAccepted(Trigger::Reset);
    RecordDaily();
    CountNewGame();
    ResetCommand().Execute();
    GameData::ResetOnStart();
    DropLose();
    stateMachine.SetTrigger(Trigger::Reset);
}

void GameManager::SkipTutorial() {
    if (stateMachine.CurrentState() != State::TUTORIAL) return;
    GameController& board = Board();
    // The tutorial's merge is under way: it passes the tutorial itself a moment later.
    if (board.isCombining || board.isSpawning) return;
    board.PassedTutorial();
}

void GameManager::SecondChance() {
    if (stateMachine.CurrentState() == State::GAME_OVER) stateMachine.SetTrigger(Trigger::InGame);
    Board().SecondChance();
    GameData::SetContinueCounter(GameData::continueCounter() + 1);
    if (FieldStatistics* field = CountedField()) Statistics::CountSecondChance(*field);
}

void GameManager::StartGame() {
    // IN_GAME is entered, with its callbacks, before the board is built.
    stateMachine.SetTrigger(Trigger::InGame);
    GameController& board = Board();
    if (dailyDay_) {
        // Every daily game of the day, replays too, is the same game from its first spawn.
        GameData::gameProperties.erase(key);
        board.gameplayRandom.Seed(dailySeed_);
    }
    if (GameData::tutorialProgress() != 0) {
        if (GameData::gameProperties.count(key) != 0) {
            board.InGameContinue(key);
        } else {
            GameData::gameProperties[key] = SaveProgress{};
            GameData::topScore = 0;
            board.InNewGame();
        }
    } else {
        // The tutorial's board has just been solved: the game goes on on it.
        board.SpawnCells();
        GameData::SetTutorialProgress(GameData::tutorialProgress() + 1);
    }
}

void GameManager::OnEnter() { engine::Log(ToString(stateMachine.CurrentState())); }

void GameManager::MusicPlay() {
    // Runs inside a state change: a missing sound manager must not stop the change half-way.
    SoundManager* sound = SoundManager::Instance();
    if (sound && sound->musicSource && sound->music) SoundManager::PlayMusic(sound->music, 1);
}

void GameManager::Lose() {
    if (!losing_) return;
    // Paused in the moment between the full board and the game-over screen: the pause menu
    // refused Lose here, and the full board stayed in IN_GAME for good. IN_GAME's entry arms
    // it again; a shop opened meanwhile loses as it closes onto the full board.
    if (stateMachine.CurrentState() != State::IN_GAME) return;
    // Room made meanwhile (a hammer paid for before the board filled): the game goes on.
    if (GameController::instance && !GameController::instance->CheckIfGameOver()) {
        DropLose();
        return;
    }
    stateMachine.SetTrigger(Trigger::Lose);
}

void GameManager::LoseEntered() {
    // However GAME_OVER came (the delayed Lose, or a shop closed onto the full board), the lose
    // it waited for has come.
    losing_ = false;
    CancelInvoke("Lose");
}

void GameManager::ResumeLose() {
    if (losing_ && !IsInvoking("Lose")) Invoke("Lose", kLoseDelaySeconds, [this] { Lose(); });
}

void GameManager::DropLose() {
    if (!losing_) return;
    losing_ = false;
    CancelInvoke("Lose");
    // Stopped by the lose sequence; GAME_OVER's exit would have started it again.
    MusicPlay();
}

void GameManager::SaveGameProgress(bool leaving) {
    State state = stateMachine.CurrentState();
    // Only a board that still holds a game is captured: the shop opened from the main screen
    // after a game was left must not overwrite that game with the empty board.
    if (state != State::MAIN_MENU && state != State::TUTORIAL && !key.empty() &&
        GameController::instance && GameController::instance->IsBuilt()) {
        GameController& board = *GameController::instance;
        // The app may not come back from the background: the file gets the model, which is at
        // rest however far the scene has played. Filled by a spawn still shown; a game being
        // left loses when continued. Only in play: the shop over a full board leaves for the
        // game-over screen as it closes, and a second lose sequence there put an advert over
        // that screen's buttons.
        const bool inPlay = state == State::IN_GAME || state == State::PAUSED;
        if (!leaving && !losing_ && inPlay && board.CheckIfGameOver()) GameOver();
        board.SaveGameProgress(key);
    }
    saveManager.Save();
    SaveStatistics();
    // Written just now: an action's write still waiting has nothing to add.
    StopCoroutine(recordWrite_);
}

void GameManager::ActionFinished() {
    // Each finished action's events once, as the model listed them.
    if (FieldStatistics* field = CountedField())
        if (GameController* board = board_.Get(); board && board->game)
            Statistics::CountAction(*field, board->game->Events());
    if (!recordWrite_.IsRunning()) recordWrite_ = StartCoroutine(WriteRecord(), "WriteRecord");
}

void GameManager::HintChanged() {
    if (!recordWrite_.IsRunning()) recordWrite_ = StartCoroutine(WriteRecord(), "WriteRecord");
}

engine::Task GameManager::WriteRecord() {
    // Taken at the end of the frame, once the action's buyer has counted its bonus level;
    // actions start on taps and frame tasks, so none has begun since the one that finished.
    co_await engine::WaitForEndOfFrame{};
    // The same boards as a pause captures: never the tutorial's, nor an emptied board.
    const State state = stateMachine.CurrentState();
    GameController* board = board_.Get();
    if (state == State::MAIN_MENU || state == State::TUTORIAL || key.empty() || !board ||
        !board->IsBuilt())
        co_return;
    board->SaveGameProgress(key);
    saveManager.Save();
    // The coins an action spent or earned go with its board, not a second later.
    world().Prefs().Save();
}

void GameManager::RequireAccepted(Trigger trigger) {
    // The machine's own refusal, with its message, thrown before anything else changes.
    stateMachine.Configure(stateMachine.CurrentState()).SetTrigger(trigger);
}
