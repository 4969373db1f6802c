// Scale tween.
#include "fx/UITweenScale.h"

#include "engine/GameObject.h"

// Blends the local scale linearly between both ends, holding progress outside 0..1 at the nearer
// one.
void UITweenScale::ApplyValue() {
    float v = engine::Clamp01(_value);
    engine::Vec3 start = _playForward ? from : to;
    engine::Vec3 end = _playForward ? to : from;
    gameObject().SetLocalScale(start + (end - start) * v);
}
