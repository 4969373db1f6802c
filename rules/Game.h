// A whole game in plain data: the board, the next-cell queue, the score, the coins earned, the
// ladder count, the undo history and game over, driven move by move over the turn's steps
// (rules/Turn.h). The board plays the live one; the simulator and the tools play their own. Each
// action resolves at once and lists what happened, in order, for a view or a tool to play: no
// animation waits, none decides a rule.
#pragma once

#include "rules/Board.h"
#include "rules/Random.h"
#include "rules/SavedRecordCheck.h"
#include "rules/SaveProgress.h"
#include "rules/Settings.h"
#include "rules/Turn.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rules {

struct Event {
    enum class Kind {
        // A cell travelled along `cells` (the start excluded) to `at`.
        Travel,
        // `cells` (survivor first) flow along `links` into `at`; `coins` are paid at once.
        Merge,
        // The survivor at `at` rose to `value`; `points` scored.
        Rise,
        // The survivor at `at` of the top value left the board; `points` scored (twice it).
        Explode,
        // A chained merge of the same survivor: the combo count rose.
        Combo,
        // A queued cell of `value` took the slot `at`.
        Spawn,
        // The queue was drawn anew: `values`.
        Queue,
        // The last slot filled.
        GameOver,
        // The hammer or the second chance took the cells in `cells`.
        Cleared,
    };
    Kind kind = Kind::Travel;
    Coords at;
    std::vector<Coords> cells;
    std::vector<Link> links;
    std::vector<int> values;
    int value = 0;
    int points = 0;
    int coins = 0;
};

// The values of the board and the queue before a move.
struct Snapshot {
    Grid<int> cells;
    std::vector<int> next;
};

class Game {
public:
    // An empty board of the field's slots; the game starts with NewGame or Restore.
    Game(Settings settings, Board field, std::uint64_t seed);

    // Per-game values reset (score 0, two values spawnable), a queue drawn and spawned.
    void NewGame();
    // A saved game, checked whole first (CheckSavedRecord): its cells, next values and scores go
    // back; a record without cells or without next values starts a new game instead. A full
    // board is over at once.
    void Restore(const SaveProgress& saved);
    // The same, into a room the caller knows better (a view's pool); returns the checked record
    // with the notes on what the check left out or mended.
    CheckedRecord Restore(const SaveProgress& saved, const RestoreRoom& room);
    // A position set up by hand (a tutorial board, a tool, a test): these values and this
    // queue, no undo history, over when the board is full. Score and coins stay.
    void SetPosition(Grid<int> values, std::vector<int> next);
    // A cell of `value` on the free slot `at`, set by hand as a restore sets one: the value rule
    // runs on it. Throws std::logic_error when `at` is not a free slot.
    void Put(Coords at, int value);
    // The merges of a cell put by hand, chained as an arrival's; true when it merged.
    bool Arrive(Coords at);
    // The queue spawned, as a move that merged nothing ends, and a new queue drawn; on a full
    // board the game ends.
    void Spawn();
    // A score set by hand (a tool, a test); the best score follows it up.
    void SetScore(int score) {
        score_ = 0;
        AddScore(score);
    }
    // The board itself, for a tool or a test that edits a position between actions.
    Board& EditBoard() { return board_; }

    // A move of the cell at `from` to the free slot `to`. False, with nothing changed, when no
    // path of free slots leads there. Throws std::logic_error when there is no cell at `from`,
    // `to` is not a free slot, or the game is over.
    bool Move(Coords from, Coords to);
    // Puts the board and the queue back to before the last move and raises the undo level;
    // false, with nothing changed, when there is none. Score, coins and the ladder count stay.
    bool Undo();
    // Removes up to `count` random cells, never the last, and raises the hammer level.
    void Hammer(int count);
    // True when the hammer would take a cell.
    bool CanHammer() const;
    // Blows a patch of seven slots free on a lost game, draws a fresh queue, forgets the undo
    // history; the game goes on. Returns how the patch was found.
    Patch::Found SecondChance();

    // How many ladder values may spawn; a tool may start a game further up the ladder.
    void SetMaxCellValue(int count) { maxCellValue_ = count; }

    const Settings& GetSettings() const { return settings_; }
    const Board& GetBoard() const { return board_; }
    const std::vector<int>& Next() const { return next_; }
    int Score() const { return score_; }
    int TopScore() const { return topScore_; }
    // Coins earned by merges since the game was made (spending is the caller's).
    int CoinsEarned() const { return coins_; }
    int MaxCellValue() const { return maxCellValue_; }
    // The room a restore offers when no view limits it: every slot, and a queue.
    RestoreRoom Room() const;
    int ComboCounter() const { return comboCounter_; }
    // How often the undo and the hammer were used in this game (the record's "undo" and
    // "hummer"): each use makes the next one dearer. A new game starts them at 0, a restore
    // takes them from the record.
    int UndoLevel() const { return undoLevel_; }
    int HammerLevel() const { return hammerLevel_; }
    // How many hints this game bought (the record's "hint"), priced the same way.
    int HintLevel() const { return hintLevel_; }
    // Levels set by hand (a tool, a test), as a restore sets them.
    void SetBonusLevels(int undoLevel, int hammerLevel, int hintLevel = 0) {
        undoLevel_ = undoLevel;
        hammerLevel_ = hammerLevel;
        hintLevel_ = hintLevel;
    }
    // A hint was paid for: the next one is dearer. The board is left as it is.
    void UseHint() { ++hintLevel_; }
    bool IsOver() const { return over_; }
    std::size_t UndoDepth() const { return undo_.size(); }
    // A move was taken in this game, or it came back from a save (whose moves came before it):
    // leaving it then throws something away. An undo back to the start keeps it so.
    bool HasMoves() const { return hasMoves_; }
    Random& GetRandom() { return random_; }
    // What the last action did, in order.
    const std::vector<Event>& Events() const { return events_; }

    // A copy for a search to play forward: the same position and random stream, without the
    // undo history or the last events, and keeping no undo history of its own moves.
    Game SearchCopy() const;

private:
    struct SearchTag {};
    Game(const Game& other, SearchTag);
    // Merges at `at` and chains on the survivor; true when the first merge happened.
    bool ResolveArrival(Coords at);
    void SpawnTurn();
    void DrawNext();
    void AddScore(int points);

    Settings settings_;
    Board board_;
    Random random_;
    std::vector<int> next_;
    // Taken out of the queue and not yet placed (left over by a game over in mid-spawn).
    std::vector<int> waiting_;
    std::vector<Snapshot> undo_;
    std::vector<Event> events_;
    int score_ = 0;
    int topScore_ = 0;
    int coins_ = 0;
    int maxCellValue_ = 0;
    int comboCounter_ = 0;
    int undoLevel_ = 0;
    int hammerLevel_ = 0;
    int hintLevel_ = 0;
    bool over_ = false;
    bool keepUndo_ = true;
    bool hasMoves_ = false;
};

}  // namespace rules
