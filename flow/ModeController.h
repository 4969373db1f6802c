// Mode selection: the registry of playable field layouts, and the choice of one by its shape,
// which hands it to the game manager.
#pragma once

#include <deque>

#include "progress/FieldType.h"
#include "engine/Component.h"

class ModeController : public engine::Component {
public:
    // --- Scene ---
    // The layouts offered, in the order they are searched.
    Field fields;

    // Searched from the front; filled from `fields` at start-up. A deque, because the game
    // manager keeps a reference to the chosen entry for as long as the scene lives.
    std::deque<FieldType> currentModefields;

    // Starts the first registered layout of that shape; nothing without one.
    void GetCurrentShape(Shape shape);

protected:
    void Start() override;
};
