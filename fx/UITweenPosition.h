// Tweens the world position of the object; with `local` the path is relative to where the
// object stands when the run starts.
#pragma once

#include "engine/Math.h"
#include "fx/UITweenBase.h"

class UITweenPosition : public UITweenBase {
public:
    engine::Vec3 from;
    engine::Vec3 to;
    // from and to are offsets from the start position.
    bool local = true;
    bool resetStartPositionOnPlay = false;

    void Play(bool playForward, bool immd) override;

protected:
    // Records the start position: on every enable and every play, so every loop cycle too.
    void Init() override;
    void ApplyValue() override;

private:
    engine::Vec3 _startPos;
};
