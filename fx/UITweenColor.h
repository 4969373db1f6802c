// Tweens the colour of every UI graphic (images, raw images, texts) on the object and below.
#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ui.h"
#include "fx/UITweenBase.h"

class UITweenColor : public UITweenBase {
public:
    engine::Color from{1, 1, 1, 1};
    engine::Color to{1, 1, 1, 0};

protected:
    // Gathers the graphics anew on every enable: active objects only.
    void Init() override;
    void ApplyValue() override;

private:
    // Empty until the first enable, so a tween that was never enabled writes nothing.
    std::vector<engine::WeakRef<engine::Graphic>> _graphics;
};
