// World-position tween.
#include "fx/UITweenPosition.h"

#include "engine/GameObject.h"

// Moves the object in a straight line, recording its position before the base play because that
// call may already apply a value.
void UITweenPosition::Init() { _startPos = gameObject().Position(); }

void UITweenPosition::Play(bool playForward, bool immd) {
    Init();
    if (resetStartPositionOnPlay) _startPos = gameObject().Position();
    UITweenBase::Play(playForward, immd);
}

void UITweenPosition::ApplyValue() {
    float v = engine::Clamp01(_value);
    engine::Vec3 start = _playForward ? from : to;
    engine::Vec3 end = _playForward ? to : from;
    engine::Vec3 p = start + (end - start) * v;
    // Start x 3, offsets 0 to 10 and v 0.5 give x 8.
    if (local) p = p + _startPos;
    gameObject().SetPosition(p);
}
