// The saved game on the board's side: capturing the board into the field's record, and
// rebuilding a field's board from its record (or starting a new game when it holds none).
#include "board/GameController.h"

#include "board/ButtonController.h"
#include "board/HexagonController.h"
#include "board/Pool.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "progress/GameData.h"
#include "rules/SavedRecordCheck.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

SaveProgress& RecordOf(const std::string& key, const char* who) {
    auto it = GameData::gameProperties.find(key);
    if (it == GameData::gameProperties.end())
        throw std::out_of_range(std::string(who) + ": no saved progress for field '" + key + "'");
    return it->second;
}

}  // namespace

RestoreRoom GameController::RoomForRestore() const {
    RestoreRoom room;
    room.width = width;
    room.height = height;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j) room.slots.push_back(backField.At(i, j) != nullptr);
    room.poolCells = static_cast<int>(Require(pool, "pool").cells.size());
    room.ladder = values;
    return room;
}

void GameController::SaveGameProgress(const std::string& key) {
    SaveProgress& record = RecordOf(key, "SaveGameProgress");
    // The model is always at rest: what the scene still plays is already in it.
    if (!game) throw std::logic_error("SaveGameProgress: no game");
    record.score = game->Score();
    record.topScore = std::max(game->TopScore(), GameData::topScore);
    record.cells.clear();
    record.nextCells.clear();
    const rules::Board& board = game->GetBoard();
    for (int i = 0; i < board.Width(); ++i)
        for (int j = 0; j < board.Height(); ++j)
            if (board.HasCell(i, j)) record.cells.emplace_back(i, j, board.Value(i, j));
    record.nextCells = game->Next();
    record.undoLevel = game->UndoLevel();
    record.hummerLevel = game->HammerLevel();
    record.hintLevel = game->HintLevel();
}

void GameController::InGameContinue(const std::string& key) {
    // Copied: a game over in the first step of the spawn captures the board into the record
    // before its scores are read below.
    const SaveProgress saved = RecordOf(key, "InGameContinue");
    SetUpField();
    engine::Log("GameData.gameProperties[key].cells.Count:" + std::to_string(saved.cells.size()));

    // Checked whole by the model before anything is placed, so a record that cannot stand is
    // never half installed: files written by the game never hold what the check leaves out.
    const CheckedRecord checked = game->Restore(saved, RoomForRestore());
    for (const std::string& note : checked.notes)
        engine::LogWarning("saved game '" + key + "': " + note);
    const SaveProgress& record = checked.record;
    const bool fresh = record.cells.empty() || record.nextCells.empty();
    if (fresh) {
        // The per-game data of a new game; the count the model's first spawns reached stays.
        const int reached = game->MaxCellValue();
        GameData::ResetOnStart();
        game->SetMaxCellValue(reached);
    }
    TakeEvents();

    if (!fresh) {
        BuildViewFromModel();
        FitBoard();
    } else {
        if (std::optional<rules::Event> first = NextEvent(rules::Event::Kind::Queue)) {
            nextCells = GenerateNextField(first->values);
            // The first queue goes straight onto the board and is never shown.
            for (HexagonController* preview : nextCells) preview->gameObject().SetActive(false);
        }
        StartCoroutine(SpawningCells(), "SpawningCells");
    }

    GameData::topScore = game->TopScore();
    GameData::SetScore(game->Score());
    GameData::SetUndoBonusLevel(game->UndoLevel());
    GameData::SetHummerBonusLevel(game->HammerLevel());

    if (game->IsOver() && NextEvent(rules::Event::Kind::GameOver)) OnFull.Invoke();
}
