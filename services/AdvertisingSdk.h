// What the game asks of an advertising network: start with the app's id and key, keep
// interstitials and rewarded videos loaded for their placements, show them when ready, report a
// closed rewarded video, and load, place, hide and remove a banner. The app picks the network
// (the house network on a desktop); tests use RecordingAdvertisingSdk (tests/).
#pragma once

#include "engine/Event.h"

#include <string>
#include <vector>

// Where a banner is placed on the screen.
enum class BannerPosition { Top, Bottom };

// The orientation an adaptive banner is laid out for.
enum class BannerOrientation { Current, Portrait, Landscape };

// The extras a banner is loaded with. Pixels of the screen.
struct BannerExtras {
    int width = 0;
    int height = 0;
    int inlineAdaptiveWidth = 0;
    BannerOrientation inlineAdaptiveOrientation = BannerOrientation::Current;

    bool operator==(const BannerExtras&) const = default;
};

class AdvertisingSdk {
public:
    virtual ~AdvertisingSdk() = default;

    // Raised when a rewarded video closes; true when the reward was granted (watched to the
    // end), false when it was closed early.
    engine::Event<bool> onRewardVideoClosed;

    virtual void Init(const std::string& appId, const std::string& appKey) = 0;

    // The network keeps an advert of each placement loaded from now on.
    virtual void AddAutoLoadRewardVideoPlacements(const std::vector<std::string>& placementIds) = 0;
    virtual void AddAutoLoadInterstitialPlacements(
        const std::vector<std::string>& placementIds) = 0;

    virtual bool IsRewardVideoReady(const std::string& placementId) const = 0;
    virtual bool IsInterstitialReady(const std::string& placementId) const = 0;
    // Showing what is not ready is the network's matter; nothing is reported.
    virtual void ShowRewardVideo(const std::string& placementId) = 0;
    virtual void ShowInterstitial(const std::string& placementId) = 0;

    virtual void LoadBanner(const std::string& placementId, const BannerExtras& extras) = 0;
    virtual void ShowBanner(const std::string& placementId, BannerPosition position) = 0;
    // Shows the banner again where it was last placed.
    virtual void ShowBanner(const std::string& placementId) = 0;
    virtual void HideBanner(const std::string& placementId) = 0;
    virtual void RemoveBanner(const std::string& placementId) = 0;
};
