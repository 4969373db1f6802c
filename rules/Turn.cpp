// The steps of a turn: merges, spawns, the bonuses' picks, undo changes and saved records.
#include "rules/Turn.h"

#include "rules/HexGeometry.h"
#include "rules/Probabilities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace rules {

// Only reads the board. The caller applies the result with TakeMergedAway for the other cells and
// FinishMerge for the survivor.
std::optional<MergeDecision> DecideMerge(const Board& board, Coords at, const Settings& settings) {
    if (!board.HasCell(at.i, at.j)) throw std::logic_error("DecideMerge: no cell at " + Where(at));
    std::vector<Coords> group = FindGroup(board, at);
    const int n = static_cast<int>(group.size());
    if (n < settings.identicCells) return std::nullopt;
    MergeDecision merge;
    merge.value = board.Value(at);
    // With identicCells at 4, a group of four earns 1 coin and a group of six earns 3.
    merge.coins = n - settings.identicCells + 1;
    // Built before the group is moved into the result, which leaves the local list unusable.
    merge.links = MergeLinks(board, group);
    merge.group = std::move(group);
    return merge;
}

// Starts at 1 because group[0] is the survivor, which stays on the board for FinishMerge.
void TakeMergedAway(Board& board, const MergeDecision& merge) {
    for (std::size_t k = 1; k < merge.group.size(); ++k) board.Clear(merge.group[k]);
}

// Touches the survivor's slot only, so the rest of the group stays on the board unless
// TakeMergedAway clears it.
MergeEnd FinishMerge(Board& board, const MergeDecision& merge, const Settings& settings,
                     int maxCellValue) {
    if (merge.group.empty()) throw std::logic_error("FinishMerge: no merge");
    const Coords survivor = merge.group.front();
    MergeEnd end;
    end.maxCellValue = maxCellValue;
    // With maxValue 9, a group of nines leaves its slot empty and scores 18. The count of
    // spawnable values is passed back as it came.
    if (merge.value == settings.maxValue) {
        board.Clear(survivor);
        end.exploded = true;
        end.points = 2 * merge.value;
    } else {
        end.newValue = merge.value + 1;
        // Worked out before the board is written, so a throw from the value rule leaves the
        // survivor as it was.
        end.maxCellValue = RaisedMaxCellValue(settings.values, maxCellValue, end.newValue);
        board.Set(survivor, end.newValue);
        // The points follow the old value, not the group's size: threes become a 4 and score 3,
        // whether four or six of them merged.
        end.points = merge.value;
    }
    return end;
}

// Drawing again after a miss keeps all free slots equally likely. The number of draws taken from
// the stream therefore depends on how full the board is.
std::optional<Coords> PickSpawnSlot(const Board& board, Random& random) {
    // The draw below retries until it lands on a free slot; on a full board it never would.
    if (board.CellsOnField() >= board.FieldCells()) return std::nullopt;
    while (true) {
        // i is drawn before j; swapping them would send the same seed to other slots and break
        // replays.
        const int i = random.Range(0, board.Width());
        const int j = random.Range(0, board.Height());
        if (board.IsFree(i, j)) return Coords(i, j);
    }
}

QueueDraw DrawQueue(const Settings& settings, Random& random, int maxCellValue) {
    QueueDraw draw;
    // Raised before the spans are taken, so a count of 0 does not lead to an empty draw.
    draw.maxCellValue = EnsureSpawnable(settings, maxCellValue);
    std::span<const int> values = SpawnableValues(settings, draw.maxCellValue);
    std::span<const float> weights = SpawnableWeights(settings, draw.maxCellValue);
    if (values.empty() || values.size() != weights.size())
        throw std::logic_error("DrawQueue: " + std::to_string(values.size()) +
                               " spawnable values with " + std::to_string(weights.size()) +
                               " weights");
    draw.values = Probabilities::GetRandomValues(random, values, weights, settings.cellsToSpawn);
    // Runs after the whole batch is drawn, so a value that widens the range affects the next queue
    // and not the rest of this one.
    for (int v : draw.values)
        draw.maxCellValue = RaisedMaxCellValue(settings.values, draw.maxCellValue, v);
    return draw;
}

// With three cells per turn the tip falls due at six free slots or fewer, which is two turns of
// spawns.
bool BonusTipDue(const Board& board, int cellsToSpawn) {
    return board.FieldCells() - board.CellsOnField() <= 2 * cellsToSpawn;
}

// Moves at most one step per call: the first due call raises `showed`, and a later one turns a
// showAfterUse of 1 into 2. In other states the tip comes back unchanged.
BonusTip AdvanceBonusTip(BonusTip tip, bool due) {
    if (!due) return tip;
    if (tip.showed <= 0)
        ++tip.showed;
    else if (tip.showAfterUse == 1)
        tip.showAfterUse = 2;
    return tip;
}

bool CanHammer(const Board& board) { return board.CellsOnField() >= 2; }

// Picks cells at random among those not above a threshold that starts at ladderTop. It works on a
// copy, so the caller clears the real board, and the picks never repeat a slot.
std::vector<Coords> HammerPicks(const Board& board, Random& random, int count, int ladderTop) {
    Board left = board;
    std::vector<Coords> picks;
    int t = ladderTop;
    while (count > 0) {
        // Tested on the copy before each draw, so one cell is left standing: three cells and a
        // count of 3 give two picks.
        if (!CanHammer(left)) break;
        const int i = random.Range(0, left.Width());
        const int j = random.Range(0, left.Height());
        const int v = left.Value(i, j);
        if (v == 0) continue;
        if (v <= t) {
            left.Clear(i, j);
            picks.emplace_back(i, j);
            --count;
        } else {
            // Every cell above the threshold: the threshold rises to the lowest of them.
            int m = v;
            for (int a = 0; a < left.Width(); ++a)
                for (int b = 0; b < left.Height(); ++b)
                    if (left.Value(a, b) != 0) m = std::min(m, left.Value(a, b));
            // With t at 3 and only a 5 and a 7 left, t becomes 5; drawing the 7 again then changes
            // nothing and the loop redraws until it hits the 5. While a cell at or below t
            // remains, m can't exceed t.
            if (m > t) t = m;
        }
    }
    return picks;
}

// All or nothing: the centre followed by its six neighbours, or an empty list when one of the
// seven is not a slot.
std::vector<Coords> PatchAround(const Board& board, Coords c) {
    if (c.i < 1 || c.j < 1 || c.i > board.Width() - 2 || c.j > board.Height() - 2 ||
        !board.IsSlot(c.i, c.j))
        return {};
    std::vector<Coords> patch{c};
    for (auto [ni, nj] : HexNeighbours(c.i, c.j, board.Width(), board.Height())) {
        if (!board.IsSlot(ni, nj)) return {};
        patch.emplace_back(ni, nj);
    }
    return patch;
}

// Tries three ways in turn: random centres with a cell on them, a scan in board order, and last
// whatever surrounds the cell nearest the field's middle. Only the last can return fewer than
// seven slots.
Patch FindPatch(const Board& board, Random& random) {
    const int w = board.Width(), h = board.Height();
    Patch patch;
    // The draw keeps a centre off the outer lines, so all six neighbours lie inside the grid.
    if (w >= 3 && h >= 3) {
        for (int draw = 0; draw < kPatchDraws; ++draw) {
            // Range leaves out its upper end, so on a width of 5 this draws 1 to 3.
            const int i = random.Range(1, w - 1);
            const int j = random.Range(1, h - 1);
            if (!board.HasCell(i, j) || !board.IsSlot(i, j)) continue;
            patch.slots = PatchAround(board, {i, j});
            if (!patch.slots.empty()) {
                patch.found = Patch::Found::Drawn;
                return patch;
            }
        }
        // Rare centres: the first in board order, one with a cell on it if there is one.
        for (bool needsCell : {true, false})
            for (int i = 1; i < w - 1; ++i)
                for (int j = 1; j < h - 1; ++j) {
                    // The second pass drops this condition and accepts an empty centre.
                    if (needsCell && !board.HasCell(i, j)) continue;
                    patch.slots = PatchAround(board, {i, j});
                    if (!patch.slots.empty()) {
                        patch.found = Patch::Found::FirstInOrder;
                        return patch;
                    }
                }
    }

    // The middle is the mean place of the slots, not of the grid, so holes shift it.
    float mx = 0, my = 0;
    int slots = 0;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j)
            if (board.IsSlot(i, j)) {
                auto [x, y] = hex::SlotPlace(i, j);
                mx += x, my += y;
                ++slots;
            }
    if (slots > 0) mx /= static_cast<float>(slots), my /= static_cast<float>(slots);
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            if (!board.HasCell(i, j)) continue;
            auto [x, y] = hex::SlotPlace(i, j);
            const float d = std::hypot(x - mx, y - my);
            // Strictly nearer, so among equally near cells the first in board order stays.
            if (d < best) {
                best = d;
                patch.slots = {Coords(i, j)};
            }
        }
    // Reached only when the board holds no cell at all.
    if (patch.slots.empty()) return patch;
    // A copy, not a reference: the appends below may reallocate the list it comes from.
    const Coords centre = patch.slots.front();
    // Holes are skipped here instead of ruling the patch out.
    for (auto [ni, nj] : HexNeighbours(centre.i, centre.j, w, h))
        if (board.IsSlot(ni, nj)) patch.slots.emplace_back(ni, nj);
    patch.found = Patch::Found::AroundMiddle;
    return patch;
}

// Lists what turns the board into the snapshot, in board order, without touching the board. A bad
// value throws before any list is returned, so a caller never applies half an undo.
std::vector<SlotChange> UndoChanges(const Board& board, const Grid<int>& snapshot) {
    if (snapshot.Width() != board.Width() || snapshot.Height() != board.Height())
        throw std::invalid_argument("UndoField: a snapshot of " + std::to_string(snapshot.Width()) +
                                    " x " + std::to_string(snapshot.Height()) + " for a board of " +
                                    std::to_string(board.Width()) + " x " +
                                    std::to_string(board.Height()));
    std::vector<SlotChange> changes;
    for (int i = 0; i < board.Width(); ++i)
        for (int j = 0; j < board.Height(); ++j) {
            const int v = snapshot.At(i, j);
            if (v != 0 && !board.IsSlot(i, j))
                throw std::invalid_argument("UndoField: a value for " + Where({i, j}) +
                                            ", where there is no slot");
            if (v < 0)
                throw std::invalid_argument("UndoField: the value " + std::to_string(v) + " for " +
                                            Where({i, j}));
            const bool cell = board.HasCell(i, j);
            // A cell present on both sides is listed even when its value is the same; a slot empty
            // on both sides gives no entry.
            if (cell && v != 0)
                changes.push_back({{i, j}, v, SlotChange::Kind::Revalue});
            else if (!cell && v != 0)
                changes.push_back({{i, j}, v, SlotChange::Kind::Place});
            else if (cell)
                changes.push_back({{i, j}, 0, SlotChange::Kind::Remove});
        }
    return changes;
}

}  // namespace rules
