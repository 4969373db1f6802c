// A slot tile of the board: knows its board position and, when tapped, moves the selected
// cell to it.
#pragma once

#include "engine/Component.h"

class ButtonController : public engine::Component {
public:
    // The tile's board position, set when the board is built.
    int i = 0;
    int j = 0;

    // The tile's button handler.
    void MovingCell();
};
