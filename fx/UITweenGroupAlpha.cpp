// Canvas-group alpha tween.
#include "fx/UITweenGroupAlpha.h"

#include "engine/GameObject.h"

// Fades a canvas group between two alphas and blocks its interaction from the start of a play.
// Play queues the closing step on OnFinished, then leaves the timing to the base, which returns
// through ApplyValue.
void UITweenGroupAlpha::Init() {
    if (!CachedGroup()) Disable();
}

void UITweenGroupAlpha::Play(bool playForward, bool immd) {
    Init();
    if (!_group) return;  // switched off in Init: animates nothing
    _playForward = playForward;
    // Progress 0 is the start of either direction: with from 0 and to 1, a hide begins at alpha 1.
    _value = 0;
    ApplyValue();
    // Lets the base play find the object active, if its parents are, and start the run directly.
    if (!_disabling) gameObject().SetActive(true);
    _group->SetInteractable(false);
    // Handlers accumulate over plays: a hide started before the show ended runs both.
    if (playForward)
        OnFinished.Add([this] { _group->SetInteractable(true); });
    else if (disableOnHide)
        OnFinished.Add([this] { gameObject().SetActive(false); });
    UITweenBase::Play(playForward, immd);
}

bool UITweenGroupAlpha::interactable() const {
    engine::CanvasGroup* group = CachedGroup();
    return group && group->interactable();
}

void UITweenGroupAlpha::SetInteractable(bool value) {
    if (engine::CanvasGroup* group = CachedGroup()) group->SetInteractable(value);
}

void UITweenGroupAlpha::ApplyValue() {
    engine::CanvasGroup* group = CachedGroup();
    if (!group) return;
    float start = _playForward ? from : to;
    float end = _playForward ? to : from;
    group->SetAlpha(engine::Lerp(start, end, engine::Clamp01(_value)));
}

engine::CanvasGroup* UITweenGroupAlpha::CachedGroup() const {
    // A missing group is not remembered, so the next call looks again.
    if (!_group) _group = gameObject().GetComponent<engine::CanvasGroup>();
    return _group;
}
