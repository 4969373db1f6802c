// Tweens the local scale of the object.
#pragma once

#include "engine/Math.h"
#include "fx/UITweenBase.h"

class UITweenScale : public UITweenBase {
public:
    engine::Vec3 from = engine::Vec3::One();
    engine::Vec3 to = engine::Vec3::One();

protected:
    void ApplyValue() override;
};
