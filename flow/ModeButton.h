// A mode button on the main screen: starts the field of its shape.
#pragma once

#include "board/FieldType.h"
#include "engine/Component.h"

class ModeButton : public engine::Component {
public:
    // --- Scene ---
    Shape thisShape = Shape::Hexagon;

    void ChooseField();

protected:
    // Joins the click listeners of the button on its own object.
    void Start() override;
};
