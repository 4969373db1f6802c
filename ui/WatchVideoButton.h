// The shop's "watch a video for coins" button: a rewarded video through the advertising
// manager; watched to the end it pays `reward` coins, closed early or not ready it pays nothing.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"

class AdManager;

class WatchVideoButton : public engine::Component {
public:
    // --- Scene ---
    int reward = 100;  // coins for one video watched to the end
    // Shows the video; without one (or once it is gone) a click only logs.
    engine::WeakRef<AdManager> ads;

    void WatchVideo();

protected:
    // Listens to the button on the same object.
    void Start() override;
};
