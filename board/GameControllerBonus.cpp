// The board's side of the bonuses: the hammer that clears random cells, the hint's marked move,
// and the reset that empties the field's record and leaves the board.
#include "board/GameController.h"

#include "board/HexagonController.h"
#include "engine/GameObject.h"
#include "services/SoundManager.h"
#include "progress/GameData.h"

#include <optional>
#include <stdexcept>

void GameController::ClearCell(int count) {
    if (values.empty()) throw std::logic_error("ClearCell: the value ladder is empty");
    if (!game) throw std::logic_error("ClearCell: no game");
    Require(lockedImage, "lockedImage").SetActive(true);
    if (clearCells && SoundManager::Instance()) SoundManager::Instance()->PlaySfx(clearCells, 1);
    Invoke("UnlockField", 0.2f, [this] { UnlockField(); });

    // Cells above the ladder (raised there by merges) are spared while any cell at or below
    // the top is left; the last cell always stays.
    game->Hammer(count);
    TakeEvents();
    std::optional<rules::Event> cleared = NextEvent(rules::Event::Kind::Cleared);
    if (!cleared) return;
    for (const Coords& at : cleared->cells) {
        HexagonController* cell = cells.At(at.i, at.j);
        if (!cell) throw std::logic_error("ClearCell: no cell object at " + rules::Where(at));
        cell->OnClearCell();
        TakeOffSlot(at.i, at.j);
    }
}

void GameController::ShowHint(const rules::Move& move) {
    hint = move;
    onHintChanged.Invoke();
}

void GameController::ClearHint() {
    if (!hint) return;
    hint.reset();
    onHintChanged.Invoke();
}

void GameController::ResetCells() {
    GameData::ResetDataPropperties(
        recordKey.empty() ? ToString(Require(field_, "the field (UseField)").shape) : recordKey);
    Exit();
}
