// Every finished action reaches the saved-game file without a pause: a move with its spawn or
// its merges, an undo, the hammer, a second chance. Until the end of the frame that finished it
// the file keeps the board before it, a capture taken while the score still counts holds the
// merge's points, and actions finished in one frame write the file once.
#include "RigTest.h"
#include "engine/Files.h"
#include "progress/GameConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace rig;

constexpr const char* kKey = "Hexagon";

class ActionRecord : public GameTest {
public:
    // The board as the file holds it now; an empty record when there is no file.
    SaveProgress OnDisk() const {
        if (!engine::FileExists(GameConfig::path())) return {};
        auto saved = ReadSavedFile(GameConfig::path());
        auto it = saved.find(kKey);
        return it == saved.end() ? SaveProgress{} : it->second;
    }
    // The board captured now, leaving the in-memory record as it was.
    SaveProgress BoardNow() {
        const SaveProgress kept = GameData::gameProperties.at(kKey);
        board->SaveGameProgress(kKey);
        SaveProgress now = GameData::gameProperties.at(kKey);
        GameData::gameProperties.at(kKey) = kept;
        return now;
    }
    // The board written as it stands, as a pause would.
    SaveProgress WriteNow() {
        board->SaveGameProgress(kKey);
        manager->saveManager.Save();
        return GameData::gameProperties.at(kKey);
    }
    // Nothing of the action left to run: no spawn, merge or hammer still to come.
    bool Still() const {
        return !board->isSpawning && !board->isCombining && !board->spawnDue &&
               !handler->IsInvoking("Hammer");
    }
};

struct ActionCase {
    const char* name;
    const char* picture;
    std::vector<int> next;
    std::function<void(ActionRecord&)> act;
};

class EveryAction : public ActionRecord, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(EveryAction, ReachesTheFileOnceItEndsAndNotBefore) {
    const ActionCase& c = GetParam();
    Build(c.picture, c.next);
    UseKey(kKey);
    GameData::SetCoins(5000);
    const SaveProgress before = WriteNow();

    c.act(*this);
    if (!Still()) {
        EXPECT_EQ(OnDisk(), before) << "written while the action still runs";
    }
    ASSERT_TRUE(RunUntil([this] { return Still(); })) << SeedNote();
    Frames(1);
    const SaveProgress after = BoardNow();
    EXPECT_NE(after, before) << "the action changed nothing";
    EXPECT_EQ(OnDisk(), after) << SeedNote();
}

const char* const kLoose = R"(1 . . .
                              . . 2 .
                              . . . .)";
const char* const kGroup = R"(1 1 . .
                              1 . . .
                              . . 1 .)";

INSTANTIATE_TEST_SUITE_P(
    Save, EveryAction,
    ::testing::Values(
        ActionCase{"MoveAndSpawn", kLoose, {1, 2, 1}, [](ActionRecord& t) { t.Move(0, 0, 2, 3); }},
        ActionCase{"MoveAndMerge", kGroup, {3, 3, 3}, [](ActionRecord& t) { t.Move(2, 2, 1, 1); }},
        ActionCase{"Undo",
                   kLoose,
                   {1, 2, 1},
                   [](ActionRecord& t) {
                       t.Move(0, 0, 2, 3);
                       t.Settle();
                       t.WriteNow();
                       t.handler->UndoTurn();
                   }},
        ActionCase{"Hammer", kLoose, {1, 2, 1}, [](ActionRecord& t) { t.handler->Clear(); }},
        ActionCase{"SecondChance",
                   R"(1 2 1 2
                      2 1 2 1
                      1 2 1 2)",
                   {1, 2, 1},
                   [](ActionRecord& t) { t.manager->SecondChance(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The score counts up for a moment after a merge; a record taken then missed its points.
TEST_F(ActionRecord, AMergeWrittenWhileItsScoreStillCountsHoldsItsPoints) {
    Build(kGroup, {3, 3, 3});
    UseKey(kKey);
    const SaveProgress before = WriteNow();
    Move(2, 2, 1, 1);
    ASSERT_TRUE(RunUntil([this, &before] { return OnDisk() != before; })) << SeedNote();
    const SaveProgress written = OnDisk();
    ASSERT_TRUE(RunUntil([this] { return Still(); }));
    Settle();
    EXPECT_GT(GameData::Score(), 0);
    EXPECT_EQ(written.score, GameData::Score());
    EXPECT_EQ(written.topScore, GameData::TopScore());
    EXPECT_EQ(written, BoardNow());
}

TEST_F(ActionRecord, ActionsFinishedInOneFrameWriteTheFileOnce) {
    Build(kLoose, {1, 2, 1});
    UseKey(kKey);
    int writes = 0;
    files->SetBeforeWrite([&writes](const std::string& path) {
        if (path == GameConfig::path()) ++writes;
    });
    board->onActionFinished.Invoke();
    board->onActionFinished.Invoke();
    board->onActionFinished.Invoke();
    EXPECT_EQ(writes, 0) << "written before the end of the frame";
    Frames(1);
    EXPECT_EQ(writes, 1);
    Frames(2);
    EXPECT_EQ(writes, 1);
    files->SetBeforeWrite({});
}

// Outside a game (the main screen, the tutorial) the board holds no game to keep.
TEST_F(ActionRecord, NothingIsWrittenOutsideAGame) {
    Build(kLoose, {1, 2, 1});
    UseKey(kKey);
    manager->stateMachine.SetTrigger(Trigger::PauseButtonPressed);
    manager->stateMachine.SetTrigger(Trigger::GoHome);
    engine::RemoveFile(GameConfig::path());
    board->onActionFinished.Invoke();
    Frames(2);
    EXPECT_FALSE(engine::FileExists(GameConfig::path()));
}

}  // namespace
