// The undo snapshot: taken from the board's grids, applied back through the board.
#include "progress/Command.h"

#include "board/GameController.h"
#include "board/HexagonController.h"

#include <stdexcept>

// Records the values of the board's cells and of the next-cell queue rather than the cells
// themselves, so the snapshot does not depend on those objects later. Execute hands both records
// to the current board, grid first.
UndoTurnCommand::UndoTurnCommand(const Grid<HexagonController*>& cellsField,
                                 const std::deque<HexagonController*>& nextField)
    : currentCellsValues(cellsField.Width(), cellsField.Height(), 0) {
    // Positions without a cell keep the 0 they were filled with.
    for (int i = 0; i < cellsField.Width(); ++i)
        for (int j = 0; j < cellsField.Height(); ++j)
            if (HexagonController* cell = cellsField.At(i, j))
                currentCellsValues.At(i, j) = cell->CellValue();
    nextCellsValues.reserve(nextField.size());
    for (HexagonController* cell : nextField) {
        // Gaps are allowed in the grid but not in the queue; the throw prevents an incomplete
        // snapshot from being created.
        if (!cell) throw std::logic_error("UndoTurnCommand: an empty entry in the next-cell queue");
        nextCellsValues.push_back(cell->CellValue());
    }
}

void UndoTurnCommand::Execute() {
    GameController* board = GameController::instance;
    if (!board) throw std::logic_error("UndoTurnCommand: no board to undo on");
    board->UndoField(currentCellsValues);
    board->UndoNextField(nextCellsValues);
}
