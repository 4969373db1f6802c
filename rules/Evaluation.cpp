// The features are counted over a flat copy of the board's values: one pass for the pairs, one
// flood per group and per free region.
#include "rules/Evaluation.h"

#include "rules/HexGeometry.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <string>

namespace rules {

// Keys not named keep the defaults of EvalWeights, so empty text returns them unchanged. A key
// given twice takes its last value.
EvalWeights ParseWeights(std::string_view text) {
    EvalWeights w;
    struct Key {
        std::string_view name;
        double EvalWeights::*field;
    };
    const Key keys[] = {{"free", &EvalWeights::freeSlots},     {"near", &EvalWeights::nearMerges},
                        {"ready", &EvalWeights::readyMerges},  {"pairs", &EvalWeights::equalPairs},
                        {"ladder", &EvalWeights::ladderPairs}, {"pockets", &EvalWeights::pockets},
                        {"loss", &EvalWeights::loss}};
    const std::string choices = "free, near, ready, pairs, ladder, pockets, loss";
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // The rest after the comma is cut off before the item is checked. A trailing comma leaves
        // nothing and ends the loop, while an empty item before a comma has no known name and
        // throws.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t equals = item.find('=');
        const std::string_view name = item.substr(0, equals);
        const Key* key = nullptr;
        for (const Key& k : keys)
            if (k.name == name) key = &k;
        // Must come before the number is cut out: without an equals sign, equals is npos and
        // equals + 1 would wrap to 0.
        if (key == nullptr || equals == std::string_view::npos)
            throw std::invalid_argument("--eval takes KEY=NUMBER,... with the keys " + choices +
                                        ", not '" + std::string(item) + "'");
        const std::string number(item.substr(equals + 1));
        std::size_t used = 0;
        double value = 0;
        try {
            value = std::stod(number, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // stod stops at the first character it cannot use, so "1.5x" reads 3 of 4 characters and
        // is refused. The empty test is needed for "free=", where both lengths are 0.
        if (number.empty() || used != number.size())
            throw std::invalid_argument("--eval: '" + std::string(name) +
                                        "' takes a number, not '" + number + "'");
        w.*(key->field) = value;
    }
    return w;
}

void Evaluator::Prepare(const rules::Board& board) {
    // The neighbour table depends only on the grid's size, so boards of the same size share it.
    // Which positions are slots may differ, as Measure reads that anew each time.
    if (board.Width() == width_ && board.Height() == height_) return;
    width_ = board.Width();
    height_ = board.Height();
    const auto size = static_cast<std::size_t>(width_ * height_);
    // Position (i, j) is index i * height_ + j throughout. Neighbours fill the six places from the
    // front and -1 fills the rest, so a loop may stop at the first -1.
    neighbours_.assign(size, {-1, -1, -1, -1, -1, -1});
    for (int i = 0; i < width_; ++i)
        for (int j = 0; j < height_; ++j) {
            std::size_t n = 0;
            for (auto [ni, nj] : HexNeighbours(i, j, width_, height_))
                neighbours_[static_cast<std::size_t>(i * height_ + j)][n++] = ni * height_ + nj;
        }
    values_.resize(size);
    mark_.resize(size);
}

// Works in buffers kept between calls to avoid allocating for each board, so one Evaluator must
// not measure two boards at the same time.
Features Evaluator::Measure(const rules::Board& board, int identicCells) {
    Prepare(board);
    // -1 where there is no slot, 0 on a free one.
    for (int i = 0; i < width_; ++i)
        for (int j = 0; j < height_; ++j)
            values_[static_cast<std::size_t>(i * height_ + j)] =
                board.IsSlot(i, j) ? board.Value(i, j) : -1;
    Features f;
    f.freeSlots = board.FieldCells() - board.CellsOnField();
    for (std::size_t k = 0; k < values_.size(); ++k) {
        const int v = values_[k];
        if (v <= 0) continue;
        for (int n : neighbours_[k]) {
            if (n < static_cast<int>(k)) continue;  // each pair once; -1 ends up here too
            const int w = values_[static_cast<std::size_t>(n)];
            if (w == v) ++f.equalPairs;
            // The test for w > 0 keeps a 1 beside a free slot, stored as 0, from counting as a
            // ladder pair.
            if (w > 0 && (w == v + 1 || w + 1 == v)) ++f.ladderPairs;
        }
    }
    // Floods: groups of equal cells, and regions of free slots.
    std::fill(mark_.begin(), mark_.end(), 0);
    // Zeroes the totals but keeps the length, which grows to the highest value met so far.
    perValue_.assign(perValue_.size(), 0);
    nearValues_.clear();
    int regions = 0;
    for (std::size_t k = 0; k < values_.size(); ++k) {
        const int v = values_[k];
        if (v < 0 || mark_[k] != 0) continue;
        int size = 0;
        bool besideFree = false;
        stack_.assign(1, static_cast<int>(k));
        // Marked when pushed, not when popped, so a cell reached from two sides is stacked and
        // counted once.
        mark_[k] = 1;
        while (!stack_.empty()) {
            const auto at = static_cast<std::size_t>(stack_.back());
            stack_.pop_back();
            ++size;
            for (int n : neighbours_[at]) {
                if (n < 0) break;
                const auto m = static_cast<std::size_t>(n);
                if (values_[m] == 0) besideFree = true;
                if (values_[m] != v || mark_[m] != 0) continue;
                mark_[m] = 1;
                stack_.push_back(n);
            }
        }
        if (v == 0) {
            ++regions;
            continue;
        }
        if (perValue_.size() <= static_cast<std::size_t>(v))
            perValue_.resize(static_cast<std::size_t>(v) + 1, 0);
        perValue_[static_cast<std::size_t>(v)] += size;
        // One cell short of identicCells, with a free slot touching the group. With identicCells
        // at 3, a pair beside a free slot counts, and a pair closed in on all sides does not.
        if (size == identicCells - 1 && besideFree) {
            ++f.nearMerges;
            nearValues_.push_back(v);
        }
    }
    // Waits until the floods are done, because only then are the totals per value complete. With
    // identicCells at 3, a near pair of 4s is ready when the board holds at least a third 4,
    // wherever it lies.
    for (int v : nearValues_)
        if (perValue_[static_cast<std::size_t>(v)] > identicCells - 1) ++f.readyMerges;
    // The first free region is not a pocket, so three regions give 2, and a full board with none
    // gives 0.
    f.pockets = regions > 1 ? regions - 1 : 0;
    return f;
}

double Evaluator::Worth(const rules::Board& board, int identicCells, const EvalWeights& w) {
    const Features f = Measure(board, identicCells);
    // A weight's sign decides whether its feature raises or lowers the worth; w.loss takes no part
    // in this sum.
    return w.freeSlots * f.freeSlots + w.nearMerges * f.nearMerges + w.readyMerges * f.readyMerges +
           w.equalPairs * f.equalPairs + w.ladderPairs * f.ladderPairs + w.pockets * f.pockets;
}

}  // namespace rules
