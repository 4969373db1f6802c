// The bonus purchases. The coin setter decides a payment synchronously: it raises
// OnCoinsChange when the balance was written and OnCoinsNotEnough when it was refused, so the
// handlers subscribed just before the write learn the outcome inside that write.
#include "progress/CommandHandler.h"

#include "board/GameController.h"
#include "engine/Log.h"
#include "flow/GameManager.h"
#include "progress/GameData.h"

#include <stdexcept>
#include <string>

namespace {

GameController& Board() {
    if (!GameController::instance) throw std::logic_error("CommandHandler: no board");
    return *GameController::instance;
}

// A board that is spawning or merging holds cells that a running task will still touch.
bool IsBusy(const GameController& board) { return board.isSpawning || board.isCombining; }

// A full board has lost: its game-over screen comes 1.6 seconds later and offers the continue.
// A bonus bought in between would change the board under that screen.
bool IsLost(const char* what) {
    if (!GameManager::instance || !GameManager::instance->IsLosing()) return false;
    engine::Log(std::string(what) + ": the board is full; nothing charged");
    return true;
}

template <class C>
void RemoveAll(engine::Event<>& event, C* obj, void (C::*method)()) {
    while (event.Contains(obj, method)) event.Remove(obj, method);
}

}  // namespace

void CommandHandler::Start() {
    clearCell = std::make_unique<ClearCellsCommand>();
    resetGame = std::make_unique<ResetCommand>();
}

void CommandHandler::OnDestroy() {
    // The coin events are static and outlive the scene.
    RemoveAll(GameData::OnCoinsChange, this, &CommandHandler::BuyUndoBonus);
    RemoveAll(GameData::OnCoinsNotEnough, this, &CommandHandler::CancelUndoBuying);
    RemoveAll(GameData::OnCoinsChange, this, &CommandHandler::BuyHammerBonus);
    RemoveAll(GameData::OnCoinsNotEnough, this, &CommandHandler::CancelHammerBuying);
}

void CommandHandler::UndoTurn() {
    GameController& board = Board();
    if (board.commands.empty()) return;
    // Refused, and not charged, while a move's merge or spawn still works on the board: the
    // snapshot would put back cells that the running task then pools a second time.
    if (IsBusy(board)) {
        engine::Log("UndoTurn: the board is busy; nothing undone");
        return;
    }
    if (IsLost("UndoTurn")) return;
    GameData::OnCoinsChange.Add(this, &CommandHandler::BuyUndoBonus);
    GameData::OnCoinsNotEnough.Add(this, &CommandHandler::CancelUndoBuying);
    GameData::SetCoins(GameData::coins() - GameData::UndoPrice());
}

bool CommandHandler::CanUseHammer() const {
    const GameController* board = GameController::instance;
    // No board laid out yet: nothing to judge; the cells are counted when the hammer falls.
    return board && (board->fieldCells() == 0 || board->cellsOnField() >= 2);
}

void CommandHandler::Clear() {
    if (IsLost("Clear")) return;
    // Refused before paying, like a purchase without coins: the hammer never takes the last
    // cell, so on a board of one cell it would charge for nothing.
    if (!CanUseHammer()) {
        engine::Log("Clear: one cell on the board; the hammer is not sold");
        return;
    }
    GameData::OnCoinsChange.Add(this, &CommandHandler::BuyHammerBonus);
    GameData::OnCoinsNotEnough.Add(this, &CommandHandler::CancelHammerBuying);
    GameData::SetCoins(GameData::coins() - GameData::HummerPrice());
}

void CommandHandler::Reset() {
    if (!resetGame) throw std::logic_error("CommandHandler: not started");
    resetGame->Execute();
}

void CommandHandler::BuyUndoBonus() {
    // The payment is decided: unsubscribed first, so that an undo that fails cannot leave a
    // handler behind for the next coin change to run.
    CancelUndoBuying();
    GameController& board = Board();
    if (board.commands.empty()) throw std::logic_error("BuyUndoBonus: nothing to undo");
    std::unique_ptr<Command> last = std::move(board.commands.top());
    board.commands.pop();
    last->Execute();
    GameData::SetUndoBonusLevel(GameData::UndoBonusLevel() + 1);
}

void CommandHandler::CancelUndoBuying() {
    GameData::OnCoinsChange.Remove(this, &CommandHandler::BuyUndoBonus);
    GameData::OnCoinsNotEnough.Remove(this, &CommandHandler::CancelUndoBuying);
}

void CommandHandler::BuyHammerBonus() {
    // Unsubscribed at once rather than when the hammer falls: a coin change in the 0.6 seconds
    // between (a merge's coin counter) would otherwise schedule a second, unpaid hammer.
    CancelHammerBuying();
    Invoke("Hammer", 0.6f, [this] { Hammer(); });
}

void CommandHandler::Hammer() {
    if (!clearCell) throw std::logic_error("CommandHandler: not started");
    // Waits for a merge or spawn to end: their tasks still expect the cells they placed.
    if (IsBusy(Board())) {
        Invoke("Hammer", 0, [this] { Hammer(); });
        return;
    }
    clearCell->Execute();
    GameData::SetHummerBonusLevel(GameData::HummerBonusLevel() + 1);
    CancelHammerBuying();
}

void CommandHandler::CancelHammerBuying() {
    GameData::OnCoinsChange.Remove(this, &CommandHandler::BuyHammerBonus);
    GameData::OnCoinsNotEnough.Remove(this, &CommandHandler::CancelHammerBuying);
}
