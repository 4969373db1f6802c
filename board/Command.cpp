// The commands: the undo snapshot taken from the board's grids and applied back through the
// board; the hammer's clear and the reset, run on the board.
#include "board/Command.h"

#include "board/GameController.h"
#include "board/HexagonController.h"

#include <stdexcept>

// Plain numbers are copied instead of cell pointers because a cell returned to the pool is reused
// with another value, so a kept pointer could show a later game state.
UndoTurnCommand::UndoTurnCommand(const Grid<HexagonController*>& cellsField,
                                 const std::deque<HexagonController*>& nextField)
    : currentCellsValues(cellsField.Width(), cellsField.Height(), 0) {
    for (int i = 0; i < cellsField.Width(); ++i)
        for (int j = 0; j < cellsField.Height(); ++j)
            if (HexagonController* cell = cellsField.At(i, j))
                currentCellsValues.At(i, j) = cell->CellValue();
    nextCellsValues.reserve(nextField.size());
    for (HexagonController* cell : nextField) {
        // A null in the grid is just an empty slot, but the queue has no such meaning, and
        // skipping one would shift the later previews forward.
        if (!cell) throw std::logic_error("UndoTurnCommand: an empty entry in the next-cell queue");
        nextCellsValues.push_back(cell->CellValue());
    }
}

void UndoTurnCommand::Execute() {
    GameController* board = GameController::instance;
    if (!board) throw std::logic_error("UndoTurnCommand: no board to undo on");
    board->lastUndoneMove = move;
    // A move's snapshot is the model's own; one made by hand is put back as it was taken.
    if (move) {
        board->UndoTurn();
        return;
    }
    board->UndoField(currentCellsValues);
    board->UndoNextField(nextCellsValues);
}

void ClearCellsCommand::Execute() {
    GameController* board = GameController::instance;
    if (!board) throw std::logic_error("ClearCellsCommand: no board to clear");
    // The picked cells leave both grids before this returns, while lockedImage stays active until
    // the 0.2 s Invoke.
    board->ClearCell(count);
}

void ResetCommand::Execute() {
    GameController* board = GameController::instance;
    if (!board) throw std::logic_error("ResetCommand: no board to reset");
    // Ends in Exit, which empties the board's command stack and destroys the snapshots in it.
    board->ResetCells();
}
