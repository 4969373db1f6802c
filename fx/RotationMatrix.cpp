// Rotating texture matrix.
#include "fx/RotationMatrix.h"

#include <stdexcept>
#include <string>

#include "engine/GameObject.h"

namespace {
// Looks up the image once at start, then rebuilds the matrix on each update and hands it to the
// image's material.
const std::string kRotationProperty = "_Rotation";
}  // namespace

void RotationMatrix::Start() {
    _renderer = gameObject().GetComponent<engine::Image>();
    if (!_renderer) {
        // Comes before the throw, as nothing after it would run.
        SetEnabled(false);
        throw std::runtime_error("RotationMatrix on '" + gameObject().Name() + "' has no image");
    }
}

void RotationMatrix::Update() {
    if (!_renderer) return;
    engine::Vec3 p{texPivot.x, texPivot.y, 0};
    // Read from the right: pivot to the origin, turn, shift back. With time 9 and speed 10 that is
    // 90 degrees.
    engine::Mat4 m = engine::Mat4::Translate(p) * engine::Mat4::RotateZ(time * rotationSpeed) *
                     engine::Mat4::Translate(p * -1);
    _renderer->material().SetMatrix(kRotationProperty, m);
}
