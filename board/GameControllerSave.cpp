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
    record.score = GameData::score;
    record.topScore = GameData::topScore;
    record.cells.clear();
    record.nextCells.clear();
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            if (HexagonController* cell = cells.At(i, j))
                record.cells.emplace_back(cell->i, cell->j, cell->CellValue());
    for (HexagonController* preview : nextCells)
        if (preview) record.nextCells.push_back(preview->CellValue());
    record.undoLevel = GameData::UndoBonusLevel();
    record.hummerLevel = GameData::HummerBonusLevel();
}

void GameController::InGameContinue(const std::string& key) {
    // Copied: a game over in the first step of the spawn captures the board into the record
    // before its scores are read below.
    const SaveProgress saved = RecordOf(key, "InGameContinue");
    SetUpField();
    engine::Log("GameData.gameProperties[key].cells.Count:" + std::to_string(saved.cells.size()));

    // Checked whole before anything is placed, so a record that cannot stand is never half
    // installed: files written by the game never hold what the check leaves out.
    CheckedRecord checked = CheckSavedRecord(saved, RoomForRestore());
    for (const std::string& note : checked.notes)
        engine::LogWarning("saved game '" + key + "': " + note);
    const SaveProgress& record = checked.record;

    if (!record.cells.empty() && !record.nextCells.empty()) {
        for (const CellProperties& c : record.cells) StandCell(c.i, c.j, c.value);
        int x = 0;
        for (int value : record.nextCells) {
            HexagonController& preview = SetUpNextCell(x++);
            preview.SetCellValue(value);
            nextCells.push_back(&preview);
        }
        FitBoard();
    } else {
        GameData::ResetOnStart();
        EnsureSpawnableValues();
        nextCells = GenerateNextField(availableValues, availableProbabilities);
        // The first queue goes straight onto the board and is never shown.
        for (HexagonController* preview : nextCells) preview->gameObject().SetActive(false);
        StartCoroutine(SpawningCells(), "SpawningCells");
    }

    GameData::topScore = record.topScore;
    GameData::SetScore(record.score);
    GameData::SetUndoBonusLevel(record.undoLevel);
    GameData::SetHummerBonusLevel(record.hummerLevel);

    if (rulesBoard.CellsOnField() == rulesBoard.FieldCells()) OnFull.Invoke();
}
