// Mode selection: the registry of playable field layouts, and the choice of one by its shape,
// which hands it to the game manager.
#pragma once

#include <deque>

#include "board/FieldType.h"
#include "engine/Component.h"

class ModeController : public engine::Component {
public:
    // --- Scene ---
    // The layouts offered, in the order they are searched.
    Field fields;

    // Searched from the front; every start of a controller appends its layouts and nothing
    // clears it, so earlier copies keep winning. A deque, because the game manager keeps a
    // reference to the chosen entry and appending must not move the others.
    static inline std::deque<FieldType> currentModefields;

    // Starts the first registered layout of that shape; nothing without one.
    static void GetCurrentShape(Shape shape);

protected:
    void Start() override;
};
