// Undoable actions behind the bonuses: the base with its one operation, the undo snapshot
// that every move pushes, the hammer's clear and the reset of a game.
#pragma once

#include "rules/Grid.h"
#include "rules/Search.h"

#include <deque>
#include <optional>
#include <vector>

class HexagonController;

class Command {
public:
    virtual ~Command() = default;
    virtual void Execute() = 0;
};

// Values only: score, coins, the combo counter and MaxCellValue are not part of it, so an undo
// leaves what the undone move earned. A move's command has the model take its own snapshot
// back; one made by hand (a tool's, a test's) puts its values back.
class UndoTurnCommand : public Command {
public:
    // The value on each slot (0 for an empty one) and the next-cell values, front first.
    UndoTurnCommand(const Grid<HexagonController*>& cellsField,
                    const std::deque<HexagonController*>& nextField);

    // Puts the board and the next-cell queue back to the snapshot.
    void Execute() override;

    Grid<int> currentCellsValues;
    std::vector<int> nextCellsValues;
    // The move the snapshot was taken for, so the view can show that cell going back.
    std::optional<rules::Move> move;
};

// The hammer: clears `count` cells (the game manager's countToClear: as many as the field
// spawns per turn).
class ClearCellsCommand : public Command {
public:
    void Execute() override;

    int count = 0;
};

// Empties the current field's record and leaves the board.
class ResetCommand : public Command {
public:
    void Execute() override;
};
