// The hex geometry of every board: where a slot sits, and its six neighbours in their fixed
// visiting order. Even rows (j = 0, 2, …) sit half a slot further along +x than odd rows, so the
// two diagonal neighbours depend on j. The path search, the merge searches, the second chance,
// the board's placing, the field pictures and the merge animation's headings all rely on it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace hex {

// Slot spacing in board units: along x between columns, along y between rows.
inline constexpr int kSlotW = 34;
inline constexpr int kSlotH = 30;

struct Place {
    float x = 0;
    float y = 0;
};

// Slot (i, j) in board units from slot (0, 0).
constexpr Place SlotPlace(int i, int j) {
    return {static_cast<float>(kSlotW * i + (j % 2 == 0 ? kSlotW / 2 : 0)),
            static_cast<float>(kSlotH * j)};
}

// The six headings from a slot to a neighbour, named as the merge trail is turned: a trail
// drawn pointing one way is turned by 60° per step of this order.
enum class Heading {
    TopRight = 0,
    TopLeft = 1,
    Right = 2,
    BottomLeft = 3,
    BottomRight = 4,
    Left = 5
};

// The heading from slot `from` to its neighbour `to`; none when `to` is not a neighbour.
constexpr std::optional<Heading> HeadingTo(int fromI, int fromJ, int toI, int toJ) {
    const int dj = toJ - fromJ;
    int di = toI - fromI;
    // A diagonal step keeps i on one of the two rows: it counts as the side it leans to.
    if (di == 0) di = (dj == 0 || toJ % 2 != 0) ? -1 : 1;
    if (dj == 1 && di == -1) return Heading::TopLeft;
    if (dj == 1 && di == 1) return Heading::TopRight;
    if (dj == 0 && di == 1) return Heading::Left;
    if (dj == 0 && di == -1) return Heading::Right;
    if (dj == -1 && di == -1) return Heading::BottomLeft;
    if (dj == -1 && di == 1) return Heading::BottomRight;
    return std::nullopt;
}

}  // namespace hex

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
