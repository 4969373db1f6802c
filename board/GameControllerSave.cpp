// The saved game on the board's side: capturing the board into the field's record, and
// rebuilding a field's board from its record (or starting a new game when it holds none).
#include "board/GameController.h"

#include "board/ButtonController.h"
#include "board/HexagonController.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "flow/GameManager.h"
#include "progress/GameData.h"

#include <stdexcept>
#include <string>

namespace {

SaveProgress& RecordOf(const std::string& key, const char* who) {
    auto it = GameData::gameProperties.find(key);
    if (it == GameData::gameProperties.end())
        throw std::out_of_range(std::string(who) + ": no saved progress for field '" + key + "'");
    return it->second;
}

std::string Where(const CellProperties& c) {
    return "(" + std::to_string(c.i) + ", " + std::to_string(c.j) + ")";
}

}  // namespace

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
    const SaveProgress record = RecordOf(key, "InGameContinue");
    fieldCells = 0;
    cellsOnField = 0;
    SetUpField();
    engine::Log("GameData.gameProperties[key].cells.Count:" + std::to_string(record.cells.size()));

    if (!record.cells.empty() && !record.nextCells.empty()) {
        engine::GameObject& parent = Require(cellHolder, "cellHolder");
        for (const CellProperties& saved : record.cells) {
            // Files written by the game never hold the cases below; a record edited by hand or
            // made elsewhere may, and each such cell is left out on its own.
            if (saved.i < 0 || saved.j < 0 || saved.i >= width || saved.j >= height) {
                engine::LogWarning("saved game '" + key + "': skipped the cell at " + Where(saved) +
                                   ", outside the field");
                continue;
            }
            if (!backField.At(saved.i, saved.j)) {
                engine::LogWarning("saved game '" + key + "': skipped the cell at " + Where(saved) +
                                   ", where the field has no slot");
                continue;
            }
            if (cells.At(saved.i, saved.j)) {
                engine::LogWarning("saved game '" + key + "': skipped the cell at " + Where(saved) +
                                   ", a second cell on that slot");
                continue;
            }
            // 0 stands for an empty slot; no cell value lies below it.
            if (saved.value <= 0) {
                engine::LogWarning("saved game '" + key + "': skipped the cell at " + Where(saved) +
                                   " with value " + std::to_string(saved.value));
                continue;
            }
            HexagonController& cell = PasteFromPool();
            cells.At(saved.i, saved.j) = &cell;
            cell.SetCellValue(saved.value);
            engine::GameObject& object = cell.gameObject();
            object.SetParent(&parent, false);
            object.RequireComponent<engine::Button>().SetInteractable(true);
            object.SetActive(true);
            object.SetAnchoredPosition(generator.CellPosition(saved.i, saved.j).xy());
            object.SetLocalScale(engine::Vec3::One());
            TransparentBackCell(saved.i, saved.j, 0);
            cell.i = saved.i;
            cell.j = saved.j;
            ++cellsOnField;
        }
        int x = 0;
        for (int value : record.nextCells) {
            if (value <= 0) {
                engine::LogWarning("saved game '" + key + "': skipped the next value " +
                                   std::to_string(value));
                continue;
            }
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

    if (cellsOnField == fieldCells) Require(GameManager::instance, "the game manager").GameOver();
}
