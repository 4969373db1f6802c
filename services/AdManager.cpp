// The advertising manager.
#include "services/AdManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

// The two callbacks of one rewarded video.
struct AutoAdClosure {
    AdManager::Callback successCallback;
    AdManager::Callback failCallback;

    void OnClosed(bool rewardGranted) const {
        if (rewardGranted) {
            if (successCallback) successCallback();
        } else if (failCallback) {
            failCallback();
        }
    }
};

}  // namespace

void AdManager::Awake() {
    Sdk().Init(settings.appId, settings.appKey);
    engine::Log("初始化sdk");
    gameObject().KeepAcrossScenes();
}

void AdManager::Start() {
    AdvertisingSdk& sdk = Sdk();
    sdk.AddAutoLoadRewardVideoPlacements({settings.激励视频id});
    sdk.AddAutoLoadInterstitialPlacements({settings.插屏广告id});
    // As wide as the canvas, so that in a wide window it stays under the layout it belongs to
    // instead of growing with the window over the buttons.
    sdk.LoadBanner(settings.横幅广告id, BannerExtrasFor(CanvasPixelWidth()));
    ShowBannerAd(false);
}

void AdManager::Update() {
    interval += DeltaTime();
    // Each cycle shows the banner and hides it 30 s later; the next one starts a moment after.
    // Both steps once ran in one frame, and the hide left the banner gone for good.
    if (isBannerCycleHidden) {
        if (interval < kBannerGapSeconds) return;
        interval = 0;
        isBannerCycleHidden = false;
        ShowBannerAd(false);
    } else if (interval >= kBannerCycleSeconds) {
        interval = 0;
        isBannerCycleHidden = true;
        HideBannerAd(false);
    }
}

void AdManager::ShowInterstitialAutoAd() {
    if (InsertAdIsReady())
        Sdk().ShowInterstitial(settings.插屏广告id);
    else
        engine::Log("差评广告未准备好");
}

bool AdManager::InsertAdIsReady() const { return Sdk().IsInterstitialReady(settings.插屏广告id); }

void AdManager::showAutoAd(Callback successCallback, Callback failCallback) {
    auto closure = std::make_shared<AutoAdClosure>(
        AutoAdClosure{std::move(successCallback), std::move(failCallback)});
    if (!RewardAdIsReady()) {
        engine::Log("激励视频广告未准备好,请稍后再试!");
        return;
    }
    // One close per show: a handler left subscribed would pay every earlier video's reward
    // again at each later close, so it removes itself once it has run.
    auto key = std::make_shared<engine::HandlerKey>();
    auto* sdk = &Sdk();
    *key = sdk->onRewardVideoClosed.Add([closure, key, sdk](bool rewardGranted) {
        sdk->onRewardVideoClosed.Remove(*key);
        closure->OnClosed(rewardGranted);
    });
    Sdk().ShowRewardVideo(settings.激励视频id);
}

bool AdManager::RewardAdIsReady() const { return Sdk().IsRewardVideoReady(settings.激励视频id); }

void AdManager::ShowBannerAd(bool isTop) {
    if (isTop)
        Sdk().ShowBanner(settings.横幅广告id, BannerPosition::Top);
    else if (isCleanBanner)
        Sdk().ShowBanner(settings.横幅广告id, BannerPosition::Bottom);
    else
        Sdk().ShowBanner(settings.横幅广告id);
}

void AdManager::HideBannerAd(bool isRemove) {
    if (isRemove)
        Sdk().RemoveBanner(settings.横幅广告id);
    else
        Sdk().HideBanner(settings.横幅广告id);
    isCleanBanner = isRemove;
}

BannerExtras AdManager::BannerExtrasFor(int screenWidth) {
    BannerExtras extras;
    extras.width = screenWidth;
    extras.height = screenWidth * 100 / 640;  // integer division truncates toward zero
    extras.inlineAdaptiveWidth = screenWidth;
    extras.inlineAdaptiveOrientation = BannerOrientation::Current;
    return extras;
}

int AdManager::CanvasPixelWidth() const {
    const int screenWidth = world().GetPlatform().ScreenWidth();
    const long width = std::lround(world().ReferenceSize().x * world().CanvasScale());
    return static_cast<int>(std::clamp<long>(width, 0, screenWidth));
}

AdvertisingSdk& AdManager::Sdk() const {
    if (!sdk) throw std::logic_error("AdManager: no advertising network (sdk) set by the app");
    return *sdk;
}
