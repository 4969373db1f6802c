// The board's side of the bonuses: the hammer that clears random cells, and the reset that
// empties the field's record and leaves the board.
#include "board/GameController.h"

#include "board/HexagonController.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "flow/GameManager.h"
#include "presentation/SoundManager.h"
#include "progress/GameData.h"

#include <algorithm>
#include <stdexcept>

void GameController::ClearCell(int count) {
    if (values.empty()) throw std::logic_error("ClearCell: the value ladder is empty");
    Require(lockedImage, "lockedImage").SetActive(true);
    // Cells above the ladder (raised there by merges) are spared while any cell at or below
    // the threshold is left.
    int t = values.back();
    if (clearCells && SoundManager::Instance()) SoundManager::Instance()->PlaySfx(clearCells, 1);
    Invoke("UnlockField", 0.2f, [this] { UnlockField(); });

    int standing = 0;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            if (cells.At(i, j)) ++standing;

    while (count > 0) {
        // The last cell always stays.
        if (cellsOnField < 2) return;
        // A counter ahead of the grid would make the draw below search forever.
        if (standing == 0) {
            engine::LogWarning("ClearCell: cellsOnField is " + std::to_string(cellsOnField) +
                               " but no cell stands on the board");
            return;
        }
        int i = Rng().Range(0, width);
        int j = Rng().Range(0, height);
        HexagonController* cell = cells.At(i, j);
        if (!cell) continue;

        if (cell->CellValue() <= t) {
            cell->OnClearCell();
            TransparentBackCell(i, j, 255);
            cells.At(i, j) = nullptr;
            --cellsOnField;
            --standing;
            --count;
        } else {
            int m = cell->CellValue();
            for (int a = 0; a < width; ++a)
                for (int b = 0; b < height; ++b)
                    if (HexagonController* other = cells.At(a, b))
                        m = std::min(m, other->CellValue());
            if (m > t) t = m;
        }
    }
}

void GameController::ResetCells() {
    GameData::ResetDataPropperties(Require(GameManager::instance, "the game manager").key);
    Exit();
}
