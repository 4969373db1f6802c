// The focus ring's walk over a board: each arrow to the neighbour that lies its way on the
// screen, over the holes of a field, and nowhere past the edge.
#include "app/KeyboardPlay.h"
#include "engine/sdl/SdlApp.h"
#include "rules/HexGeometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Key;

// A board drawn as rows, the top line the highest row j. A letter is a slot, '.' a hole; even
// rows are drawn one column further right, half a slot as on the board, so a letter sits at
// column 2i (odd rows) or 2i + 1 (even rows).
struct DrawnBoard {
    std::vector<scene::FocusSlot> slots;
    std::vector<char> names;

    explicit DrawnBoard(const std::vector<std::string>& rows) {
        const int height = static_cast<int>(rows.size());
        for (int line = 0; line < height; ++line) {
            const int j = height - 1 - line;
            const std::string& row = rows[static_cast<std::size_t>(line)];
            for (std::size_t column = 0; column < row.size(); ++column) {
                const char c = row[column];
                if (c == ' ' || c == '.') continue;
                const int i = static_cast<int>(column - (j % 2 == 0 ? 1 : 0)) / 2;
                const hex::Place at = hex::SlotPlace(i, j);
                slots.push_back({i, j, {at.x, at.y}});
                names.push_back(c);
            }
        }
    }

    std::size_t Index(char name) const {
        for (std::size_t k = 0; k < names.size(); ++k)
            if (names[k] == name) return k;
        throw std::logic_error(std::string("no slot ") + name);
    }

    // The name of the slot the key moves to, or '-' for none.
    char Step(char from, Key key) const {
        const std::optional<std::size_t> to = scene::FocusStep(slots, Index(from), key);
        return to ? names[*to] : '-';
    }
};

// d has all six neighbours.
const DrawnBoard kSmall({
    " a b",
    "c d e",
    " f g",
});

struct StepCase {
    char from;
    Key key;
    char to;
};

TEST(FocusStep, EachArrowGoesToTheNeighbourThatLiesItsWay) {
    const std::vector<StepCase> cases = {
        {'d', Key::Left, 'c'},
        {'d', Key::Right, 'e'},
        {'d', Key::Up, 'a'},
        {'d', Key::PageUp, 'b'},
        {'d', Key::Down, 'g'},
        {'d', Key::PageDown, 'f'},
        // Each pair undoes itself.
        {'a', Key::Down, 'd'},
        {'b', Key::PageDown, 'd'},
        {'g', Key::Up, 'd'},
        {'f', Key::PageUp, 'd'},
        // Along a row, and down a diagonal from its end.
        {'a', Key::Right, 'b'},
        {'g', Key::Left, 'f'},
        {'a', Key::PageDown, 'c'},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(kSmall.Step(c.from, c.key), c.to)
            << "from " << c.from << " key " << static_cast<int>(c.key);
}

TEST(FocusStep, StopsAtTheEdgeAndForKeysThatAreNotArrows) {
    const std::vector<StepCase> cases = {
        {'c', Key::Left, '-'},
        {'e', Key::Right, '-'},
        {'b', Key::Up, '-'},
        {'b', Key::PageUp, '-'},
        {'f', Key::Down, '-'},
        {'g', Key::PageDown, '-'},
        // a lies up and to the right of c, not up-left.
        {'c', Key::Up, '-'},
        {'d', Key::Return, '-'},
        {'d', Key::Tab, '-'},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(kSmall.Step(c.from, c.key), c.to)
            << "from " << c.from << " key " << static_cast<int>(c.key);
}

TEST(FocusStep, StepsOverAHoleAlongTheHeadingOnly) {
    // A ring-shaped row: the middle slots are missing; b and c lie nearer than e but off the
    // heading.
    const DrawnBoard ring({
        " a b c",
        "d . . e",
        " f g h",
    });
    EXPECT_EQ(ring.Step('d', Key::Right), 'e');
    EXPECT_EQ(ring.Step('e', Key::Left), 'd');
    // Up-left from g the neighbour is a hole; a lies beyond it on the same heading, b nearer
    // but straight up.
    const DrawnBoard diagonal({
        " a b .",
        ". . . .",
        " . g .",
    });
    EXPECT_EQ(diagonal.Step('g', Key::Up), 'a');
    EXPECT_EQ(diagonal.Step('g', Key::PageUp), '-');
}

TEST(KeyNames, TheGamesKeysBySdlNameAndNothingForOthers) {
    struct NameCase {
        const char* name;
        bool shift;
        std::optional<engine::sdl::KeyAction> action;
    };
    const std::vector<NameCase> cases = {
        {"Right", false, engine::sdl::KeyAction{false, Key::Right}},
        {"PageDown", false, engine::sdl::KeyAction{false, Key::PageDown}},
        {"Return", false, engine::sdl::KeyAction{false, Key::Return}},
        {"Space", false, engine::sdl::KeyAction{false, Key::Space}},
        {"Tab", true, engine::sdl::KeyAction{false, Key::BackTab}},
        {"U", false, engine::sdl::KeyAction{false, Key::U}},
        {"h", false, engine::sdl::KeyAction{false, Key::H}},
        {"I", false, engine::sdl::KeyAction{false, Key::I}},
        {"Escape", false, engine::sdl::KeyAction{true, Key::Return}},
        {"F5", false, std::nullopt},
        {"NoSuchKey", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const NameCase& c : cases) {
        const auto got = engine::sdl::KeyActionForName(c.name, c.shift);
        ASSERT_EQ(got.has_value(), c.action.has_value()) << c.name;
        if (!got) continue;
        EXPECT_EQ(got->back, c.action->back) << c.name;
        if (!got->back) {
            EXPECT_EQ(got->key, c.action->key) << c.name;
        }
    }
}

}  // namespace
