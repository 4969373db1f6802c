// Adverts: the advertising manager's start-up, banner cycle and calls against a recording
// network; the house network's readiness, cards and banner; and the shop's video button.
#include "RecordingAdvertisingSdk.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "presentation/AdManager.h"
#include "presentation/HouseAdNetwork.h"
#include "presentation/WatchVideoButton.h"
#include "progress/GameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;
const AdSettings kIds;

std::string Banner(const std::string& call) { return call + " " + kIds.横幅广告id; }

// A world with the advertising manager on a recording network; log lines are kept.
class AdManagerTest : public ::testing::Test {
protected:
    NullPlatform platform;
    World world{&platform};
    RecordingAdvertisingSdk sdk;
    AdManager* manager = nullptr;
    std::vector<std::string> logged;
    LogSink previousSink;

    AdManagerTest() {
        previousSink = SetLogSink([this](LogLevel level, const std::string& line) {
            logged.push_back(line);
            if (level == LogLevel::Error) ADD_FAILURE() << "error logged: " << line;
        });
        platform.width = 640;
    }
    ~AdManagerTest() override { SetLogSink(std::move(previousSink)); }

    // The manager created and started; the calls of its start-up are cleared.
    void Start(bool keepCalls = false) {
        {
            World::BuildScope scope(world);
            manager = &world.CreateObject("AdManager").AddComponent<AdManager>();
            manager->sdk = &sdk;
        }
        world.Step(kFrame);
        if (!keepCalls) sdk.calls.clear();
    }
    bool Logged(const std::string& line) const {
        return std::find(logged.begin(), logged.end(), line) != logged.end();
    }
};

struct BannerCase {
    int screenWidth;
    int bannerHeight;
};

void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.screenWidth << " px wide"; }

class AdManagerStartTest : public AdManagerTest,
                           public ::testing::WithParamInterface<BannerCase> {};

TEST_P(AdManagerStartTest, StartsTheNetworkRegistersBothPlacementsAndShowsAScreenWideBanner) {
    platform.width = GetParam().screenWidth;
    Start(true);
    const std::string size =
        std::to_string(GetParam().screenWidth) + "x" + std::to_string(GetParam().bannerHeight);
    EXPECT_EQ(sdk.calls, (std::vector<std::string>{
                             "Init " + kIds.appId + " " + kIds.appKey,
                             "AddAutoLoadRewardVideoPlacements " + kIds.激励视频id,
                             "AddAutoLoadInterstitialPlacements " + kIds.插屏广告id,
                             Banner("LoadBanner") + " " + size,
                             Banner("ShowBanner") + " Bottom",
                         }));
    EXPECT_EQ(sdk.lastBannerExtras,
              (BannerExtras{GetParam().screenWidth, GetParam().bannerHeight, GetParam().screenWidth,
                            BannerOrientation::Current}));
    EXPECT_TRUE(Logged("初始化sdk"));
    EXPECT_TRUE(manager->gameObject().KeptAcrossScenes());
    EXPECT_TRUE(manager->isCleanBanner);
}

INSTANTIATE_TEST_SUITE_P(AdManager, AdManagerStartTest,
                         ::testing::Values(BannerCase{640, 100}, BannerCase{720, 112},
                                           BannerCase{1080, 168}, BannerCase{6, 0}),
                         [](const auto& info) {
                             return std::to_string(info.param.screenWidth) + "px";
                         });

TEST_F(AdManagerTest, EveryThirtySecondsTheBannerIsShownAndHiddenInTheSameFrame) {
    Start();
    // Frame by frame until the cycle comes; it must bring both calls at once.
    while (sdk.calls.empty() && world.Time() < 31) world.Step(kFrame);
    EXPECT_NEAR(world.Time(), 30 + kFrame, 2 * kFrame);
    EXPECT_EQ(sdk.calls,
              (std::vector<std::string>{Banner("ShowBanner") + " Bottom", Banner("HideBanner")}));
    EXPECT_FALSE(manager->isCleanBanner);
    EXPECT_FLOAT_EQ(manager->interval, 0.0f);

    sdk.calls.clear();
    manager->ShowBannerAd(false);
    EXPECT_EQ(sdk.calls, std::vector<std::string>{Banner("ShowBanner")});

    sdk.calls.clear();
    while (sdk.calls.empty() && world.Time() < 62) world.Step(kFrame);
    EXPECT_NEAR(world.Time(), 60 + 2 * kFrame, 3 * kFrame);
    EXPECT_EQ(sdk.calls, (std::vector<std::string>{Banner("ShowBanner"), Banner("HideBanner")}));
}

TEST_F(AdManagerTest, ThePlainBannerShowGoesToTheBottomOnlyAfterARemoval) {
    struct Case {
        const char* name;
        void (*act)(AdManager&);
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"removed, then shown",
         [](AdManager& m) {
             m.HideBannerAd(true);
             m.ShowBannerAd(false);
         },
         {Banner("RemoveBanner"), Banner("ShowBanner") + " Bottom"}},
        {"hidden, then shown",
         [](AdManager& m) {
             m.HideBannerAd(false);
             m.ShowBannerAd(false);
         },
         {Banner("HideBanner"), Banner("ShowBanner")}},
        {"hidden, then shown at the top",
         [](AdManager& m) {
             m.HideBannerAd(false);
             m.ShowBannerAd(true);
         },
         {Banner("HideBanner"), Banner("ShowBanner") + " Top"}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk.calls.clear();
        c.act(*manager);
        EXPECT_EQ(sdk.calls, c.calls);
    }
}

TEST_F(AdManagerTest, AnInterstitialIsShownOnlyWhenReady) {
    Start();
    manager->ShowInterstitialAutoAd();
    EXPECT_TRUE(sdk.calls.empty());
    EXPECT_TRUE(Logged("差评广告未准备好"));

    sdk.interstitialReady = true;
    manager->ShowInterstitialAutoAd();
    EXPECT_EQ(sdk.calls, std::vector<std::string>{"ShowInterstitial " + kIds.插屏广告id});
}

struct RewardCase {
    const char* name;
    bool ready;
    bool withFail;
    bool rewardGranted;  // how the shown video closes
    int successes;
    int failures;
};

void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class AdManagerRewardTest : public AdManagerTest,
                            public ::testing::WithParamInterface<RewardCase> {};

TEST_P(AdManagerRewardTest, TheVideosCloseDecidesWhichCallbackRuns) {
    const RewardCase& c = GetParam();
    Start();
    sdk.rewardVideoReady = c.ready;
    int successes = 0, failures = 0;
    AdManager::Callback fail;
    if (c.withFail) fail = [&] { ++failures; };
    manager->showAutoAd([&] { ++successes; }, fail);
    EXPECT_EQ(sdk.calls.size(), c.ready ? 1u : 0u);
    EXPECT_EQ(Logged("激励视频广告未准备好,请稍后再试!"), !c.ready);
    sdk.CloseRewardVideo(c.rewardGranted);
    EXPECT_EQ(successes, c.successes);
    EXPECT_EQ(failures, c.failures);
}

INSTANTIATE_TEST_SUITE_P(AdManager, AdManagerRewardTest,
                         ::testing::Values(RewardCase{"NotReady", false, true, true, 0, 0},
                                           RewardCase{"WatchedToTheEnd", true, true, true, 1, 0},
                                           RewardCase{"ClosedEarly", true, true, false, 0, 1},
                                           RewardCase{"ClosedEarlyWithoutFailCallback", true, false,
                                                      false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Kept as the game has always done it: the handler of a shown video stays subscribed.
TEST_F(AdManagerTest, ALaterVideoDoesNotPayTheRewardOfAnEarlierOneAgain) {
    Start();
    sdk.rewardVideoReady = true;
    int first = 0, second = 0;
    manager->showAutoAd([&] { ++first; }, {});
    sdk.CloseRewardVideo(true);
    manager->showAutoAd([&] { ++second; }, {});
    sdk.CloseRewardVideo(true);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(sdk.onRewardVideoClosed.Empty());
}

// --- The house network ---

// The manager on the house network, its layer a root object; 640 x 1136 pixels, so that the
// canvas scale (0.8875) tells pixels from canvas units.
class HouseAdTest : public ::testing::Test {
protected:
    NullPlatform platform;
    World world{&platform};
    HouseAdNetwork* network = nullptr;
    AdManager* manager = nullptr;
    std::vector<bool> closes;

    HouseAdTest() {
        platform.width = 640;
        platform.height = 1136;
        World::BuildScope scope(world);
        GameObject& layer = world.CreateObject("Adverts");
        network = &layer.AddComponent<HouseAdNetwork>();
        network->root = &layer;
        manager = &world.CreateObject("AdManager").AddComponent<AdManager>();
        manager->sdk = network;
        network->onRewardVideoClosed.Add([this](bool granted) { closes.push_back(granted); });
    }

    void StepFor(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i)
            world.Step(kFrame);
    }
    bool RewardReady() const { return network->IsRewardVideoReady(kIds.激励视频id); }
    bool InterstitialReady() const { return network->IsInterstitialReady(kIds.插屏广告id); }
    // The screen pixel of an object's centre.
    Vec2 ScreenOf(const GameObject& o) const { return world.CanvasToScreen(o.Position().xy()); }
};

TEST_F(HouseAdTest, ARewardedVideoGrantsItsRewardOnlyWhenItRunsToTheEnd) {
    world.Step(kFrame);  // the manager registers its placements
    EXPECT_FALSE(RewardReady());
    StepFor(network->loadSeconds);
    ASSERT_TRUE(RewardReady());

    int successes = 0, failures = 0;
    manager->showAutoAd([&] { ++successes; }, [&] { ++failures; });
    ASSERT_TRUE(network->IsShowingRewardVideo());
    EXPECT_FALSE(RewardReady());
    StepFor(network->rewardVideoSeconds - 0.5f);
    EXPECT_TRUE(closes.empty());
    ASSERT_NE(network->Card(), nullptr);
    StepFor(1);
    EXPECT_EQ(closes, std::vector<bool>{true});
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(network->Card(), nullptr);

    // Loaded again a while after the show.
    EXPECT_FALSE(RewardReady());
    StepFor(network->loadSeconds);
    EXPECT_TRUE(RewardReady());
}

TEST_F(HouseAdTest, ARewardedVideoClosedEarlyByItsCloseButtonGrantsNothing) {
    StepFor(2);
    int successes = 0, failures = 0;
    manager->showAutoAd([&] { ++successes; }, [&] { ++failures; });
    StepFor(2);
    GameObject* close = network->Card()->FindDescendant("Close");
    ASSERT_NE(close, nullptr);
    world.QueueTap(ScreenOf(*close));
    world.Step(kFrame);
    EXPECT_EQ(closes, std::vector<bool>{false});
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
    // Its end would have come later; nothing more arrives.
    StepFor(network->rewardVideoSeconds);
    EXPECT_EQ(closes.size(), 1u);
}

TEST_F(HouseAdTest, AnInterstitialClosesOnATapAnywhereOrByItselfAndRewardsNothing) {
    StepFor(2);
    ASSERT_TRUE(InterstitialReady());
    manager->ShowInterstitialAutoAd();
    ASSERT_NE(network->Card(), nullptr);
    EXPECT_FALSE(RewardReady());  // one advert at a time
    world.QueueTap({20, 20});
    world.Step(kFrame);
    EXPECT_EQ(network->Card(), nullptr);

    StepFor(network->loadSeconds + kFrame);
    manager->ShowInterstitialAutoAd();
    ASSERT_NE(network->Card(), nullptr);
    StepFor(network->interstitialSeconds + kFrame);
    EXPECT_EQ(network->Card(), nullptr);
    EXPECT_TRUE(closes.empty());
}

TEST_F(HouseAdTest, TheBannerSpansTheScreenAtTheBottomAndMovesToTheTopWhenAsked) {
    world.Step(kFrame);
    GameObject* banner = network->Banner();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->ActiveInHierarchy());
    // 640 px wide: 100 px high, flush with the bottom edge.
    auto edges = [&] {
        float scale = world.CanvasScale();
        Vec2 centre = ScreenOf(*banner);
        Vec2 half = banner->Size() * (scale / 2);
        return std::vector<float>{centre.x - half.x, centre.x + half.x, centre.y - half.y,
                                  centre.y + half.y};
    };
    std::vector<float> bottom = edges();
    EXPECT_NEAR(bottom[0], 0, 0.5f);
    EXPECT_NEAR(bottom[1], 640, 0.5f);
    EXPECT_NEAR(bottom[2], 1036, 0.5f);
    EXPECT_NEAR(bottom[3], 1136, 0.5f);
    auto* label = banner->FindDescendant("Label")->GetComponent<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), HouseAdNetwork::kBannerText);

    manager->HideBannerAd(false);
    EXPECT_FALSE(banner->ActiveSelf());
    manager->ShowBannerAd(false);
    EXPECT_TRUE(banner->ActiveSelf());
    EXPECT_EQ(edges(), bottom);

    manager->ShowBannerAd(true);
    std::vector<float> top = edges();
    EXPECT_NEAR(top[2], 0, 0.5f);
    EXPECT_NEAR(top[3], 100, 0.5f);

    manager->HideBannerAd(true);
    world.Step(kFrame);
    EXPECT_EQ(network->Banner(), nullptr);
    manager->ShowBannerAd(false);
    ASSERT_NE(network->Banner(), nullptr);
    banner = network->Banner();
    EXPECT_NEAR(edges()[3], 1136, 0.5f);
}

// --- The shop's video button ---

struct WatchCase {
    const char* name;
    bool ready;
    int reward;          // the designer's setting
    bool rewardGranted;  // how the video closes
    int coins;           // from 40
};

void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

class WatchVideoTest : public AdManagerTest, public ::testing::WithParamInterface<WatchCase> {
protected:
    PreferenceStore prefs;

    WatchVideoTest() { GameData::UsePreferences(&prefs); }
    ~WatchVideoTest() override { GameData::UsePreferences(nullptr); }
};

TEST_P(WatchVideoTest, AVideoWatchedToTheEndPaysTheRewardAndNothingElseDoes) {
    const WatchCase& c = GetParam();
    prefs.SetInt(GameData::coinsKey, 40);
    Start();
    {
        World::BuildScope scope(world);
        GameObject& object = world.CreateObject("WatchVideo");
        object.AddComponent<Button>();
        object.AddComponent<WatchVideoButton>().reward = c.reward;
    }
    world.Step(kFrame);
    sdk.rewardVideoReady = c.ready;
    world.FindObject("WatchVideo")->RequireComponent<Button>().Click();
    EXPECT_EQ(sdk.calls.size(), c.ready ? 1u : 0u);
    sdk.CloseRewardVideo(c.rewardGranted);
    EXPECT_EQ(GameData::coins(), c.coins);
}

INSTANTIATE_TEST_SUITE_P(WatchVideoButton, WatchVideoTest,
                         ::testing::Values(WatchCase{"WatchedToTheEnd", true, 100, true, 140},
                                           WatchCase{"DesignerReward", true, 250, true, 290},
                                           WatchCase{"ClosedEarly", true, 100, false, 40},
                                           WatchCase{"NotReady", false, 100, true, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
