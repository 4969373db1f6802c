// Anchored-position tween.
#include "fx/UITweenRectPosition.h"

#include "engine/GameObject.h"

// Slides the object between two anchored positions, recording where it stands before the base
// play, which may already move it.
void UITweenRectPosition::Init() { _startPos = engine::Vec3(gameObject().AnchoredPosition()); }

void UITweenRectPosition::Play(bool playForward, bool immd) {
    Init();
    if (resetStartPositionOnPlay) _startPos = engine::Vec3(gameObject().AnchoredPosition());
    UITweenBase::Play(playForward, immd);
}

void UITweenRectPosition::ApplyValue() {
    float v = _value;
    engine::Vec2 start = (_playForward ? from : to).xy();
    engine::Vec2 end = (_playForward ? to : from).xy();
    // The weights also hold outside 0..1: from 0 to 100, progress 1.1 gives 110.
    engine::Vec2 p = start * (1 - v) + end * v;
    if (local) p = p + _startPos.xy();
    gameObject().SetAnchoredPosition(p);
}
