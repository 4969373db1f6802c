// The coin-gain notice: "+ amount" flying off the merged cell; one of the screen controller's
// pooled texts, which hides itself (back into the pool) when its flight ends.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace engine {
class Text;
}

class UITweenPosition;

class CoinText : public engine::Component {
public:
    // --- Scene ---
    engine::Text* coinsText = nullptr;
    // Plays by itself when the object is shown.
    UITweenPosition* positionTween = nullptr;

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    void CoinUpFinished();

    // The tween armed last; it may sit on another object and go first.
    engine::WeakRef<UITweenPosition> armed_;
};
