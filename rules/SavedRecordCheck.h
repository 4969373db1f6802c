// The check of a saved field record against the board it is to be restored on, made before any
// of it is installed: plain data in, the part of the record that can stand out, with a note for
// everything left out or changed. A record that passes installs without a throw.
#pragma once

#include <string>
#include <vector>

#include "rules/SaveProgress.h"

// What the board offers a restored record.
struct RestoreRoom {
    int width = 0;
    int height = 0;
    // slots[i * height + j]: the field has a slot at (i, j).
    std::vector<bool> slots;
    // Cells the pool can hand out, for the placed cells and the queue together.
    int poolCells = 0;
    // The value ladder, rising; a value not on it is no cell of ours. Empty: any value above 0.
    std::vector<int> ladder;

    bool HasSlot(int i, int j) const;
    int SlotCount() const;
};

// Bounds on numbers read from a saved game: far above anything play reaches, and low enough that
// the game's own arithmetic on them (a score plus a merge, a price per level) stays in range.
namespace SavedLimits {
constexpr int kMostScore = 1'000'000'000;
constexpr int kMostBonusLevel = 10'000;
}  // namespace SavedLimits

struct CheckedRecord {
    SaveProgress record;
    std::vector<std::string> notes;
};

// Cells outside the field, on a hole, on an occupied slot, off the ladder or beyond the pool
// are left out one by one; values off the ladder leave the queue, which keeps at most as many
// values as the board can hold; scores and bonus levels are brought into their bounds.
CheckedRecord CheckSavedRecord(const SaveProgress& saved, const RestoreRoom& room);
