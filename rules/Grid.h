// A width × height table indexed [i, j], the shape of every board array: i is the layout line
// (along x), j the character position (along y). Every access is bounds-checked.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

template <class T>
class Grid {
public:
    Grid() = default;
    Grid(int width, int height, const T& fill = T{}) : width_(width), height_(height) {
        if (width < 0 || height < 0)
            throw std::invalid_argument("Grid: negative size " + std::to_string(width) + " x " +
                                        std::to_string(height));
        data_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                     Slot{fill});
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool InBounds(int i, int j) const { return i >= 0 && i < width_ && j >= 0 && j < height_; }

    T& At(int i, int j) { return data_[Index(i, j)].value; }
    const T& At(int i, int j) const { return data_[Index(i, j)].value; }

    bool operator==(const Grid&) const = default;

private:
    // A wrapper, so that Grid<bool> hands out real references rather than std::vector<bool>'s
    // bit proxies.
    struct Slot {
        T value;
        bool operator==(const Slot&) const = default;
    };

    std::size_t Index(int i, int j) const {
        if (!InBounds(i, j))
            throw std::out_of_range("Grid: (" + std::to_string(i) + ", " + std::to_string(j) +
                                    ") is outside " + std::to_string(width_) + " x " +
                                    std::to_string(height_));
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(height_) +
               static_cast<std::size_t>(j);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<Slot> data_;
};
