// A mode button on the main screen: starts the field of its shape.
#pragma once

#include "progress/FieldType.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "flow/ModeController.h"

class ModeButton : public engine::Component {
public:
    // --- Scene ---
    Shape thisShape = Shape::Hexagon;
    // The registry it chooses from; a click without one (or after it is gone) does nothing.
    engine::WeakRef<ModeController> modes;

    void ChooseField();

protected:
    // Joins the click listeners of the button on its own object.
    void Start() override;
};
