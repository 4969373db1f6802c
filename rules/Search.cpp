// Path, group and link searches over the board's values.
#include "rules/Search.h"

#include "rules/HexGeometry.h"

#include <algorithm>
#include <stdexcept>

namespace rules {

// Breadth first, with parent_ doubling as the visited mark. The start gets no parent here, so it
// stays at -1 unless a free neighbour is expanded and leads back to it.
PathSearch::PathSearch(const Board& board, Coords start)
    : start_(start),
      width_(board.Width()),
      height_(board.Height()),
      parent_(static_cast<std::size_t>(width_ * height_), -1) {
    if (!board.InBounds(start.i, start.j))
        throw std::out_of_range("PathSearch: the start " + Where(start) + " is off the board");
    // Each position enters the queue at most once (when it gets its parent), the start at most
    // twice: a fixed buffer is enough.
    std::vector<Coords> queue;
    queue.reserve(parent_.size() + 1);
    queue.push_back(start);
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const Coords cur = queue[head];
        // The start is exempt because it normally holds the cell that is to move, and would
        // otherwise never be expanded.
        if (!(cur == start) && !board.IsFree(cur.i, cur.j)) continue;
        for (auto [ni, nj] : HexNeighbours(cur.i, cur.j, width_, height_)) {
            int& parent = parent_[static_cast<std::size_t>(ni * height_ + nj)];
            // The first parent stays. The queue runs in order of distance, so a later arrival
            // can't be shorter, and replacing the parent would change which of two equal paths
            // wins.
            if (parent >= 0) continue;
            parent = Index(cur);
            queue.emplace_back(ni, nj);
        }
    }
}

// For the start itself this is true only when it has a free neighbour to be reached back from.
bool PathSearch::Reaches(Coords target) const {
    if (target.i < 0 || target.j < 0 || target.i >= width_ || target.j >= height_)
        throw std::out_of_range("PathSearch: the target " + Where(target) + " is off the board");
    return parent_[static_cast<std::size_t>(Index(target))] >= 0;
}

// Follows the parents from the target back to the start, then reverses the steps. Asking for the
// start itself gives an empty path.
std::vector<Coords> PathSearch::PathTo(Coords target) const {
    if (!Reaches(target)) return {};
    // The start may have been reached again from a neighbour; the walk stops on it first.
    std::vector<Coords> way;
    Coords cur = target;
    while (!(cur == start_)) {
        way.push_back(cur);
        // A path visits no position twice, so more steps than positions means the parents form a
        // loop.
        if (way.size() > parent_.size())
            throw std::logic_error("PathSearch: the path back does not end at the start");
        const int p = parent_[static_cast<std::size_t>(Index(cur))];
        // Undoes Index: with height 5, index 13 is (2, 3).
        cur = Coords(p / height_, p % height_);
    }
    std::reverse(way.begin(), way.end());
    return way;
}

// An occupied target beside the reachable area also yields a path, so a caller that needs a legal
// move must check that the target is free.
std::vector<Coords> FindPath(const Board& board, Coords from, Coords to) {
    if (!board.InBounds(from.i, from.j) || !board.InBounds(to.i, to.j))
        throw std::out_of_range("FindPath: " + Where(from) + " to " + Where(to) +
                                " leaves the board");
    return PathSearch(board, from).PathTo(to);
}

std::optional<Move> FirstReachableMove(const Board& board) {
    for (int i = 0; i < board.Width(); ++i)
        for (int j = 0; j < board.Height(); ++j) {
            if (!board.HasCell(i, j)) continue;
            // One search per cell answers for all its targets.
            const PathSearch search(board, {i, j});
            // Reaches alone is not enough, as it also holds for cells and holes bordering the
            // reachable area.
            for (int k = 0; k < board.Width(); ++k)
                for (int l = 0; l < board.Height(); ++l)
                    if (board.IsFree(k, l) && search.Reaches({k, l})) return Move{{i, j}, {k, l}};
        }
    return std::nullopt;
}

namespace {

// Recurses once per neighbour, so the depth can grow to the size of the group. `seen` uses the i *
// height + j layout.
void Fill(const Board& board, int i, int j, int value, std::vector<bool>& seen,
          std::vector<Coords>& group) {
    const std::size_t k = static_cast<std::size_t>(i * board.Height() + j);
    if (seen[k] || board.Value(i, j) == 0) return;
    // Marked before its value is looked at: a cell of another value is never looked at again.
    seen[k] = true;
    if (board.Value(i, j) != value) return;
    group.emplace_back(i, j);
    for (auto [ni, nj] : HexNeighbours(i, j, board.Width(), board.Height()))
        Fill(board, ni, nj, value, seen, group);
}

}  // namespace

std::vector<Coords> FindGroup(const Board& board, Coords at) {
    std::vector<Coords> group;
    if (!board.InBounds(at.i, at.j) || board.Value(at) == 0) return group;
    std::vector<bool> seen(static_cast<std::size_t>(board.Width() * board.Height()), false);
    Fill(board, at.i, at.j, board.Value(at), seen, group);
    return group;
}

namespace {

// Borrows the board and the group by reference, so it must not outlive the MergeLinks call that
// builds it.
struct Linker {
    const Board& board;
    const std::vector<Coords>& group;
    // Group index by position, -1 outside the group.
    std::vector<int> member;
    // The cell each one flows into, -1 for the survivor and cells not linked yet.
    std::vector<int> into;
    std::vector<Link> links;

    // Links all free neighbours before descending into them. With three mutually adjacent cells 0,
    // 1 and 2, both 1 and 2 flow into 0; descending at once would have sent 2 into 1.
    void From(int current) {
        const Coords at = group[static_cast<std::size_t>(current)];
        std::vector<int> linked;
        for (auto [ni, nj] : HexNeighbours(at.i, at.j, board.Width(), board.Height())) {
            const int nb = member[static_cast<std::size_t>(ni * board.Height() + nj)];
            if (nb < 0) continue;
            // The survivor's own entry stays -1, so the first test is what keeps it from being
            // linked: its neighbours were all linked to it in the first call, and each skips the
            // cell it flows into.
            if (nb != into[static_cast<std::size_t>(current)] &&
                into[static_cast<std::size_t>(nb)] < 0) {
                links.push_back({nb, current});
                into[static_cast<std::size_t>(nb)] = current;
                linked.push_back(nb);
            }
        }
        for (int nb : linked) From(nb);
    }
};

}  // namespace

// Expects a connected group with the survivor first, as FindGroup returns it. A group of n cells
// gives n - 1 links, a single cell none.
std::vector<Link> MergeLinks(const Board& board, const std::vector<Coords>& group) {
    if (group.empty()) return {};
    Linker linker{board,
                  group,
                  std::vector<int>(static_cast<std::size_t>(board.Width() * board.Height()), -1),
                  std::vector<int>(group.size(), -1),
                  {}};
    for (std::size_t k = 0; k < group.size(); ++k)
        linker.member[static_cast<std::size_t>(group[k].i * board.Height() + group[k].j)] =
            static_cast<int>(k);
    linker.From(0);
    return linker.links;
}

}  // namespace rules
