// The advertising network of tests: records every call, answers the ready checks from two
// flags and lets the test close a shown rewarded video.
#pragma once

#include "services/AdvertisingSdk.h"

#include <string>
#include <vector>

// Every call is one line of text in `calls`, in order.
class RecordingAdvertisingSdk : public AdvertisingSdk {
public:
    std::vector<std::string> calls;
    bool rewardVideoReady = false;
    bool interstitialReady = false;
    BannerExtras lastBannerExtras;

    void Init(const std::string& appId, const std::string& appKey) override {
        calls.push_back("Init " + appId + " " + appKey);
    }
    void AddAutoLoadRewardVideoPlacements(const std::vector<std::string>& ids) override {
        calls.push_back("AddAutoLoadRewardVideoPlacements " + Join(ids));
    }
    void AddAutoLoadInterstitialPlacements(const std::vector<std::string>& ids) override {
        calls.push_back("AddAutoLoadInterstitialPlacements " + Join(ids));
    }
    bool IsRewardVideoReady(const std::string&) const override { return rewardVideoReady; }
    bool IsInterstitialReady(const std::string&) const override { return interstitialReady; }
    void ShowRewardVideo(const std::string& id) override {
        calls.push_back("ShowRewardVideo " + id);
    }
    void ShowInterstitial(const std::string& id) override {
        calls.push_back("ShowInterstitial " + id);
    }
    void LoadBanner(const std::string& id, const BannerExtras& extras) override {
        lastBannerExtras = extras;
        calls.push_back("LoadBanner " + id + " " + std::to_string(extras.width) + "x" +
                        std::to_string(extras.height));
    }
    void ShowBanner(const std::string& id, BannerPosition position) override {
        calls.push_back("ShowBanner " + id +
                        (position == BannerPosition::Top ? " Top" : " Bottom"));
    }
    void ShowBanner(const std::string& id) override { calls.push_back("ShowBanner " + id); }
    void HideBanner(const std::string& id) override { calls.push_back("HideBanner " + id); }
    void RemoveBanner(const std::string& id) override { calls.push_back("RemoveBanner " + id); }

    // What the network does when the player closes the video.
    void CloseRewardVideo(bool rewardGranted) { onRewardVideoClosed.Invoke(rewardGranted); }

private:
    static std::string Join(const std::vector<std::string>& ids) {
        std::string out;
        for (const std::string& id : ids) out += (out.empty() ? "" : ",") + id;
        return out;
    }
};
