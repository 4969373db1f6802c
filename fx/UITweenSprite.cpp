// Sprite-sequence tween.
#include "fx/UITweenSprite.h"

#include <stdexcept>
#include <string>

// Finds the image to drive unless one is set, then turns each progress step into a sprite index.
void UITweenSprite::Init() {
    if (!target) target = gameObject().GetComponent<engine::Image>();
}

void UITweenSprite::ApplyValue() {
    engine::Image* image = target.Get();
    // An empty list must leave here, since size() - 1 would wrap round.
    if (!image || sprites.empty()) return;
    float last = static_cast<float>(sprites.size() - 1);
    // Five sprites make last 4, so progress 0.6 gives 2.4 and shows index 2.
    float position = _value * last;
    // Also refuses NaN, before it reaches the integer conversion.
    if (!(position >= 0 && position <= last))
        throw std::out_of_range("UITweenSprite on '" + gameObject().Name() + "': progress " +
                                std::to_string(_value) + " has no sprite");
    const auto& sprite = sprites[static_cast<std::size_t>(position)];  // truncates toward zero
    image->SetEnabled(sprite != nullptr);
    image->SetSprite(sprite);
}
