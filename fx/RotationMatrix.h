// Feeds the rotating-texture shader of the UI image on its object: every frame the material
// matrix "_Rotation" turns the texture coordinates by time × rotationSpeed degrees about
// texPivot. Something else (the scene's animation data) moves `time`; this never does.
// The scene attaches none; it stays for designers to attach.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ui.h"

class RotationMatrix : public engine::Component {
public:
    float rotationSpeed = 10;           // degrees per unit of `time`
    engine::Vec2 texPivot{0.5f, 0.5f};  // rotation centre in texture coordinates
    float time = 0;

protected:
    // An object without an image is reported once and the component switches itself off.
    void Start() override;
    void Update() override;

private:
    // On the same object, so it lives as long as this component.
    engine::Image* _renderer = nullptr;
};
