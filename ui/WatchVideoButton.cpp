// The shop's rewarded-video button.
#include "ui/WatchVideoButton.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "services/AdManager.h"
#include "progress/GameData.h"

void WatchVideoButton::Start() {
    // The button sits on the same object and goes with it, so the listener is never left over.
    gameObject().RequireComponent<engine::Button>().onClick.Add(this,
                                                                &WatchVideoButton::WatchVideo);
}

void WatchVideoButton::WatchVideo() {
    AdManager* manager = ads.Get();
    if (!manager) {
        engine::LogWarning(DebugName() + ": no advertising manager; no video");
        return;
    }
    // The reward is taken now, by value: the video may close after this button is gone.
    manager->showAutoAd([coins = reward] { GameData::AddCoins(coins); }, {});
}
