// The bonus purchases, each paid through GameData::TrySpend before the bonus is used. The model
// raises a bonus's level when it is used; the preferences mirror it for the price labels.
#include "flow/CommandHandler.h"

#include "board/GameController.h"
#include "engine/Log.h"
#include "flow/GameManager.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"
#include "rules/Bonus.h"
#include "rules/Hash.h"

#include <stdexcept>
#include <string>

namespace {

GameController& Board() {
    if (!GameController::instance) throw std::logic_error("CommandHandler: no board");
    return *GameController::instance;
}

// A board still showing a move (its spawn due, spawning or merging) holds cells that a running
// task will still touch.
bool IsBusy(const GameController& board) { return board.IsPlaying(); }

// A full board has lost: its game-over screen comes 1.6 seconds later and offers the continue.
// A bonus bought in between would change the board under that screen.
bool IsLost(const char* what) {
    if (!GameManager::instance || !GameManager::instance->IsLosing()) return false;
    engine::Log(std::string(what) + ": the board is full; nothing charged");
    return true;
}

int UndoPriceOf(const rules::Game& game) {
    return rules::BonusPrice(GameConfig::undoTurnStartPrice, game.UndoLevel(),
                             GameConfig::undoTurnDeltaPrice);
}

int HammerPriceOf(const rules::Game& game) {
    return rules::BonusPrice(GameConfig::clearCellsStartPrice, game.HammerLevel(),
                             GameConfig::clearCellsDeltaPrice);
}

const rules::Game& GameOf(const GameController& board, const char* what) {
    if (!board.game) throw std::logic_error(std::string(what) + ": no game");
    return *board.game;
}

}  // namespace

void CommandHandler::Start() {
    clearCell = std::make_unique<ClearCellsCommand>();
    resetGame = std::make_unique<ResetCommand>();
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
    const rules::Game& game = GameOf(board, "UndoTurn");
    if (!GameData::TrySpend(UndoPriceOf(game))) return;
    std::unique_ptr<Command> last = std::move(board.commands.top());
    board.commands.pop();
    last->Execute();
    GameData::SetUndoBonusLevel(game.UndoLevel());
}

bool CommandHandler::CanUseHammer() const {
    const GameController* board = GameController::instance;
    // No board laid out yet: nothing to judge; the cells are counted when the hammer falls.
    return board && (!board->game || board->game->CanHammer());
}

void CommandHandler::Clear() {
    if (IsLost("Clear")) return;
    // Refused before paying, like a purchase without coins: the hammer never takes the last
    // cell, so on a board of one cell it would charge for nothing.
    if (!CanUseHammer()) {
        engine::Log("Clear: one cell on the board; the hammer is not sold");
        return;
    }
    // A board without its game yet is charged the shown price; the hammer then finds no game.
    const GameController& board = Board();
    const int price = board.game ? HammerPriceOf(*board.game) : GameData::HummerPrice();
    if (!GameData::TrySpend(price)) return;
    Invoke("Hammer", 0.6f, [this] { Hammer(); });
}

int CommandHandler::HintPrice() const {
    const GameController* board = GameController::instance;
    const int level = board && board->game ? board->game->HintLevel() : 0;
    return rules::BonusPrice(hintStartPrice, level, hintDeltaPrice);
}

std::optional<rules::Move> CommandHandler::HintMove() {
    const GameController& board = Board();
    if (!board.game || board.game->IsOver()) return std::nullopt;
    if (!search_) {
        rules::SearchOptions options;
        options.nodes = hintSearchNodes;
        search_ = std::make_unique<rules::MoveSearch>(options);
    }
    // Seeded by the position: the same board always gets the same hint, and the game's own
    // stream is never drawn from.
    rules::Random random(rules::HashPosition(*board.game));
    return search_->Choose(*board.game, random);
}

void CommandHandler::Hint() {
    GameController& board = Board();
    if (IsBusy(board)) {
        engine::Log("Hint: the board is busy; nothing charged");
        return;
    }
    if (IsLost("Hint")) return;
    // Looked for before paying: a board with no move left gets no charge.
    const std::optional<rules::Move> move = HintMove();
    if (!move) {
        engine::Log("Hint: no cell can move; nothing charged");
        return;
    }
    if (!GameData::TrySpend(HintPrice())) return;
    if (!board.game) throw std::logic_error("Hint: no game");
    board.game->UseHint();
    board.ShowHint(*move);
}

void CommandHandler::Reset() {
    if (!resetGame) throw std::logic_error("CommandHandler: not started");
    resetGame->Execute();
}

void CommandHandler::Hammer() {
    if (!clearCell) throw std::logic_error("CommandHandler: not started");
    // Waits for a merge or spawn to end: their tasks still expect the cells they placed.
    if (IsBusy(Board())) {
        Invoke("Hammer", 0, [this] { Hammer(); });
        return;
    }
    if (!GameManager::instance) throw std::logic_error("CommandHandler: no game manager");
    clearCell->count = GameManager::instance->countToClear;
    clearCell->Execute();
    GameData::SetHummerBonusLevel(GameOf(Board(), "Hammer").HammerLevel());
}
