// The combo banner: shows one of its sprites at random each time it comes up and hides itself
// when its tween ends.
#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace engine {
class Image;
struct Sprite;
}  // namespace engine

class UITweenRectPosition;

class ComboText : public engine::Component {
public:
    // --- Scene ---
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    engine::Image* textImage = nullptr;
    // Plays by itself when the object is shown.
    UITweenRectPosition* tweenPosition = nullptr;

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    void StopAnim();

    // The tween armed last; it may sit on another object and go first.
    engine::WeakRef<UITweenRectPosition> armed_;
};
