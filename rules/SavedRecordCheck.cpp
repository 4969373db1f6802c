// The saved record's check: every rule a record must meet before the board installs it.
#include "rules/SavedRecordCheck.h"

#include "rules/Board.h"

#include <algorithm>

namespace {

// Needs an exact match, since the ladder may have gaps: on the ladder 1, 2, 3 a value of 4 fails,
// while with an empty ladder it passes.
bool OnLadder(const std::vector<int>& ladder, int value) {
    // 0 stands for an empty slot; no cell value lies below it.
    if (value <= 0) return false;
    return ladder.empty() || std::find(ladder.begin(), ladder.end(), value) != ladder.end();
}

// The reason is added only when the ladder itself caused the refusal. A value of 0 or below fails
// before the ladder is consulted, so its note ends at the number.
std::string OffLadder(const std::vector<int>& ladder, int value) {
    return value > 0 && !ladder.empty() ? ", not on the value ladder" : "";
}

// The number brought into [0, most], with a note when it was outside.
int Bounded(int value, int most, const char* what, std::vector<std::string>& notes) {
    // A score of -5 becomes 0 and leaves a note; one already inside the range passes through
    // silently.
    int bounded = std::clamp(value, 0, most);
    if (bounded != value)
        notes.push_back(std::string(what) + " " + std::to_string(value) +
                        " is out of range; read as " + std::to_string(bounded));
    return bounded;
}

}  // namespace

// The bounds come first because a j past the height would otherwise index into the next i: with
// height 5, (0, 5) and (1, 0) both give 5.
bool RestoreRoom::HasSlot(int i, int j) const {
    if (i < 0 || j < 0 || i >= width || j >= height) return false;
    std::size_t k = static_cast<std::size_t>(i) * static_cast<std::size_t>(height) +
                    static_cast<std::size_t>(j);
    // A slots list shorter than width * height reads as holes past its end.
    return k < slots.size() && slots[k];
}

int RestoreRoom::SlotCount() const {
    return static_cast<int>(std::count(slots.begin(), slots.end(), true));
}

// Each saved cell runs through the tests in order and is dropped at the first it fails, so it
// leaves one note at most. The input record stays untouched.
CheckedRecord CheckSavedRecord(const SaveProgress& saved, const RestoreRoom& room) {
    CheckedRecord out;
    std::vector<std::string>& notes = out.notes;
    SaveProgress& record = out.record;
    std::vector<bool> taken(room.slots.size(), false);
    for (const CellProperties& c : saved.cells) {
        // HasSlot would refuse these too; testing the bounds here gives them a note of their own.
        if (c.i < 0 || c.j < 0 || c.i >= room.width || c.j >= room.height) {
            notes.push_back("skipped the cell at " + rules::Where({c.i, c.j}) +
                            ", outside the field");
            continue;
        }
        if (!room.HasSlot(c.i, c.j)) {
            notes.push_back("skipped the cell at " + rules::Where({c.i, c.j}) +
                            ", where the field has no slot");
            continue;
        }
        // Within range of `taken`, because HasSlot has already held the same index against the
        // size of `slots`.
        std::size_t k = static_cast<std::size_t>(c.i) * static_cast<std::size_t>(room.height) +
                        static_cast<std::size_t>(c.j);
        if (taken[k]) {
            notes.push_back("skipped the cell at " + rules::Where({c.i, c.j}) +
                            ", a second cell on that slot");
            continue;
        }
        if (!OnLadder(room.ladder, c.value)) {
            notes.push_back("skipped the cell at " + rules::Where({c.i, c.j}) + " with value " +
                            std::to_string(c.value) + OffLadder(room.ladder, c.value));
            continue;
        }
        if (static_cast<int>(record.cells.size()) >= room.poolCells) {
            notes.push_back("skipped the cell at " + rules::Where({c.i, c.j}) +
                            ", no cell left in the pool");
            continue;
        }
        // Marked only once the cell has passed everything, so a cell refused for its value does
        // not block a later valid one on the same slot.
        taken[k] = true;
        record.cells.push_back(c);
    }

    std::vector<int> next;
    for (int value : saved.nextCells) {
        if (OnLadder(room.ladder, value))
            next.push_back(value);
        else
            notes.push_back("skipped the next value " + std::to_string(value) +
                            OffLadder(room.ladder, value));
    }
    // The queue spawns onto the field and its previews come from the same pool as the cells.
    const int queueRoom = std::max(
        0, std::min(room.SlotCount(), room.poolCells - static_cast<int>(record.cells.size())));
    // With 10 slots, a pool of 12 and 9 cells placed, the room is min(10, 3) = 3, so a queue of
    // five keeps its first three.
    if (static_cast<int>(next.size()) > queueRoom) {
        notes.push_back("kept the first " + std::to_string(queueRoom) + " of " +
                        std::to_string(next.size()) +
                        " next values, as many as the board can hold");
        next.resize(static_cast<std::size_t>(queueRoom));
    }
    record.nextCells = std::move(next);

    record.score = Bounded(saved.score, SavedLimits::kMostScore, "the score", notes);
    record.topScore = Bounded(saved.topScore, SavedLimits::kMostScore, "the best score", notes);
    record.undoLevel =
        Bounded(saved.undoLevel, SavedLimits::kMostBonusLevel, "the undo level", notes);
    record.hummerLevel =
        Bounded(saved.hummerLevel, SavedLimits::kMostBonusLevel, "the hammer level", notes);
    record.hintLevel =
        Bounded(saved.hintLevel, SavedLimits::kMostBonusLevel, "the hint level", notes);
    return out;
}
