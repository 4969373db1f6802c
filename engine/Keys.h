// The keys of keyboard play, apart from any back-end's key codes. The back key (Escape)
// is not among them: it arrives as the world's back press, as a phone's does.
#pragma once

namespace engine {

enum class Key {
    Left,
    Right,
    // Up and Down step to the upper-left and lower-right neighbours; PageUp and PageDown to
    // the upper-right and lower-left ones: a hex slot has six.
    Up,
    Down,
    PageUp,
    PageDown,
    Return,
    Space,
    Tab,
    BackTab,  // Tab with Shift held
    U,
    H,
    I,
};

}  // namespace engine
