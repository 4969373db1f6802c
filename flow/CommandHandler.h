// The bonus purchases: the undo of the last move, the hammer that clears random cells and the
// hint that marks the searching bot's move. Each is paid through GameData::TrySpend; a refused
// payment opens the shop through the player data's OnCoinsNotEnough.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/Component.h"
#include "board/Command.h"
#include "rules/MoveSearch.h"

class CommandHandler : public engine::Component {
public:
    // Created when the component first becomes active.
    std::unique_ptr<ClearCellsCommand> clearCell;
    std::unique_ptr<Command> resetGame;
    // The hint's price: the first, and its rise per hint bought in the game (the scene sets
    // them from the designers' numbers).
    int hintStartPrice = 0;
    int hintDeltaPrice = 0;
    // Moves the hint's search plays on copies: about 3 million instructions a hint, so the
    // tap's frame stays short on a phone (docs/hint.md has the figures).
    std::int64_t hintSearchNodes = 100;

    // Buys and uses an undo; nothing is charged when there is nothing to undo.
    void UndoTurn();
    // Buys the hammer; the cells are cleared 0.6 seconds after the payment. Nothing is charged
    // when it could clear nothing (CanUseHammer).
    void Clear();
    // The live game would give the hammer a cell (or none is laid out yet).
    bool CanUseHammer() const;
    // Buys a hint: the searching bot's move on the board in play, marked on the board
    // (GameController::ShowHint). Nothing is charged when there is no move, while the board
    // still shows the last action, or on a lost board.
    void Hint();
    // What the next hint costs in the game in play (the first price without one).
    int HintPrice() const;
    // The move a hint would show now, without paying; none when no cell can move.
    std::optional<rules::Move> HintMove();
    void Reset();

protected:
    void Start() override;

private:
    void Hammer();

    // Made at the first hint: its table is most of a megabyte.
    std::unique_ptr<rules::MoveSearch> search_;
};
