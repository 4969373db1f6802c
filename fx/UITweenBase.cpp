// Timing of every tween: the play request, the Evaluate frame task and the enable handling.
#include "fx/UITweenBase.h"

#include <cmath>
#include <limits>
#include <memory>

#include "engine/GameObject.h"

namespace {

// The platform's approximate equality against zero: only magnitudes below eight times the
// smallest positive float count as zero.
bool IsApproximatelyZero(float v) {
    return std::fabs(v) < 8 * std::numeric_limits<float>::denorm_min();
}

}  // namespace

void UITweenBase::OnEnable() {
    Init();
    if (beginPlay == BeginPlay::ON_ENABLE_FORWARD)
        PlayForward(false);
    else if (beginPlay == BeginPlay::ON_ENABLE_REVERSE)
        PlayReverse(false);
    else if (_playOnEnable)
        Play(_playForward, _immediate);
}

void UITweenBase::OnDisable() {
    struct Flag {
        bool& flag;
        explicit Flag(bool& f) : flag(f) { flag = true; }
        ~Flag() { flag = false; }
    } disabling(_disabling);
    if (onDisableAction == OnDisableAction::RESET_TO_BEGINNING)
        Play(true, true);
    else if (onDisableAction == OnDisableAction::RESET_TO_END)
        Play(false, true);
}

void UITweenBase::Play(bool playForward, bool immd) {
    _playForward = playForward;
    _immediate = immd;
    bool active = gameObject().ActiveInHierarchy();
    if (active || immd) {
        _playOnEnable = false;
        _isPlaying = true;
        // A looping tween would start a run here, but no frame task can run on an inactive
        // object (this is how a disable reset reaches it): it snaps like a ONCE tween.
        if (immd && (playMode == PlayMode::ONCE || !active)) {
            _value = 0;
            ApplyValue();
            return;
        }
        StopCoroutine(_evaluate);
        _evaluate = StartCoroutine(Evaluate(), "Evaluate");
        return;
    }
    _value = playForward ? 0 : 1;
    ApplyValue();
    _playOnEnable = true;
    // Under an inactive parent this changes nothing yet; the request waits for the enable.
    gameObject().SetActive(true);
}

void UITweenBase::Stop() {
    StopAllCoroutines();
    _evaluate = {};
    _isPlaying = false;
    _value = 0;
    ApplyValue();
}

engine::Task UITweenBase::Evaluate() {
    if (!IsApproximatelyZero(delay)) co_await engine::WaitForSeconds(delay);

    _startTime = Time();
    float t = 0;
    while (t <= duration) {
        t = Time() - _startTime;
        _value = curve.Evaluate(duration > 0 ? t / duration : 1.0f);
        ApplyValue();
        co_await engine::NextFrame{};
    }

    switch (playMode) {
        case PlayMode::PING_PONG:
            _playForward = !_playForward;
            Play(_playForward, false);
            break;
        case PlayMode::LOOP:
            Play(_playForward, false);
            break;
        case PlayMode::ONCE: {
            // A handler may destroy this very object; nothing of it may be touched then.
            std::weak_ptr<int> alive = gameObject().LifeToken();
            if (!OnFinished.Empty()) OnFinished.Invoke();
            if (alive.expired()) co_return;
            if (autoClearCallbacks) OnFinished.Clear();
            break;
        }
    }
}
