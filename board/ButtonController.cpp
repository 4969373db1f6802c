// The slot tile's tap: start a move of the selected cell to this slot.
#include "board/ButtonController.h"

#include "board/GameController.h"
#include "board/HexagonController.h"
#include "engine/Log.h"

namespace {

// The selection may have gone stale: its cell merged away, was cleared by the hammer, or the
// game was left. Only the very cell that was selected, still standing where it was, may move.
bool SelectionStillStands(const GameController& board) {
    HexagonController* selected = board.selection.cell.Get();
    int i = board.selection.i, j = board.selection.j;
    if (!selected || !board.cells.InBounds(i, j)) return false;
    return board.cells.At(i, j) == selected && selected->i == i && selected->j == j;
}

}  // namespace

void ButtonController::MovingCell() {
    GameController* board = GameController::instance;
    if (!board) return;
    int iFrom = board->selection.i, jFrom = board->selection.j;
    if (iFrom == -1 || jFrom == -1) return;
    bool stands = SelectionStillStands(*board);
    // Cleared whether or not the move is accepted.
    board->selection = {};
    if (!stands) {
        engine::LogWarning("move refused: the selected cell is no longer on the board");
        return;
    }
    // The slot of a cell still on its way there: the board holds that cell already, while the
    // tile takes taps until the cell covers it. Refused, as a move onto any taken slot.
    if (board->cells.InBounds(i, j) && board->cells.At(i, j)) return;
    board->StartCoroutine(GameController::ChangePos(iFrom, jFrom, i, j), "ChangePos");
}
