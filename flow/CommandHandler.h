// The bonus purchases: the undo of the last move and the hammer that clears random cells. Each
// is paid through GameData::TrySpend; a refused payment opens the shop through the player
// data's OnCoinsNotEnough.
#pragma once

#include <memory>

#include "engine/Component.h"
#include "board/Command.h"

class CommandHandler : public engine::Component {
public:
    // Created when the component first becomes active.
    std::unique_ptr<ClearCellsCommand> clearCell;
    std::unique_ptr<Command> resetGame;

    // Buys and uses an undo; nothing is charged when there is nothing to undo.
    void UndoTurn();
    // Buys the hammer; the cells are cleared 0.6 seconds after the payment. Nothing is charged
    // when it could clear nothing (CanUseHammer).
    void Clear();
    // The live game would give the hammer a cell (or none is laid out yet).
    bool CanUseHammer() const;
    void Reset();

protected:
    void Start() override;

private:
    void Hammer();
};
