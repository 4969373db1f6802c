// The whole-game driver over the turn's steps.
#include "rules/Game.h"

#include "rules/SavedRecordCheck.h"

#include <stdexcept>
#include <utility>

namespace rules {

// Plays a game on one board: a cell travels along a free path, merges where it lands, and a move
// that merges nothing brings the queue onto the board. Moved, hand-put and spawned cells share
// ResolveArrival; SpawnTurn passes next_ through waiting_ and ends in DrawNext, which refills it.
// maxCellValue_ is handed to the turn's steps and taken back from them. Construction leaves the
// queue empty, so NewGame, Restore or SetPosition has to supply one before the first turn.
Game::Game(Settings settings, Board field, std::uint64_t seed)
    : settings_(std::move(settings)), board_(std::move(field)), random_(seed) {
    board_.ClearAll();
}

// topScore_ and coins_ are left alone, so the best score and the earned coins outlive a single
// game.
void Game::NewGame() {
    events_.clear();
    board_.ClearAll();
    next_.clear();
    waiting_.clear();
    undo_.clear();
    score_ = 0;
    comboCounter_ = 0;
    undoLevel_ = 0;
    hammerLevel_ = 0;
    hintLevel_ = 0;
    maxCellValue_ = 2;
    over_ = false;
    hasMoves_ = false;
    // Drawn first, because SpawnTurn places what stands in next_. SpawnTurn then draws again, so
    // the events hold two Queue entries with the first spawns between them.
    DrawNext();
    SpawnTurn();
}

RestoreRoom Game::Room() const {
    RestoreRoom room;
    room.width = board_.Width();
    room.height = board_.Height();
    for (int i = 0; i < board_.Width(); ++i)
        for (int j = 0; j < board_.Height(); ++j) room.slots.push_back(board_.IsSlot(i, j));
    // Every slot can hold a cell and the queue its previews.
    room.poolCells = 2 * board_.FieldCells() + settings_.cellsToSpawn;
    room.ladder = settings_.values;
    return room;
}

void Game::Restore(const SaveProgress& saved) { Restore(saved, Room()); }

CheckedRecord Game::Restore(const SaveProgress& saved, const RestoreRoom& room) {
    events_.clear();
    board_.ClearAll();
    next_.clear();
    waiting_.clear();
    undo_.clear();
    over_ = false;
    hasMoves_ = false;
    CheckedRecord checked = CheckSavedRecord(saved, room);
    const SaveProgress& record = checked.record;
    // Set before the branch below: NewGame does not reset topScore_, so the saved best score
    // survives a record that starts a new game.
    topScore_ = record.topScore;
    score_ = 0;
    if (record.cells.empty() || record.nextCells.empty()) {
        NewGame();
    } else {
        hasMoves_ = true;
        for (const CellProperties& c : record.cells) {
            maxCellValue_ = RaisedMaxCellValue(settings_.values, maxCellValue_, c.value);
            board_.Set(c.i, c.j, c.value);
        }
        for (int v : record.nextCells) {
            maxCellValue_ = RaisedMaxCellValue(settings_.values, maxCellValue_, v);
            next_.push_back(v);
        }
    }
    // Added through AddScore so the best score follows: a saved score of 120 with a saved best of
    // 100 leaves both at 120. The levels below must come after the branch, since NewGame zeroes
    // them.
    AddScore(record.score);
    // Kept even when the record starts a new game: its levels were earned on this field.
    undoLevel_ = record.undoLevel;
    hammerLevel_ = record.hummerLevel;
    hintLevel_ = record.hintLevel;
    if (board_.CellsOnField() == board_.FieldCells()) {
        over_ = true;
        events_.push_back({.kind = Event::Kind::GameOver});
    }
    return checked;
}

void Game::SetPosition(Grid<int> values, std::vector<int> next) {
    // Compared before anything is cleared, so a position of the wrong size leaves the game as it
    // was.
    if (values.Width() != board_.Width() || values.Height() != board_.Height())
        throw std::invalid_argument("SetPosition: a position of " + std::to_string(values.Width()) +
                                    " x " + std::to_string(values.Height()) + " for a board of " +
                                    std::to_string(board_.Width()) + " x " +
                                    std::to_string(board_.Height()));
    events_.clear();
    board_.ClearAll();
    for (int i = 0; i < values.Width(); ++i)
        for (int j = 0; j < values.Height(); ++j)
            if (values.At(i, j) != 0) {
                if (!board_.IsSlot(i, j))
                    throw std::invalid_argument("SetPosition: a value for " + Where({i, j}) +
                                                ", where there is no slot");
                board_.Set(i, j, values.At(i, j));
            }
    next_ = std::move(next);
    waiting_.clear();
    undo_.clear();
    hasMoves_ = false;
    // Only the flag is set: no GameOver event is listed here, nor in Put or Undo, so a caller has
    // to ask IsOver.
    over_ = board_.IsFull();
}

// Places the cell without resolving merges and without touching the event list; Arrive on the same
// slot runs the merges.
void Game::Put(Coords at, int value) {
    if (!board_.IsFree(at.i, at.j))
        throw std::logic_error("Put: " + Where(at) + " is not a free slot");
    maxCellValue_ = RaisedMaxCellValue(settings_.values, maxCellValue_, value);
    board_.Set(at, value);
    over_ = board_.IsFull();
}

bool Game::Arrive(Coords at) {
    if (!board_.HasCell(at.i, at.j)) throw std::logic_error("Arrive: no cell at " + Where(at));
    events_.clear();
    return ResolveArrival(at);
}

void Game::Spawn() {
    events_.clear();
    SpawnTurn();
}

bool Game::Move(Coords from, Coords to) {
    if (over_) throw std::logic_error("Move: the game is over");
    if (!board_.HasCell(from.i, from.j)) throw std::logic_error("Move: no cell at " + Where(from));
    if (!board_.IsFree(to.i, to.j))
        throw std::logic_error("Move: " + Where(to) + " is not a free slot");
    std::vector<Coords> way = FindPath(board_, from, to);
    // Returning before events_.clear() keeps the previous action's events as well as the position.
    if (way.empty()) return false;
    events_.clear();
    hasMoves_ = true;

    // Taken before the cell is lifted, so the snapshot holds it at its starting slot together with
    // the queue of that moment.
    if (keepUndo_) undo_.push_back({board_.Cells(), next_});
    const int value = board_.Value(from);
    board_.Clear(from);
    board_.Set(to, value);
    events_.push_back({.kind = Event::Kind::Travel, .at = to, .cells = std::move(way)});
    // A merge spares the player the spawn: the queue stays as it is and waits for the next move
    // that merges nothing.
    if (!ResolveArrival(to)) SpawnTurn();
    return true;
}

// A plain copy of the result inherits keepUndo_ as false, so the copies a search makes at each
// node stay free of snapshots too.
Game Game::SearchCopy() const { return Game(*this, SearchTag{}); }

// Member by member, so the undo history is never copied only to be dropped.
Game::Game(const Game& other, SearchTag)
    : settings_(other.settings_),
      board_(other.board_),
      random_(other.random_),
      next_(other.next_),
      waiting_(other.waiting_),
      score_(other.score_),
      topScore_(other.topScore_),
      coins_(other.coins_),
      maxCellValue_(other.maxCellValue_),
      comboCounter_(other.comboCounter_),
      undoLevel_(other.undoLevel_),
      hammerLevel_(other.hammerLevel_),
      hintLevel_(other.hintLevel_),
      over_(other.over_),
      keepUndo_(false) {}

bool Game::ResolveArrival(Coords at) {
    std::optional<MergeDecision> merge = DecideMerge(board_, at, settings_);
    // Noted before the loop, which overwrites merge with each later decision; Move needs the
    // answer for the first one.
    const bool merged = merge.has_value();
    while (merge) {
        TakeMergedAway(board_, *merge);
        coins_ += merge->coins;
        events_.push_back({.kind = Event::Kind::Merge,
                           .at = at,
                           .cells = merge->group,
                           .links = merge->links,
                           .value = merge->value,
                           .coins = merge->coins});
        const MergeEnd end = FinishMerge(board_, *merge, settings_, maxCellValue_);
        maxCellValue_ = end.maxCellValue;
        if (end.exploded) {
            events_.push_back({.kind = Event::Kind::Explode, .at = at, .points = end.points});
            AddScore(end.points);
            // The survivor has left the board, so there is nothing at the slot to chain on.
            break;
        }
        events_.push_back(
            {.kind = Event::Kind::Rise, .at = at, .value = end.newValue, .points = end.points});
        // The survivor now has a new value in the same slot and may complete another group there.
        // Three merges in a row raise the combo count twice. Only SpawnTurn and NewGame reset it,
        // so chains in successive merging moves go on counting.
        merge = DecideMerge(board_, at, settings_);
        if (merge) {
            ++comboCounter_;
            events_.push_back({.kind = Event::Kind::Combo, .at = at, .value = comboCounter_});
        }
        AddScore(end.points);
    }
    return merged;
}

void Game::SpawnTurn() {
    comboCounter_ = 0;
    // Counts the queue, not waiting_, which may still hold older values in front. With one left
    // over and three queued, three cells are placed at most and the last queued value stays
    // waiting.
    int count = static_cast<int>(next_.size());
    for (int v : next_) waiting_.push_back(v);
    next_.clear();
    while (count > 0) {
        std::optional<Coords> slot = PickSpawnSlot(board_, random_);
        // Checked before a value is taken from waiting_, so the value that found no slot is not
        // lost.
        if (!slot) {
            over_ = true;
            events_.push_back({.kind = Event::Kind::GameOver});
            break;
        }
        const int value = waiting_.front();
        waiting_.erase(waiting_.begin());
        board_.Set(*slot, value);
        --count;
        events_.push_back({.kind = Event::Kind::Spawn, .at = *slot, .value = value});
        // A spawned cell may merge as well. The result is ignored, since it neither adds nor
        // spares a spawn.
        ResolveArrival(*slot);
        // Tested after the merges: a cell that takes the last free slot ends the game only if it
        // frees none by merging.
        if (board_.IsFull()) {
            over_ = true;
            events_.push_back({.kind = Event::Kind::GameOver});
            break;
        }
    }
    // Runs after a game over too, so next_ is refilled and the Queue event follows GameOver in the
    // list.
    DrawNext();
}

void Game::DrawNext() {
    QueueDraw draw = DrawQueue(settings_, random_, maxCellValue_);
    maxCellValue_ = draw.maxCellValue;
    // Copied before the move below, which would otherwise leave next_ with an emptied vector.
    next_ = draw.values;
    events_.push_back({.kind = Event::Kind::Queue, .values = std::move(draw.values)});
}

void Game::AddScore(int points) {
    score_ += points;
    if (topScore_ < score_) topScore_ = score_;
}

bool Game::Undo() {
    if (undo_.empty()) return false;
    events_.clear();
    Snapshot last = std::move(undo_.back());
    undo_.pop_back();
    // Applies only the differences between the board and the snapshot. They are worked out once,
    // before the first change is made. No event is listed for them, so a view has to read the
    // board again.
    for (const SlotChange& change : UndoChanges(board_, last.cells)) {
        if (change.kind == SlotChange::Kind::Remove) {
            board_.Clear(change.at);
            continue;
        }
        maxCellValue_ = RaisedMaxCellValue(settings_.values, maxCellValue_, change.value);
        board_.Set(change.at, change.value);
    }
    next_.clear();
    for (int v : last.next) {
        maxCellValue_ = RaisedMaxCellValue(settings_.values, maxCellValue_, v);
        next_.push_back(v);
    }
    over_ = board_.IsFull();
    ++undoLevel_;
    return true;
}

void Game::Hammer(int count) {
    // Guards the back() call below, which is undefined on an empty vector.
    if (settings_.values.empty()) throw std::logic_error("Hammer: the value ladder is empty");
    events_.clear();
    std::vector<Coords> picks = HammerPicks(board_, random_, count, settings_.values.back());
    // Walks the picks before they are moved into the event.
    for (Coords at : picks) board_.Clear(at);
    ++hammerLevel_;
    events_.push_back({.kind = Event::Kind::Cleared, .cells = std::move(picks)});
}

// The qualifier is needed: inside the class the plain name finds this member, which takes no
// board.
bool Game::CanHammer() const { return rules::CanHammer(board_); }

Patch::Found Game::SecondChance() {
    events_.clear();
    Patch patch = FindPatch(board_, random_);
    for (Coords at : patch.slots) board_.Clear(at);
    events_.push_back({.kind = Event::Kind::Cleared, .cells = patch.slots});
    waiting_.clear();
    next_.clear();
    // The snapshots hold the cells just blown away, so an undo would bring them back.
    undo_.clear();
    over_ = false;
    // Draws without spawning: the freed slots stay free until a move merges nothing or Spawn is
    // called.
    DrawNext();
    return patch.found;
}

}  // namespace rules
