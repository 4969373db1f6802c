// Rotation tween.
#include "fx/UITweenRotation.h"

#include "engine/GameObject.h"

// Blends each angle separately, so going from 350 to 10 passes through 180 at half way.
void UITweenRotation::ApplyValue() {
    float v = engine::Clamp01(_value);
    engine::Vec3 start = _playForward ? from : to;
    engine::Vec3 end = _playForward ? to : from;
    gameObject().SetEulerAngles(start + (end - start) * v);
}
