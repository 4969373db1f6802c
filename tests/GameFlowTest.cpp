// The game manager on whole runs of the program: the transition table and its refusals, the
// order of the state callbacks, the start-up on a first and a later run, choosing a field,
// the lose sequence and the second chance, leaving a game from the pause menu and from the
// game-over screen, restart and reset, the saves on the app's lifecycle events, and a game that
// survives the end of the program.
#include "RigTest.h"
#include "FileFaults.h"
#include "TransitionTable.h"
#include "app/Assets.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace rig;

const std::map<State, std::map<Trigger, State>>& Table() {
    static const std::map<State, std::map<Trigger, State>> table = [] {
        std::map<State, std::map<Trigger, State>> byState;
        for (const TransitionRow& row : ExpectedTransitions())
            for (auto [trigger, target] : row.transitions)
                byState[row.from].emplace(trigger, target);
        return byState;
    }();
    return table;
}

constexpr State kStates[] = {State::MAIN_MENU, State::IN_GAME, State::PLAY,    State::PAUSED,
                             State::GAME_OVER, State::SHOP,    State::TUTORIAL};

std::vector<Trigger> AllTriggers() {
    std::vector<Trigger> all;
    for (int t = 0; t <= static_cast<int>(Trigger::Tutorial); ++t)
        all.push_back(static_cast<Trigger>(t));
    return all;
}

std::string Refusal(Trigger t) { return std::string("No ") + ToString(t) + " trigger!"; }

// Every trigger the current state has no transition for is refused by name, and the state stays.
void ExpectRefusalsIn(GameRun& run) {
    const State state = run.Now();
    for (Trigger t : AllTriggers()) {
        if (Table().at(state).count(t)) continue;
        try {
            run.manager->stateMachine.SetTrigger(t);
            ADD_FAILURE() << ToString(t) << " accepted in " << ToString(state);
        } catch (const StateMachineError& e) {
            EXPECT_EQ(e.what(), Refusal(t)) << ToString(state);
        }
        EXPECT_EQ(run.Now(), state) << ToString(t);
    }
}

TEST_F(GameRunTest, EveryPairOfStateAndTriggerIsTakenOrRefusedAsTheTableSays) {
    GameRun& run = Start();
    for (State s : kStates) {
        auto& config = run.manager->stateMachine.Configure(s);
        for (Trigger t : AllTriggers()) {
            auto row = Table().at(s).find(t);
            if (row != Table().at(s).end()) {
                EXPECT_EQ(config.SetTrigger(t), row->second) << ToString(s) << " " << ToString(t);
            } else {
                try {
                    config.SetTrigger(t);
                    ADD_FAILURE() << ToString(t) << " taken in " << ToString(s);
                } catch (const StateMachineError& e) {
                    EXPECT_EQ(e.what(), Refusal(t));
                }
            }
        }
    }
}

TEST_F(GameRunTest, RefusedTriggersLeaveEveryReachableStateAsItWas) {
    GameRun& run = Start();
    ExpectRefusalsIn(run);  // MAIN_MENU
    run.manager->Shop();
    ExpectRefusalsIn(run);
    run.manager->HideShop();
    ASSERT_EQ(run.Now(), State::MAIN_MENU);

    run.Choose(Shape::Hexagon);
    run.Settle();
    ASSERT_EQ(run.Now(), State::IN_GAME);
    ExpectRefusalsIn(run);
    run.manager->Pause();
    ExpectRefusalsIn(run);
    run.manager->Resume();
    run.manager->Shop();
    run.manager->HideShopInGame();
    EXPECT_EQ(run.Now(), State::IN_GAME) << "a board with free slots goes back to the game";

    run.manager->Pause();
    run.manager->GoHome();
    GameData::gameProperties["Square"] = run.FullRecord(Shape::Square);
    run.Choose(Shape::Square);
    run.RunFor(1.7f);
    ASSERT_EQ(run.Now(), State::GAME_OVER);
    ExpectRefusalsIn(run);
    run.manager->Shop();
    run.manager->HideShopOnGameOver();
    EXPECT_EQ(run.Now(), State::GAME_OVER);
}

// The screens subscribe to the same states after the game manager, so a screen's entry of PLAY
// runs once StartGame has moved on and built the board.
TEST_F(GameRunTest, EnteringPlayMovesOnToInGameBeforeTheBoardIsBuilt) {
    GameRun& run = Start();
    std::vector<std::string> seen;
    run.manager->stateMachine.Configure(State::IN_GAME).onEnter.Add([&] {
        seen.push_back(std::string("enter IN_GAME, built ") +
                       (run.board->IsBuilt() ? "yes" : "no"));
    });
    run.manager->stateMachine.Configure(State::PLAY).onEnter.Add([&] {
        seen.push_back(std::string("screens' PLAY, now ") + ToString(run.Now()) + ", built " +
                       (run.board->IsBuilt() ? "yes" : "no"));
    });
    run.Choose(Shape::Hexagon);
    EXPECT_EQ(seen, (std::vector<std::string>{"enter IN_GAME, built no",
                                              "screens' PLAY, now IN_GAME, built yes"}));
    EXPECT_EQ(run.Now(), State::IN_GAME);

    log.Clear();
    run.Settle();
    run.manager->Pause();
    run.manager->GoHome();
    EXPECT_TRUE(log.Has("MAIN_MENU", engine::LogLevel::Info));
}

struct StartCase {
    const char* name;
    int tutorialProgress;
    // What the saved-game file holds: "nothing" (no file), "tutorial" (the tutorial's boards,
    // as a pause during the tutorial saves them) or "played" (a game).
    const char* savedFile;
    // Whose Hexagon record is loaded: "tutorial", "saved" or "none".
    const char* loaded;
    int coins;
    int progressAfter;
};

class StartUp : public GameRunTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, RewritesTheTutorialFileAndLoadsTheTutorialOrTheSavedGame) {
    const StartCase& c = GetParam();
    GameConfig::SetDataFolder(folder.str());
    ASSERT_TRUE(engine::WriteFileAtomic(GameConfig::tutorial(), "left by an older version"));
    SaveProgress saved;
    saved.cells = {{0, 0, 4}};
    saved.nextCells = {2};
    saved.topScore = 4321;
    const std::string savedFile = c.savedFile;
    if (savedFile != "nothing") {
        if (savedFile == "tutorial")
            GameData::gameProperties = SaveProgressManager().ReadText(
                std::string(AssetText("tutorial.json").value()), "asset");
        else
            GameData::gameProperties["Hexagon"] = saved;
        SaveProgressManager().Save();
        GameData::gameProperties.clear();
    }
    engine::PreferenceStore earlier(folder.str() + "/prefs.json");
    earlier.SetInt(GameData::coinsKey, 7);
    earlier.Save();

    GameRun& run = Start(c.tutorialProgress);
    (void)run;
    auto tutorialFile = engine::ReadFile(GameConfig::tutorial());
    ASSERT_TRUE(tutorialFile);
    EXPECT_EQ(*tutorialFile, std::string(AssetText("tutorial.json").value()));
    EXPECT_EQ(GameData::coins(), c.coins);
    EXPECT_EQ(GameData::tutorialProgress(), c.progressAfter);

    const std::string loaded = c.loaded;
    if (loaded == "none") {
        EXPECT_TRUE(GameData::gameProperties.empty());
    } else if (loaded == "saved") {
        ASSERT_EQ(GameData::gameProperties.size(), 1u);
        EXPECT_EQ(GameData::gameProperties.at("Hexagon"), saved);
    } else {
        EXPECT_EQ(GameData::gameProperties, ReadSavedFile(GameConfig::tutorial()));
        EXPECT_EQ(GameData::gameProperties.size(), 11u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Flow, StartUp,
    ::testing::Values(StartCase{"FirstRun", 0, "nothing", "tutorial", 50, 0},
                      StartCase{"TutorialUnfinished", 0, "tutorial", "tutorial", 50, 0},
                      // The preference file was lost: its default must not cost the games.
                      StartCase{"PreferencesLostWithPlayedGames", 0, "played", "saved", 7, 1},
                      StartCase{"LaterRun", 1, "played", "saved", 7, 1},
                      StartCase{"LaterRunWithoutASave", 1, "nothing", "none", 7, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The tutorial used to be read back from the file that could not be written: choosing a field
// then entered the tutorial on an empty board and threw.
TEST_F(GameRunTest, AFirstRunOnADataFolderThatTakesNoWritesStillPlaysTheTutorial) {
    AllowError("progress is not kept");
    std::optional<test_faults::FullDisk> full(std::in_place);
    GameRun& run = Start(std::nullopt);
    run.Choose(Shape::Hexagon);
    EXPECT_EQ(run.Now(), State::TUTORIAL);
    ASSERT_NE(run.board->cells.At(1, 1), nullptr);
    run.TapCell(1, 1);
    run.TapSlot(1, 4);
    run.Settle();
    EXPECT_EQ(run.Now(), State::IN_GAME);
    EXPECT_GT(GameData::Score(), 0);
    run.world.NotifyPause(true);
    full.reset();
    // One clear line for the folder, however many writes failed.
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_FALSE(engine::FileExists(GameConfig::path()));
}

// A damaged file used to load nothing, and the next save wrote the empty table over it.
TEST_F(GameRunTest, ADamagedSavedGameFileIsKeptAsideAndTheGameContinuesFromTheBackup) {
    AllowError("not a JSON object");
    AllowError("was not read whole");
    Start();
    SaveProgress record = run->FullRecord(Shape::Square);
    record.cells.resize(5);
    GameData::gameProperties["Square"] = record;
    run->world.NotifyQuit();
    std::string text = *engine::ReadFile(GameConfig::path());
    text.resize(text.size() - 3);
    ASSERT_TRUE(engine::WriteFileAtomic(GameConfig::path(), text));

    GameRun& again = Start();
    again.Choose(Shape::Square);
    EXPECT_EQ(again.board->cellsOnField(), 5);
    EXPECT_EQ(GameData::Score(), 120);
    EXPECT_EQ(*engine::ReadFile(GameConfig::path() + ".corrupt"), text);
    again.manager->Pause();
    again.manager->GoHome();
    again.world.NotifyPause(true);
    EXPECT_EQ(ReadSavedFile(GameConfig::path()).at("Square").cells.size(), 5u);
}

// A frame hands the save over and goes on; the pause of the app waits until it is on disk.
TEST_F(GameRunTest, LeavingAGameDoesNotWaitForTheDiskAndThePauseDoes) {
    GameRun& run = Start(1, 7, engine::FileWriter::Mode::Background);
    run.Choose(Shape::Hexagon);
    run.Settle();
    run.manager->Pause();
    test_faults::Gate gate;
    run.files->SetBeforeWrite([&](const std::string&) { gate.Wait(); });
    run.manager->GoHome();
    gate.AwaitArrival();
    EXPECT_EQ(run.Now(), State::MAIN_MENU);
    EXPECT_TRUE(run.files->Pending(GameConfig::path()));
    gate.Open();
    run.world.NotifyPause(true);
    EXPECT_FALSE(run.files->Pending(GameConfig::path()));
    EXPECT_EQ(ReadSavedFile(GameConfig::path()).at("Hexagon"),
              GameData::gameProperties.at("Hexagon"));
    EXPECT_EQ(gate.GaveUp(), 0) << "the frame waited for the writer";
}

TEST_F(GameRunTest, AFieldWithoutARecordGetsOneAndANewGameAndWithOneIsContinued) {
    GameRun& run = Start();
    GameData::topScore = 77;
    run.Choose(Shape::Hexagon);
    EXPECT_EQ(run.Now(), State::IN_GAME);
    ASSERT_EQ(GameData::gameProperties.count("Hexagon"), 1u);
    EXPECT_TRUE(GameData::gameProperties.at("Hexagon").cells.empty());
    EXPECT_EQ(GameData::TopScore(), 0);
    EXPECT_EQ(run.manager->OnFieldHolders->LocalScale(), run.FieldOf(Shape::Hexagon).scale);
    run.Settle();
    EXPECT_EQ(run.board->cellsOnField(), 3);
    run.manager->Pause();
    run.manager->GoHome();

    SaveProgress record;
    record.cells = {{1, 1, 3}, {2, 3, 5}, {4, 4, 1}};
    record.nextCells = {2, 2, 1};
    record.score = 31;
    record.topScore = 64;
    GameData::gameProperties["Triangle"] = record;
    run.Choose(Shape::Triangle);
    EXPECT_EQ(run.Now(), State::IN_GAME);
    EXPECT_FALSE(run.board->isSpawning);
    EXPECT_EQ(run.board->cellsOnField(), 3);
    for (const CellProperties& c : record.cells) {
        ASSERT_NE(run.board->cells.At(c.i, c.j), nullptr);
        EXPECT_EQ(run.board->cells.At(c.i, c.j)->CellValue(), c.value);
    }
    EXPECT_EQ(NextValuesOf(*run.board), record.nextCells);
    EXPECT_EQ(GameData::Score(), 31);
    EXPECT_EQ(GameData::TopScore(), 64);
}

// A hint changes nothing on the board, but its count sets the next one's price: it is on the
// disk at once, as an action's record is, and the next run's game asks the dearer price.
TEST_F(GameRunTest, ABoughtHintIsInTheSavedGameOfTheNextRun) {
    GameRun& first = Start();
    first.Choose(Shape::Hexagon);
    first.Settle();
    first.handler->hintStartPrice = first.handler->hintDeltaPrice = 30;
    GameData::SetCoins(1000);
    first.handler->Hint();
    ASSERT_TRUE(first.board->hint.has_value());
    first.Frames(2);

    GameRun& second = Start();
    ASSERT_EQ(GameData::gameProperties.count("Hexagon"), 1u);
    EXPECT_EQ(GameData::gameProperties.at("Hexagon").hintLevel, 1);
    EXPECT_EQ(GameData::coins(), 970);
    second.Choose(Shape::Hexagon);
    second.Settle();
    second.handler->hintStartPrice = second.handler->hintDeltaPrice = 30;
    EXPECT_EQ(second.board->game->HintLevel(), 1);
    EXPECT_EQ(second.handler->HintPrice(), 60);
    EXPECT_FALSE(second.board->hint.has_value()) << "a mark is not saved";
}

TEST_F(GameRunTest, TheLoseSequenceSavesTheBoardAndLosesAfterOnePointSixSeconds) {
    GameRun& run = Start();
    GameData::gameProperties["Hexagon"] = run.FullRecord(Shape::Hexagon);
    GameData::gameProperties["Hexagon"].nextCells = {3, 3, 3};
    ASSERT_TRUE(run.musicSource->isPlaying());
    run.Choose(Shape::Hexagon);

    // The restored board is full: the lose sequence ran at once.
    EXPECT_FALSE(run.musicSource->isPlaying());
    EXPECT_TRUE(run.Sounding(run.manager->gameOver));
    EXPECT_EQ(run.interstitials, 1);
    const SaveProgress& captured = GameData::gameProperties.at("Hexagon");
    EXPECT_EQ(captured.cells.size(), static_cast<std::size_t>(run.board->fieldCells()));
    EXPECT_EQ(captured.nextCells, (std::vector<int>{3, 3, 3}));
    run.RunFor(1.5f);
    EXPECT_EQ(run.Now(), State::IN_GAME);
    run.RunFor(0.2f);
    EXPECT_EQ(run.Now(), State::GAME_OVER);

    // A paid continue: the game-over screen is left, the music comes back, room is made.
    run.manager->SecondChance();
    EXPECT_EQ(run.Now(), State::IN_GAME);
    EXPECT_TRUE(run.musicSource->isPlaying());
    EXPECT_EQ(run.board->cellsOnField(), run.board->fieldCells() - 7);
    EXPECT_EQ(GameData::continueCounter(), 1);
    EXPECT_EQ(GameData::Score(), 120);
}

// Paused between the full board and the game-over screen, the delayed Lose used to be
// refused ("No Lose trigger!") and the full board stayed in IN_GAME for good, the music off.
TEST_F(GameRunTest, PausedBeforeTheGameOverScreenTheGameEndsOncePlayResumes) {
    for (float pausedFor : {0.5f, 3.0f}) {
        SCOPED_TRACE("paused for " + std::to_string(pausedFor) + " s");
        GameRun& run = Start();
        GameData::gameProperties["Hexagon"] = run.FullRecord(Shape::Hexagon);
        run.Choose(Shape::Hexagon);
        run.RunFor(0.5f);
        run.manager->Pause();
        run.RunFor(pausedFor);
        EXPECT_EQ(run.Now(), State::PAUSED);
        EXPECT_FALSE(run.musicSource->isPlaying());

        run.manager->Resume();
        ASSERT_EQ(run.Now(), State::IN_GAME);
        EXPECT_TRUE(run.RunUntil([&] { return run.Now() == State::GAME_OVER; }, 1.7f));
        EXPECT_FALSE(run.musicSource->isPlaying()) << "the music waits for the game-over screen";
        run.manager->GoHome();
        EXPECT_TRUE(run.musicSource->isPlaying());
    }
}

// Left from the pause menu in that moment: the music is back on the main screen, and the lost
// board loses again when its field is chosen.
TEST_F(GameRunTest, LeftBeforeTheGameOverScreenTheLostBoardLosesWhenChosenAgain) {
    GameRun& run = Start();
    GameData::gameProperties["Hexagon"] = run.FullRecord(Shape::Hexagon);
    run.Choose(Shape::Hexagon);
    run.RunFor(0.5f);
    run.manager->Pause();
    run.manager->GoHome();
    EXPECT_EQ(run.Now(), State::MAIN_MENU);
    EXPECT_TRUE(run.musicSource->isPlaying());
    run.RunFor(2);
    EXPECT_EQ(run.Now(), State::MAIN_MENU);

    run.Choose(Shape::Hexagon);
    EXPECT_EQ(run.board->cellsOnField(), run.board->fieldCells());
    EXPECT_TRUE(run.RunUntil([&] { return run.Now() == State::GAME_OVER; }, 1.7f));
}

// Between the full board and the game-over screen no bonus is sold: nothing is charged and
// the board under the coming screen stays full.
TEST_F(GameRunTest, BonusesBoughtBeforeTheGameOverScreenAreRefusedWithoutCharge) {
    GameRun& run = Start();
    GameData::gameProperties["Hexagon"] = run.FullRecord(Shape::Hexagon);
    run.Choose(Shape::Hexagon);
    // Something to undo, as the move that filled the board left.
    run.board->commands.push(
        std::make_unique<UndoTurnCommand>(run.board->cells, run.board->nextCells));
    GameData::SetCoins(1000);
    run.RunFor(0.5f);
    run.handler->UndoTurn();
    run.handler->Clear();
    run.RunFor(1.2f);
    EXPECT_EQ(GameData::coins(), 1000);
    EXPECT_EQ(GameData::UndoBonusLevel(), 0);
    EXPECT_EQ(GameData::HummerBonusLevel(), 0);
    EXPECT_EQ(run.board->cellsOnField(), run.board->fieldCells());
    EXPECT_EQ(run.Now(), State::GAME_OVER);
}

// The shop opened in that moment closes onto the full board and so to the game-over screen:
// no lose is still to come after it, and a continue sells bonuses at once.
TEST_F(GameRunTest, AGameOverReachedThroughTheShopLeavesNoLoseToCome) {
    GameRun& run = Start();
    GameData::gameProperties["Hexagon"] = run.FullRecord(Shape::Hexagon);
    run.Choose(Shape::Hexagon);
    run.manager->Shop();
    run.RunFor(2);
    ASSERT_EQ(run.Now(), State::SHOP);
    run.manager->HideShopInGame();
    ASSERT_EQ(run.Now(), State::GAME_OVER);
    EXPECT_FALSE(run.manager->IsLosing());

    GameData::SetCoins(1000);
    run.manager->SecondChance();
    run.RunFor(2);
    EXPECT_EQ(run.Now(), State::IN_GAME);
    EXPECT_FALSE(run.manager->IsLosing());
    run.handler->Clear();
    run.RunFor(1);
    EXPECT_EQ(GameData::HummerBonusLevel(), 1) << "the hammer was sold";
}

// A hammer paid for just before the board filled falls 0.6 s later, in that moment: the game
// goes on, rather than lose with free slots under the game-over screen.
TEST_F(GameRunTest, AHammerFallingBeforeTheGameOverScreenLetsTheGameGoOn) {
    GameRun& run = Start();
    GameData::gameProperties["Hexagon"] = run.FullRecord(Shape::Hexagon);
    GameData::SetCoins(1000);
    run.handler->Clear();  // paid; falls 0.6 s later
    run.Choose(Shape::Hexagon);
    ASSERT_FALSE(run.musicSource->isPlaying());
    run.RunFor(2);
    EXPECT_EQ(run.Now(), State::IN_GAME);
    EXPECT_LT(run.board->cellsOnField(), run.board->fieldCells());
    EXPECT_EQ(GameData::HummerBonusLevel(), 1);
    EXPECT_TRUE(run.musicSource->isPlaying());
    EXPECT_FALSE(run.manager->IsLosing());
}

TEST_F(GameRunTest, GoingHomeAfterAGameOverClearsTheRecordOnlyAfterTheFileWasWritten) {
    GameRun& run = Start();
    GameData::gameProperties["Hexagon"] = run.FullRecord(Shape::Hexagon);
    run.Choose(Shape::Hexagon);
    const int slots = run.board->fieldCells();
    run.RunFor(1.7f);
    ASSERT_EQ(run.Now(), State::GAME_OVER);

    run.manager->GoHome();
    EXPECT_EQ(run.Now(), State::MAIN_MENU);
    const SaveProgress inFile = ReadSavedFile(GameConfig::path()).at("Hexagon");
    EXPECT_EQ(inFile.cells.size(), static_cast<std::size_t>(slots));
    EXPECT_EQ(inFile.score, 120);
    const SaveProgress& inMemory = GameData::gameProperties.at("Hexagon");
    EXPECT_TRUE(inMemory.cells.empty());
    EXPECT_TRUE(inMemory.nextCells.empty());
    EXPECT_EQ(inMemory.score, 0);
    EXPECT_EQ(inMemory.topScore, 300) << "the field keeps its best score";
    // ResetCells and the Exit after it each left the board: every tile back once.
    EXPECT_EQ(run.board->pool->field.size(), static_cast<std::size_t>(Pool::poolCount()));
    EXPECT_TRUE(EachOnce(run.board->pool->field));
    EXPECT_EQ(run.board->pool->cells.size(), static_cast<std::size_t>(Pool::poolCount()));
    EXPECT_TRUE(EachOnce(run.board->pool->cells));

    // The next game on that field is a new one.
    run.Choose(Shape::Hexagon);
    EXPECT_TRUE(run.board->isSpawning);
    EXPECT_EQ(GameData::TopScore(), 300);
}

TEST_F(GameRunTest, GoingHomeFromThePauseMenuKeepsTheGameToContinueLater) {
    GameRun& run = Start();
    run.Choose(Shape::Rectangle);
    run.Settle();
    ASSERT_TRUE(run.MoveSomeCell());
    run.Settle();
    const std::string picture = PictureOf(*run.board);
    const std::vector<int> queue = NextValuesOf(*run.board);
    const int cells = run.board->cellsOnField();
    run.manager->Pause();
    run.manager->GoHome();

    EXPECT_EQ(GameData::gameProperties.at("Rectangle").cells.size(),
              static_cast<std::size_t>(cells));
    EXPECT_EQ(ReadSavedFile(GameConfig::path()).at("Rectangle"),
              GameData::gameProperties.at("Rectangle"));
    EXPECT_FALSE(run.board->IsBuilt());

    run.Choose(Shape::Rectangle);
    EXPECT_EQ(PictureOf(*run.board), picture);
    EXPECT_EQ(NextValuesOf(*run.board), queue);
}

// Refused before anything changes: the board on screen is not left half-way.
TEST_F(GameRunTest, LeavingOrRestartingARunningGameIsRefusedBeforeTheBoardIsTouched) {
    GameRun& run = Start();
    run.Choose(Shape::Hexagon);
    run.Settle();
    const std::string picture = PictureOf(*run.board);
    const SaveProgress record = GameData::gameProperties.at("Hexagon");
    for (auto [action, trigger] : std::vector<std::pair<void (GameManager::*)(), Trigger>>{
             {&GameManager::GoHome, Trigger::GoHome},
             {&GameManager::Restart, Trigger::Restart},
             {&GameManager::Reset, Trigger::Reset}}) {
        try {
            (run.manager->*action)();
            ADD_FAILURE() << ToString(trigger) << " accepted in IN_GAME";
        } catch (const StateMachineError& e) {
            EXPECT_EQ(e.what(), Refusal(trigger));
        }
        EXPECT_EQ(run.Now(), State::IN_GAME);
        EXPECT_EQ(PictureOf(*run.board), picture);
        EXPECT_EQ(GameData::gameProperties.at("Hexagon"), record);
    }
}

struct AfreshCase {
    const char* name;
    bool fromGameOver;
};

class PlayAfresh : public GameRunTest, public ::testing::WithParamInterface<AfreshCase> {};

TEST_P(PlayAfresh, EmptiesTheRecordAndStartsANewGameOnTheSameField) {
    GameRun& run = Start();
    SaveProgress record = run.FullRecord(Shape::Cross);
    if (!GetParam().fromGameOver) record.cells.resize(10);
    GameData::gameProperties["Cross"] = record;
    run.Choose(Shape::Cross);
    GameData::SetUndoBonusLevel(2);
    if (GetParam().fromGameOver) {
        run.RunFor(1.7f);
        ASSERT_EQ(run.Now(), State::GAME_OVER);
        run.manager->Restart();
    } else {
        run.manager->Pause();
        run.manager->Reset();
    }
    EXPECT_EQ(run.Now(), State::IN_GAME);
    EXPECT_TRUE(run.board->isSpawning);
    EXPECT_EQ(GameData::UndoBonusLevel(), 0);
    EXPECT_EQ(GameData::TopScore(), 300);
    run.Settle();
    EXPECT_EQ(run.board->cellsOnField(), run.FieldOf(Shape::Cross).cellsToSpawn);
    EXPECT_EQ(run.board->pool->field.size() + static_cast<std::size_t>(run.board->fieldCells()),
              static_cast<std::size_t>(Pool::poolCount()));
    EXPECT_TRUE(EachOnce(run.board->pool->field));
}

INSTANTIATE_TEST_SUITE_P(Flow, PlayAfresh,
                         ::testing::Values(AfreshCase{"RestartAfterAGameOver", true},
                                           AfreshCase{"ResetFromThePauseMenu", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LifecycleCase {
    const char* name;
    void (engine::World::*notify)(bool);
    bool value;
    bool saves;
};

class AppEvent : public GameRunTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(AppEvent, InAGameCapturesTheBoardAndWritesTheFile) {
    const LifecycleCase& c = GetParam();
    GameRun& run = Start();
    run.Choose(Shape::Hexagon);
    run.Settle();
    // The new game's spawn is on disk already; what the event captures, it captures anew.
    GameData::gameProperties.at("Hexagon") = SaveProgress{};
    engine::RemoveFile(GameConfig::path());

    (run.world.*c.notify)(c.value);
    EXPECT_EQ(engine::FileExists(GameConfig::path()), c.saves);
    if (c.saves) {
        const SaveProgress& record = GameData::gameProperties.at("Hexagon");
        EXPECT_EQ(record.cells.size(), static_cast<std::size_t>(run.board->cellsOnField()));
        EXPECT_EQ(record.nextCells, NextValuesOf(*run.board));
        EXPECT_EQ(ReadSavedFile(GameConfig::path()).at("Hexagon"), record);
    } else {
        EXPECT_TRUE(GameData::gameProperties.at("Hexagon").cells.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Flow, AppEvent,
    ::testing::Values(LifecycleCase{"FocusLost", &engine::World::NotifyFocus, false, true},
                      LifecycleCase{"Paused", &engine::World::NotifyPause, true, true},
                      LifecycleCase{"FocusBack", &engine::World::NotifyFocus, true, false},
                      LifecycleCase{"Resumed", &engine::World::NotifyPause, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A window closed without a pause or focus loss first must not lose the moves since then.
TEST_F(GameRunTest, QuittingWithoutAPauseFirstKeepsTheMovesSinceTheLastCapture) {
    GameRun& run = Start();
    run.Choose(Shape::Hexagon);
    run.Settle();
    run.world.NotifyPause(true);
    const SaveProgress captured = GameData::gameProperties.at("Hexagon");
    ASSERT_TRUE(run.MoveSomeCell());
    run.Settle();
    engine::RemoveFile(GameConfig::path());
    run.world.NotifyQuit();
    const SaveProgress& record = GameData::gameProperties.at("Hexagon");
    EXPECT_NE(record, captured);
    EXPECT_EQ(static_cast<int>(record.cells.size()), run.board->cellsOnField());
    EXPECT_EQ(ReadSavedFile(GameConfig::path()).at("Hexagon"), record);
}

// After a game was left the board is empty; capturing it then would wipe the saved game.
TEST_F(GameRunTest, SavingOutsideAGameWritesTheFileAndKeepsTheLeftGame) {
    GameRun& run = Start();
    run.Choose(Shape::Square);
    run.Settle();
    run.manager->Pause();
    run.manager->GoHome();
    const SaveProgress left = GameData::gameProperties.at("Square");
    ASSERT_FALSE(left.cells.empty());

    engine::RemoveFile(GameConfig::path());
    run.world.NotifyFocus(false);  // MAIN_MENU
    EXPECT_TRUE(engine::FileExists(GameConfig::path()));
    EXPECT_EQ(GameData::gameProperties.at("Square"), left);

    run.manager->Shop();  // the shop opened from the main screen
    engine::RemoveFile(GameConfig::path());
    run.world.NotifyPause(true);
    EXPECT_EQ(GameData::gameProperties.at("Square"), left);
    EXPECT_EQ(ReadSavedFile(GameConfig::path()).at("Square"), left);
}

// Two runs of the program on one data folder: the second finds the game the first one left
// when the app went to the background and was then closed.
TEST_F(GameRunTest, AGameSurvivesTheEndOfTheProgram) {
    std::string picture;
    std::vector<int> queue;
    int score = 0, topScore = 0, undoLevel = 0, hummerLevel = 0;
    {
        GameRun& first = Start(1, 11);
        // The tutorial's prepared board, played as an ordinary game: its move merges.
        GameData::gameProperties = ReadSavedFile(GameConfig::tutorial());
        first.Choose(Shape::Hexagon);
        first.TapCell(1, 1);
        first.TapSlot(1, 4);
        first.Settle();
        ASSERT_GT(GameData::Score(), 0);
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(first.MoveSomeCell());
            first.Settle();
        }
        GameData::SetCoins(1000);
        first.handler->Clear();
        first.Settle();
        first.handler->UndoTurn();
        first.Settle();
        ASSERT_EQ(GameData::HummerBonusLevel(), 1);
        ASSERT_EQ(GameData::UndoBonusLevel(), 1);

        picture = PictureOf(*first.board);
        queue = NextValuesOf(*first.board);
        score = GameData::Score();
        topScore = GameData::TopScore();
        undoLevel = GameData::UndoBonusLevel();
        hummerLevel = GameData::HummerBonusLevel();
        first.world.NotifyPause(true);
        first.world.NotifyQuit();
    }
    run.reset();
    ASSERT_TRUE(GameData::gameProperties.empty());
    ASSERT_EQ(GameController::instance, nullptr);

    GameRun& again = Start(std::nullopt, 12);
    EXPECT_EQ(GameData::tutorialProgress(), 1) << "read back from the preference file";
    again.Choose(Shape::Hexagon);
    EXPECT_EQ(PictureOf(*again.board), picture);
    EXPECT_EQ(NextValuesOf(*again.board), queue);
    EXPECT_EQ(GameData::Score(), score);
    EXPECT_EQ(GameData::TopScore(), topScore);
    EXPECT_EQ(GameData::UndoBonusLevel(), undoLevel);
    EXPECT_EQ(GameData::HummerBonusLevel(), hummerLevel);
    EXPECT_EQ(GameData::coins(), 1000 - 100 - 50);
}

}  // namespace
