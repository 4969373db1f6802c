// The advertising network of the desktop build: our own "house adverts" for Vexalon, drawn by
// the game's renderer through scene objects under an advert layer. A banner strip at the top
// or bottom of the window, an interstitial card that closes by itself or on a tap, and a
// rewarded video that is a countdown card: run to the end it grants the reward, closed early it
// does not. Every placement is ready a short load after it was registered or last shown.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "services/AdvertisingSdk.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Text;
}

class HouseAdNetwork : public engine::Component, public AdvertisingSdk {
public:
    // --- Scene ---
    // The advert layer, at the canvas origin, unscaled and drawn above the game; this
    // component's own object when missing.
    engine::WeakRef<engine::GameObject> root;
    float loadSeconds = 1.5f;       // game time from registration or the end of a show
    float interstitialSeconds = 4;  // an interstitial closes by itself after this
    float rewardVideoSeconds = 5;   // the countdown a reward needs

    void Init(const std::string& appId, const std::string& appKey) override;
    void AddAutoLoadRewardVideoPlacements(const std::vector<std::string>& placementIds) override;
    void AddAutoLoadInterstitialPlacements(const std::vector<std::string>& placementIds) override;
    bool IsRewardVideoReady(const std::string& placementId) const override;
    bool IsInterstitialReady(const std::string& placementId) const override;
    void ShowRewardVideo(const std::string& placementId) override;
    void ShowInterstitial(const std::string& placementId) override;
    void LoadBanner(const std::string& placementId, const BannerExtras& extras) override;
    void ShowBanner(const std::string& placementId, BannerPosition position) override;
    void ShowBanner(const std::string& placementId) override;
    void HideBanner(const std::string& placementId) override;
    void RemoveBanner(const std::string& placementId) override;

    // What is on the screen now, for the app's checks and for tests.
    engine::GameObject* Banner() const { return banner_.Get(); }
    engine::GameObject* Card() const { return card_.Get(); }
    bool IsShowingRewardVideo() const { return card_ && showingReward_; }
    // Closes the card as its close control does; a rewarded video closed so grants nothing.
    void CloseCard();

    static constexpr const char* kBannerText = "Vexalon \u2014 play every field!";

    // A shown card counts down every frame; otherwise nothing here moves by itself.
    double IdleSeconds() const override;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    enum class Kind { RewardVideo, Interstitial };
    using Key = std::pair<Kind, std::string>;

    bool IsReady(Kind kind, const std::string& placementId) const;
    void Register(Kind kind, const std::vector<std::string>& placementIds);
    engine::GameObject& Layer() const;
    // Screen pixels to canvas units.
    float ToCanvas(float pixels) const;
    void PlaceBanner(BannerPosition position);
    void BuildBanner();
    // The dimmed screen (card_) with a panel on it; returns the panel.
    engine::GameObject& BuildCard(const std::string& title, const std::string& line);
    // Whole seconds left, on the rewarded card.
    void ShowCountdown() const;
    void EndShow(bool rewardGranted);

    std::map<Key, float> readyAt_;  // game time; registered placements only
    std::string appId_;

    std::string bannerPlacement_;
    BannerExtras bannerExtras_;
    bool bannerLoaded_ = false;
    BannerPosition bannerPosition_ = BannerPosition::Bottom;
    engine::WeakRef<engine::GameObject> banner_;

    engine::WeakRef<engine::GameObject> card_;
    engine::WeakRef<engine::Text> countdown_;
    Key showing_;
    bool showingReward_ = false;
    float showEndsAt_ = 0;
};
