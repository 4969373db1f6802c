// The game-over widget: what the screen shows each time it comes up, and its three counts.
#include "ui/GameOverUI.h"

#include <stdexcept>
#include <string>

#include "board/GameController.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "flow/GameManager.h"
#include "progress/GameConfig.h"
#include "progress/GameData.h"
#include "rules/Bonus.h"

namespace {

// Shared by the delayed counts, so they all start together half a second after the screen comes
// up.
constexpr float kCountDelaySeconds = 0.5f;

}  // namespace

void GameOverUI::Awake() {
    if (GameManager* manager = GameManager::instance)
        for (State state : {State::IN_GAME, State::PLAY, State::TUTORIAL})
            manager->stateMachine.Configure(state).onEnter.Add(this, &GameOverUI::OnGameGoesOn);
}

// Walks the same states as Awake; one listed there but not here would leave the manager calling a
// destroyed widget.
void GameOverUI::OnDestroy() {
    if (GameManager* manager = GameManager::instance)
        for (State state : {State::IN_GAME, State::PLAY, State::TUTORIAL})
            manager->stateMachine.Configure(state).onEnter.Remove(this, &GameOverUI::OnGameGoesOn);
}

void GameOverUI::OnEnable() {
    // Comes before anything is changed, so a missing input throws while hasCounted_ is still as it
    // was.
    CheckInputs();
    const bool counts = !hasCounted_;
    hasCounted_ = true;
    // Hiding the screen may have cut a count short, and the balance may have changed meanwhile, so
    // the fields take the final values: a score of 120 stopped at 45 shows 120.
    if (!counts) {
        score = GameData::Score();
        coins = GameData::coins();
        topScore = GameData::TopScore();
    }
    if (GameData::IsBestScore() != 0) {
        topText->SetSprite(bestScoreText);
        crown->SetActive(true);
        if (counts)
            Invoke("TopScoreCount", kCountDelaySeconds,
                   [this] { StartCount(GameData::TopScore(), &topScore); });
    } else {
        topText->SetSprite(simpleText);
        crown->SetActive(false);
        topScoreText->SetText(std::to_string(GameData::TopScore()));
    }
    particles->SetActive(true);
    // In this branch the offer shows its coins button and keeps the ads button hidden.
    if (rules::AdContinueAllowed(GameData::continueCounter(), GameConfig::continueForAdsCount)) {
        adsButton->SetActive(false);
        coinsButton->SetActive(true);
        movableGroup->SetPosition(adsOn->Position());
        continueForAds->SetActive(true);
    } else {
        continueForAds->SetActive(false);
        movableGroup->SetPosition(adsOff->Position());
    }
    movableGroup->SetActive(true);
    if (!counts) return;
    // The target is read when the delay ends, not when the screen comes up. Until then Update
    // shows the number left from the previous game over.
    Invoke("CoinsCount", kCountDelaySeconds, [this] { StartCount(GameData::coins(), &coins); });
    Invoke("ScoreCount", kCountDelaySeconds, [this] { StartCount(GameData::Score(), &score); });
}

void GameOverUI::Update() {
    if (scoreText) scoreText->SetText(std::to_string(score));
    if (coinsText) coinsText->SetText(std::to_string(coins));
    // Without a new best the label keeps what was written when the screen came up.
    if (topScoreText && GameData::IsBestScore() != 0)
        topScoreText->SetText(std::to_string(topScore));
}

// Drops the delayed starts. hasCounted_ stays set, so a screen hidden within the first half second
// comes back with final numbers, not a count.
void GameOverUI::OnDisable() { CancelInvoke(); }

// Unlike OnEnable, it accepts unset inputs and skips them.
void GameOverUI::Hide() {
    for (engine::GameObject* object :
         {continueForAds, crown, particles, movableGroup, coinsButton, adsButton})
        if (object) object->SetActive(false);
}

// Each step of the animation writes through `field`, and Update carries it to the label. The
// pointer must outlive the task, as this widget's own members do.
void GameOverUI::StartCount(int target, int* field) {
    GameController* board = GameController::instance;
    if (!board) throw std::logic_error("GameOverUI: no board controller to count with");
    StartCoroutine(board->NumberAnim(0, target, animTime, [field](int value) { *field = value; }),
                   "NumberAnim");
}

// Takes `const void*` so that one check serves every pointer type.
void GameOverUI::CheckInputs() const {
    auto need = [](const void* input, const char* name) {
        if (!input)
            throw std::logic_error(std::string("GameOverUI: scene input '") + name +
                                   "' is not set");
    };
    need(topText, "topText");
    need(crown, "crown");
    need(particles, "particles");
    need(continueForAds, "continueForAds");
    need(adsButton, "adsButton");
    need(coinsButton, "coinsButton");
    need(movableGroup, "movableGroup");
    need(adsOn, "adsOn");
    need(adsOff, "adsOff");
    need(scoreText, "scoreText");
    need(topScoreText, "topScoreText");
    need(coinsText, "coinsText");
}
