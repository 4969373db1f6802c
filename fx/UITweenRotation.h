// Tweens the world Euler angles (degrees) of the object, component by component, without
// wrapping at 360.
// The scene attaches none; this variant of the tween family stays for designers to attach.
#pragma once

#include "engine/Math.h"
#include "fx/UITweenBase.h"

class UITweenRotation : public UITweenBase {
public:
    engine::Vec3 from;
    engine::Vec3 to;

protected:
    void ApplyValue() override;
};
