// Colour tween.
#include "fx/UITweenColor.h"

// Gathers the graphics on enable and gives them all the same blended colour on each progress step,
// skipping references that have become empty.
void UITweenColor::Init() {
    _graphics.clear();
    for (engine::Graphic* graphic : gameObject().GetComponentsInChildren<engine::Graphic>(false))
        _graphics.emplace_back(graphic);
}

void UITweenColor::ApplyValue() {
    // An overshooting progress such as 1.2 is held at 1.
    float v = engine::Clamp01(_value);
    engine::Color start = _playForward ? from : to;
    engine::Color end = _playForward ? to : from;
    engine::Color c{engine::Lerp(start.r, end.r, v), engine::Lerp(start.g, end.g, v),
                    engine::Lerp(start.b, end.b, v), engine::Lerp(start.a, end.a, v)};
    for (auto& ref : _graphics)
        if (engine::Graphic* graphic = ref.Get()) graphic->SetColor(c);
}
