// Mode selection: the registry of playable field layouts, and the choice of one by its shape,
// which hands it to the game manager.
#pragma once

#include <cstdint>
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
    // Starts the daily game of `day` (a rules::DayNumber, drawn from `seed`) on the first
    // registered layout of that shape; nothing without one.
    void PlayDaily(Shape shape, std::uint64_t seed, int day);

protected:
    void Start() override;

private:
    // The entry of that shape, readied for play on the game manager; none without one.
    const FieldType* Ready(Shape shape);
};
