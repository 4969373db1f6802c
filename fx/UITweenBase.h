// The tween base: turns elapsed game time into a progress value through a designer-drawn
// curve, plays forward, backward, once, looped or ping-ponged after an optional delay, starts
// or snaps on enable and disable, and reports the end of a single run through OnFinished.
// Each variant writes the progress onto one visual property in ApplyValue.
#pragma once

#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/Event.h"
#include "engine/Task.h"

class UITweenBase : public engine::Component {
public:
    enum class PlayMode { ONCE = 0, LOOP = 1, PING_PONG = 2 };
    enum class BeginPlay { ON_CALL = 0, ON_ENABLE_FORWARD = 1, ON_ENABLE_REVERSE = 2 };
    enum class OnDisableAction { NONE = 0, RESET_TO_BEGINNING = 1, RESET_TO_END = 2 };

    // Fired when a ONCE run ends, in the order the handlers were added; never in LOOP or
    // PING_PONG.
    engine::Event<> OnFinished;

    // --- Designer settings ---
    PlayMode playMode = PlayMode::ONCE;
    BeginPlay beginPlay = BeginPlay::ON_CALL;
    OnDisableAction onDisableAction = OnDisableAction::NONE;
    float delay = 0;     // seconds before the stepping of every run (every cycle, too)
    float duration = 1;  // seconds of one run; 0 or less plays as an instant run
    engine::AnimationCurve curve;
    // Empties OnFinished after it fired, dropping handlers added while it ran as well.
    bool autoClearCallbacks = true;

    // Starts a run in the given direction; immd snaps a ONCE tween to the start of that
    // direction instead, leaving a run in progress going on. On an inactive object (and not
    // immd) it shows progress 0 forward or 1 reverse, activates the object and lets the
    // enable handling replay the request; an immd play there snaps in every mode.
    virtual void Play(bool playForward, bool immd);
    virtual void PlayForward(bool immd = false) { Play(true, immd); }
    virtual void PlayReverse(bool immd = false) { Play(false, immd); }
    // Ends the run without OnFinished (its handlers stay) and shows the start of the last
    // direction.
    void Stop();
    void Reset(bool toBeginning) { Play(toBeginning, true); }
    // Played since the last Stop; not whether it is animating now.
    bool isPlaying() const { return _isPlaying; }

protected:
    void OnEnable() override;
    void OnDisable() override;

    // Prepares the targets; runs on every enable and at the start of the Play overrides.
    virtual void Init() {}
    // Writes the property from _value and _playForward.
    virtual void ApplyValue() {}
    void Disable() { SetEnabled(false); }

    float _value = 0;  // last progress, the curve's output (may leave 0..1)
    float _startTime = 0;
    bool _playForward = false;
    bool _immediate = false;
    bool _playOnEnable = false;
    bool _isPlaying = false;
    // True while the disable handling runs: the object is on its way out and must not be
    // activated again from there.
    bool _disabling = false;

private:
    engine::Task Evaluate();

    engine::TaskHandle _evaluate;
};
