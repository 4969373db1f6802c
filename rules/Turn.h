// The steps of a turn, each plain data in and plain data out: the merge of an arrival (decided,
// then finished), the spawn's slot and values, the hammer's picks, the second chance's patch,
// and the undo snapshot (a saved record's check is rules/SavedRecordCheck.h). The whole-game driver
// (rules::Game) calls them in the one turn order; the board plays what it decided.
#pragma once

#include "rules/Board.h"
#include "rules/Random.h"
#include "rules/Search.h"
#include "rules/Settings.h"

#include <optional>
#include <string>
#include <vector>

namespace rules {

// --- Merging ---

struct MergeDecision {
    // group[0] is the survivor: the cell that arrived or was placed.
    std::vector<Coords> group;
    int value = 0;
    // One coin for a group of exactly identicCells, one more for each further cell.
    int coins = 0;
    std::vector<Link> links;
};

// The merge of the cell at `at`, when its group has at least identicCells cells.
std::optional<MergeDecision> DecideMerge(const Board& board, Coords at, const Settings& settings);
// The cells that flow away count as gone from the moment the merge is decided.
void TakeMergedAway(Board& board, const MergeDecision& merge);

struct MergeEnd {
    // A group of the top value leaves the board entirely.
    bool exploded = false;
    // The survivor's new value (0 when it exploded).
    int newValue = 0;
    // The value, twice over for an explosion, whatever the group's size.
    int points = 0;
    // After the value rule ran on the new value.
    int maxCellValue = 0;
};

// The survivor rises by one or explodes. The caller then looks at it again for a chain.
MergeEnd FinishMerge(Board& board, const MergeDecision& merge, const Settings& settings,
                     int maxCellValue);

// --- Spawning ---

// A free slot drawn uniformly over the whole grid and drawn again until it lands on one; none
// (and no draw) on a full board.
std::optional<Coords> PickSpawnSlot(const Board& board, Random& random);

struct QueueDraw {
    std::vector<int> values;
    int maxCellValue = 0;
};
// A fresh next-cell queue of settings.cellsToSpawn values from the spawnable ones, with the
// value rule run on each as it is given (it never raises on a spawnable value, but the order of
// the rule is the view's too).
QueueDraw DrawQueue(const Settings& settings, Random& random, int maxCellValue);

// The bonus hint is due when two turns' worth of free slots or fewer are left.
bool BonusTipDue(const Board& board, int cellsToSpawn);

// The bonus hint's counts: how often it was shown this game, and where the hint after a used
// bonus stands (1 armed, 2 shown).
struct BonusTip {
    int showed = 0;
    int showAfterUse = 0;
    bool operator==(const BonusTip&) const = default;
};
// The counts after a spawn: when the hint is due, the first one is counted, and an armed hint
// after a used bonus is counted as shown; otherwise nothing changes.
BonusTip AdvanceBonusTip(BonusTip tip, bool due);

// --- Bonuses ---

// The hammer can be used: it never takes the last cell, so a board of one cell has none to give.
bool CanHammer(const Board& board);

// The hammer: up to `count` random cells in the order they are taken, never the last cell on
// the board, and never a cell above the ladder's top while any cell at or below it is left.
std::vector<Coords> HammerPicks(const Board& board, Random& random, int count, int ladderTop);

struct Patch {
    enum class Found {
        // A drawn centre with six neighbouring slots.
        Drawn,
        // No centre drawn within the bound; the first suitable in board order.
        FirstInOrder,
        // No slot has six neighbouring slots: the cell nearest the layout's middle and those
        // of its neighbours that are slots.
        AroundMiddle,
        // Nothing on the board to clear.
        Nothing,
    };
    // Centre first, then its neighbours in the neighbour order.
    std::vector<Coords> slots;
    Found found = Found::Nothing;
};
// Shipped layouts have many suitable centres; the bound only ends the draws on a layout that
// has none.
inline constexpr int kPatchDraws = 1000;

// The second chance's seven slots: a centre off the outer lines, with a cell on it, whose six
// neighbours are all slots.
Patch FindPatch(const Board& board, Random& random);
// The centre with its six neighbours, or nothing when one of them is not a slot or the centre
// lies on an outer line.
std::vector<Coords> PatchAround(const Board& board, Coords centre);

// --- Undo ---

struct SlotChange {
    enum class Kind {
        // A cell stays and takes the snapshot's value (given again even when unchanged).
        Revalue,
        // A cell comes back on an empty slot.
        Place,
        // The cell goes, with no animation.
        Remove,
    };
    Coords at;
    int value = 0;
    Kind kind = Kind::Revalue;
};
// What putting the board back to a snapshot of values (0 = empty) changes, slot by slot in
// board order; matched by slot, not by cell. Throws std::invalid_argument, before anything is
// changed, for a snapshot of other dimensions or with a value where there is no slot.
std::vector<SlotChange> UndoChanges(const Board& board, const Grid<int>& snapshot);

}  // namespace rules
