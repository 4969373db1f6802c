// The game's one contact with the advertising network: starts it, keeps an interstitial and
// a rewarded video loaded, shows a banner across the game's canvas at its bottom with a
// 30-second cycle, and offers the interstitial, the rewarded video with its two callbacks,
// and the banner calls.
#pragma once

#include "services/AdvertisingSdk.h"
#include "services/MonoSingleton.h"

#include <functional>
#include <string>

// The ids the advertising network issued for this app. The defaults are our own placeholders
// in the network's format (14 lowercase hex digits, the key 33): "ad", zeros and a tag.
struct AdSettings {
    std::string appId = "ad0000000000a1";
    std::string appKey = "ad0000000000000000000000000000ae1";
    std::string 插屏广告id = "ad00000000001c";  // interstitial placement
    std::string 激励视频id = "ad00000000002d";  // rewarded-video placement
    std::string 横幅广告id = "ad00000000003e";  // banner placement
};

class AdManager : public MonoSingleton<AdManager> {
public:
    static constexpr const char* kTypeName = "AdManager";
    using Callback = std::function<void()>;

    // The banner stays up this long, then goes away for a moment and comes back where it was.
    static constexpr float kBannerCycleSeconds = 30;
    static constexpr float kBannerGapSeconds = 1;

    // --- Set by the app before the object is created ---
    AdSettings settings;
    AdvertisingSdk* sdk = nullptr;  // not owned; must outlive the manager

    // The banner was last removed (or never shown): the next plain show puts it at the bottom.
    bool isCleanBanner = true;
    float interval = 0;  // seconds toward the next banner step (its hide, or its show again)
    bool isBannerCycleHidden = false;  // in the gap between two banner cycles

    void ShowInterstitialAutoAd();
    bool InsertAdIsReady() const;
    // Shows the rewarded video when one is ready. When it closes, successCallback runs if the
    // reward was granted, else failCallback (which may be empty). Not ready: only a log line.
    void showAutoAd(Callback successCallback, Callback failCallback);
    bool RewardAdIsReady() const;
    void ShowBannerAd(bool isTop);
    void HideBannerAd(bool isRemove);

    // Pixels: a 640 : 100 banner across the given width, the height truncated.
    static BannerExtras BannerExtrasFor(int screenWidth);
    // Width in screen pixels of the game's canvas as the renderer letterboxes it: the whole
    // screen of a portrait phone, the middle band of a wide window.
    int CanvasPixelWidth() const;

    // The banner cycle is a timer kept in Update.
    double IdleSeconds() const override {
        return interval < kBannerCycleSeconds ? kBannerCycleSeconds - interval : 0;
    }

protected:
    // Replaces the singleton's creation step: starts the network, with no duplicate check.
    void Awake() override;
    // Registers the placements, loads the banner and shows it.
    void Start() override;
    void Update() override;

private:
    AdvertisingSdk& Sdk() const;
};
