// The six hex neighbours of a slot in their fixed visiting order. Even rows (j = 0, 2, …) sit
// half a slot further along +x than odd rows, so the two diagonal neighbours depend on j.
// The path search, the merge searches and the second chance all rely on this order.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

// Up to six (i, j) pairs; iterate it directly: `for (auto [ni, nj] : HexNeighbours(...))`.
class NeighbourList {
public:
    using value_type = std::pair<int, int>;
    const value_type* begin() const { return items_.data(); }
    const value_type* end() const { return items_.data() + count_; }
    std::size_t size() const { return count_; }
    const value_type& operator[](std::size_t k) const { return items_.at(k); }

    void Push(int i, int j) { items_.at(count_++) = {i, j}; }

private:
    std::array<value_type, 6> items_{};
    std::size_t count_ = 0;
};

// The neighbours of (i, j) that lie inside a width × height grid, in the order
// (i+1, j), (i−1, j), (i, j+1), (i, j−1), then for odd j (i−1, j−1), (i−1, j+1) and for even
// j (i+1, j+1), (i+1, j−1).
inline NeighbourList HexNeighbours(int i, int j, int width, int height) {
    const bool odd = j % 2 != 0;
    const std::array<std::pair<int, int>, 6> all = {{
        {i + 1, j},
        {i - 1, j},
        {i, j + 1},
        {i, j - 1},
        odd ? std::pair{i - 1, j - 1} : std::pair{i + 1, j + 1},
        odd ? std::pair{i - 1, j + 1} : std::pair{i + 1, j - 1},
    }};
    NeighbourList list;
    for (auto [ni, nj] : all)
        if (ni >= 0 && ni < width && nj >= 0 && nj < height) list.Push(ni, nj);
    return list;
}
