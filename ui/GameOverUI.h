// The game-over widget: the heading and crown of a new best score, the continue offer, and the
// score, coin and best-score numbers counted up from 0 each time the screen is shown.
#pragma once

#include <limits>
#include <memory>

#include "engine/Component.h"
#include "engine/Task.h"

namespace engine {
class GameObject;
class Image;
struct Sprite;
class Text;
}  // namespace engine

class GameOverUI : public engine::Component {
public:
    // --- Scene ---
    // The heading above the best score; shows one of the two sprites below.
    engine::Image* topText = nullptr;
    std::shared_ptr<engine::Sprite> bestScoreText;
    std::shared_ptr<engine::Sprite> simpleText;
    engine::GameObject* crown = nullptr;
    engine::GameObject* particles = nullptr;
    // The continue offer group.
    engine::GameObject* continueForAds = nullptr;
    engine::GameObject* adsButton = nullptr;
    engine::GameObject* coinsButton = nullptr;
    // The buttons below the offer; placed at adsOn with the offer and at adsOff without it.
    engine::GameObject* movableGroup = nullptr;
    engine::GameObject* adsOn = nullptr;
    engine::GameObject* adsOff = nullptr;
    // Seconds of each count; 0 or less counts nothing.
    float animTime = 1;
    engine::Text* scoreText = nullptr;
    engine::Text* topScoreText = nullptr;
    engine::Text* coinsText = nullptr;

    // --- State: the numbers on show; they carry over from one game over to the next ---
    int score = 0;
    int coins = 0;
    int topScore = 0;

    // Hides the offer, the crown, the effect and the buttons; run when GAME_OVER is left.
    void Hide();

    // The numbers change only while their counting tasks run.
    double IdleSeconds() const override { return std::numeric_limits<double>::infinity(); }

protected:
    // Listens for the next game, after which a game over counts up again.
    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    // Writes the numbers on show into the labels.
    void Update() override;
    // The counts end with the screen; their pending starts go too.
    void OnDisable() override;

private:
    // A count of the board's number animation on this widget, so hiding the widget ends it.
    void StartCount(int target, int* field);
    // Throws naming the first scene input missing.
    void CheckInputs() const;
    void OnGameGoesOn() { hasCounted_ = false; }

    // This game over has been counted up: shown again (after the shop, or a share) the
    // screen shows its numbers at once instead of counting from zero once more.
    bool hasCounted_ = false;
};
