// Steps a UI image through a sequence of sprites: progress 0 shows the first, 1 the last.
// The scene attaches none; this variant of the tween family stays for designers to attach.
#pragma once

#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Texture.h"
#include "engine/Ui.h"
#include "fx/UITweenBase.h"

class UITweenSprite : public UITweenBase {
public:
    // An empty entry hides the image while it is shown.
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    // Unset: the image on this object, taken on enable.
    engine::WeakRef<engine::Image> target;

protected:
    void Init() override;
    // Ignores the direction. A progress outside 0..1 (an overshooting curve) has no sprite and
    // is refused with std::out_of_range.
    void ApplyValue() override;
};
