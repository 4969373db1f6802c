// The coin-gain notice.
#include "ui/CoinText.h"

#include <stdexcept>
#include <string>

#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "fx/UITweenPosition.h"
#include "progress/GameData.h"

void CoinText::OnEnable() {
    if (!coinsText) throw std::logic_error("CoinText: scene input 'coinsText' is not set");
    if (!positionTween) throw std::logic_error("CoinText: scene input 'positionTween' is not set");
    // The gain is read once per showing: a gain of 5 reads "+ 5" for the whole flight.
    coinsText->SetText("+ " + std::to_string(GameData::CoinsUp()));
    // Emptied before the Add below, so a flight cut short before it finished cannot leave the
    // handler registered twice. This drops listeners added by others as well.
    positionTween->OnFinished.Clear();
    positionTween->autoClearCallbacks = false;
    positionTween->OnFinished.Add(this, &CoinText::CoinUpFinished);
    armed_ = positionTween;
}

void CoinText::OnDestroy() {
    // Asked through the weak reference because positionTween is a plain pointer, which would
    // dangle if the tween was destroyed first.
    if (UITweenPosition* tween = armed_.Get())
        tween->OnFinished.Remove(this, &CoinText::CoinUpFinished);
}

void CoinText::CoinUpFinished() {
    // Back at its start, so the next gain flies from where it is placed.
    positionTween->Stop();
    positionTween->OnFinished.Remove(this, &CoinText::CoinUpFinished);
    gameObject().SetActive(false);
}
