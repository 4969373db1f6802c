// The combo banner.
#include "ui/ComboText.h"

#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Ui.h"
#include "fx/UITweenRectPosition.h"

void ComboText::OnEnable() {
    if (!textImage) throw std::logic_error("ComboText: scene input 'textImage' is not set");
    if (!tweenPosition) throw std::logic_error("ComboText: scene input 'tweenPosition' is not set");
    // Without sprites the image keeps what it shows; the banner still hides at the end.
    if (!sprites.empty())
        textImage->SetSprite(
            sprites[static_cast<std::size_t>(Rng().Range(0, static_cast<int>(sprites.size())))]);
    // A banner hidden before its tween ended still has StopAnim registered; clearing first keeps
    // it to one registration per showing. Listeners from elsewhere go too.
    tweenPosition->OnFinished.Clear();
    tweenPosition->OnFinished.Add(this, &ComboText::StopAnim);
    armed_ = tweenPosition;
}

void ComboText::OnDestroy() {
    // The weak reference yields null once the tween is gone, where the raw tweenPosition would
    // still hold its old address.
    if (UITweenRectPosition* tween = armed_.Get())
        tween->OnFinished.Remove(this, &ComboText::StopAnim);
}

void ComboText::StopAnim() {
    tweenPosition->OnFinished.Remove(this, &ComboText::StopAnim);
    // Hiding the object here lets the next showing run OnEnable again, which picks a new sprite.
    gameObject().SetActive(false);
}
