// Tweens the anchored position (x and y) of the object. Unlike the other tweens it does not
// clamp the progress, so an overshooting curve overshoots the position.
#pragma once

#include "engine/Math.h"
#include "fx/UITweenBase.h"

class UITweenRectPosition : public UITweenBase {
public:
    // Only x and y are used.
    engine::Vec3 from;
    engine::Vec3 to;
    // from and to are offsets from the start position.
    bool local = true;
    bool resetStartPositionOnPlay = false;

    void Play(bool playForward, bool immd) override;

protected:
    // Records the start anchored position (z = 0) on every enable and every play.
    void Init() override;
    void ApplyValue() override;

private:
    engine::Vec3 _startPos;
};
