// Adverts: the advertising manager's start-up, banner cycle and calls against a recording
// network; the house network's readiness, cards and banner; and the shop's video button.
#include "RecordingAdvertisingSdk.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "services/AdManager.h"
#include "services/HouseAdNetwork.h"
#include "ui/WatchVideoButton.h"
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
// Left at its defaults. Start does not touch the manager's own settings, so the calls are expected
// to carry these ids.
const AdSettings kIds;

// The start of a recorded banner call, "HideBanner" and the id for instance; a place such as "
// Bottom" or a size follows where the call has one.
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

    // Takes over the log for the whole test. A line of level Error fails the test even if nothing
    // else checks for it.
    AdManagerTest() {
        previousSink = SetLogSink([this](LogLevel level, const std::string& line) {
            logged.push_back(line);
            if (level == LogLevel::Error) ADD_FAILURE() << "error logged: " << line;
        });
        platform.width = 640;
    }
    // The sink writes into this object, so the former one must be back before the members are
    // destroyed.
    ~AdManagerTest() override { SetLogSink(std::move(previousSink)); }

    // The manager created and started; the calls of its start-up are cleared.
    void Start(bool keepCalls = false) {
        {
            // The network is set inside the scope and before the first step, so the manager finds
            // it when it starts up.
            World::BuildScope scope(world);
            manager = &world.CreateObject("AdManager").AddComponent<AdManager>();
            manager->sdk = &sdk;
        }
        world.Step(kFrame);
        // Lets a test compare against its own calls alone, without those of the start-up.
        if (!keepCalls) sdk.calls.clear();
    }
    bool Logged(const std::string& line) const {
        return std::find(logged.begin(), logged.end(), line) != logged.end();
    }
};

// A screen and the banner expected on it, in pixels. The expected height is the width * 100 / 640
// with the fraction dropped: 1080 gives 168.75, so 168; 338 gives 52; 6 gives 0.
struct BannerCase {
    int screenWidth, screenHeight;
    int bannerWidth, bannerHeight;
};

// GoogleTest finds this by the argument's type and uses it to name the case in a failure; it has
// to stay in the namespace of BannerCase.
void PrintTo(const BannerCase& c, std::ostream* os) {
    *os << c.screenWidth << " x " << c.screenHeight << " px";
}

class AdManagerStartTest : public AdManagerTest,
                           public ::testing::WithParamInterface<BannerCase> {};

TEST_P(AdManagerStartTest, StartsTheNetworkRegistersBothPlacementsAndShowsACanvasWideBanner) {
    // The size is set before Start, because the banner is measured and loaded during the start-up.
    platform.width = GetParam().screenWidth;
    platform.height = GetParam().screenHeight;
    Start(true);
    const std::string size =
        std::to_string(GetParam().bannerWidth) + "x" + std::to_string(GetParam().bannerHeight);
    // Comparing the whole list checks the order as well: Init comes first, then the placements,
    // and the banner is loaded before it is shown.
    EXPECT_EQ(sdk.calls, (std::vector<std::string>{
                             "Init " + kIds.appId + " " + kIds.appKey,
                             "AddAutoLoadRewardVideoPlacements " + kIds.激励视频id,
                             "AddAutoLoadInterstitialPlacements " + kIds.插屏广告id,
                             Banner("LoadBanner") + " " + size,
                             Banner("ShowBanner") + " Bottom",
                         }));
    EXPECT_EQ(sdk.lastBannerExtras,
              (BannerExtras{GetParam().bannerWidth, GetParam().bannerHeight, GetParam().bannerWidth,
                            BannerOrientation::Current}));
    EXPECT_TRUE(Logged("初始化sdk"));
    EXPECT_TRUE(manager->gameObject().KeptAcrossScenes());
    // Still true after the first show; the cycle test below finds it false once the banner has
    // been hidden and shown again.
    EXPECT_TRUE(manager->isCleanBanner);
}

// Portrait screens give the whole width; a wide window only the canvas's band in its middle
// (1280 x 720: 720 x 0.5625 = 405 px; 1000 x 600: 337.5, rounded).
INSTANTIATE_TEST_SUITE_P(
    AdManager, AdManagerStartTest,
    ::testing::Values(BannerCase{640, 1280, 640, 100}, BannerCase{720, 1280, 720, 112},
                      BannerCase{1080, 1920, 1080, 168}, BannerCase{1080, 2340, 1080, 168},
                      BannerCase{6, 1280, 6, 0}, BannerCase{1280, 720, 405, 63},
                      BannerCase{1000, 600, 338, 52}),
    [](const auto& info) {
        // Gives names like 640x1280. GoogleTest allows only letters, digits and underscores here,
        // and no name twice.
        return std::to_string(info.param.screenWidth) + "x" +
               std::to_string(info.param.screenHeight);
    });

// Once both steps of a cycle ran in one frame: the banner was hidden after 30 s for good.
TEST_F(AdManagerTest, TheBannerCycleHidesTheBannerAfterThirtySecondsAndShowsItAgain) {
    Start();
    struct Step {
        float at;  // seconds of game time, about
        std::string call;
    };
    // The first cycle began with the start-up's show at the bottom.
    const std::vector<Step> expected = {
        {30, Banner("HideBanner")},
        {31, Banner("ShowBanner")},
        {61, Banner("HideBanner")},
        {62, Banner("ShowBanner")},
    };
    // The expected times come from 30 s shown and 1 s hidden, so the pattern repeats every 31 s:
    // 30 and 31, then 61 and 62.
    for (const Step& step : expected) {
        // Emptied so that the wait below ends in the first frame with a call. It also gives up a
        // second after the expected time, so a step that does not come fails the test instead of
        // hanging it.
        sdk.calls.clear();
        while (sdk.calls.empty() && world.Time() < step.at + 1) world.Step(kFrame);
        // Each step starts counting afresh in the frame after the last one.
        EXPECT_NEAR(world.Time(), step.at, 6 * kFrame) << step.call;
        // Exactly one call is allowed: a hide and a show in the same frame would make two and fail
        // here.
        EXPECT_EQ(sdk.calls, std::vector<std::string>{step.call}) << "at " << step.at << " s";
    }
    EXPECT_FALSE(manager->isCleanBanner);
}

TEST_F(AdManagerTest, TheBannerIsUpMostOfTheTimeOverFiveMinutes) {
    Start();
    // The start-up has already shown the banner, and Start has cleared that call, so the count
    // begins with it up.
    bool shown = true;
    int frames = 0, shownFrames = 0;
    for (; world.Time() < 300; ++frames) {
        world.Step(kFrame);
        // Goes through the frame's calls in order, so the last one decides whether the banner
        // counts as up in that frame.
        for (const std::string& call : sdk.calls) {
            if (call == Banner("HideBanner")) shown = false;
            // A match at position 0 is a test for the beginning, so shows with " Top" or " Bottom"
            // behind the id count too.
            if (call.rfind(Banner("ShowBanner"), 0) == 0) shown = true;
        }
        sdk.calls.clear();
        shownFrames += shown;
    }
    EXPECT_TRUE(shown);
    // Five minutes are about 18000 frames. A cycle of 30 s in 31 s gives some 17400 shown, and the
    // limit is 18000 * 29 / 31 - 60 = 16778, which leaves room for late frames but not for a
    // banner that stays hidden.
    EXPECT_GT(shownFrames, frames * 29 / 31 - 60)
        << "the banner was up " << shownFrames << " of " << frames << " frames";
}

// The cases run one after another on the same manager. The second therefore also shows that the
// bottom show of the first used up the removal: after a mere hide, the plain show names no place.
TEST_F(AdManagerTest, ThePlainBannerShowGoesToTheBottomOnlyAfterARemoval) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture anything and work through
        // the manager they are given.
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
        // Only the calls are reset between cases; the banner's state carries over.
        sdk.calls.clear();
        c.act(*manager);
        EXPECT_EQ(sdk.calls, c.calls);
    }
}

TEST_F(AdManagerTest, AnInterstitialIsShownOnlyWhenReady) {
    Start();
    // The refusal must leave a line in the log and no call on the network, not even an attempt.
    manager->ShowInterstitialAutoAd();
    EXPECT_TRUE(sdk.calls.empty());
    EXPECT_TRUE(Logged("差评广告未准备好"));

    sdk.interstitialReady = true;
    manager->ShowInterstitialAutoAd();
    EXPECT_EQ(sdk.calls, std::vector<std::string>{"ShowInterstitial " + kIds.插屏广告id});
}

// One way a rewarded video can go, with the number of times each callback is expected to run.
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
    // Stays empty unless the case asks for it, so that an early close without a fail callback is
    // covered as well.
    AdManager::Callback fail;
    if (c.withFail) fail = [&] { ++failures; };
    manager->showAutoAd([&] { ++successes; }, fail);
    EXPECT_EQ(sdk.calls.size(), c.ready ? 1u : 0u);
    EXPECT_EQ(Logged("激励视频广告未准备好,请稍后再试!"), !c.ready);
    // Sent even when no video was shown. In the NotReady case it reports a granted reward, so a
    // handler subscribed by the refused call would show up as a success.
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
    // Two videos in turn, each with its own counter. Were the first handler still subscribed at
    // the second close, it would run again and first would reach 2.
    Start();
    sdk.rewardVideoReady = true;
    int first = 0, second = 0;
    manager->showAutoAd([&] { ++first; }, {});
    sdk.CloseRewardVideo(true);
    manager->showAutoAd([&] { ++second; }, {});
    sdk.CloseRewardVideo(true);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // After both closes no handler is left on the event.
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

    // The scope lasts to the end of the constructor, so network, layer and manager are connected
    // before a test takes its first step. The recorder on the close event sees closes that the
    // manager passes on to no callback.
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
        // Rounds to the nearest whole frame, so 2 s are 120 steps; cutting the fraction off could
        // lose a frame to the inexact 1/60.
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
    // The wait counts from the step above, in which the placements were registered; before it has
    // passed, nothing may be ready.
    StepFor(network->loadSeconds);
    ASSERT_TRUE(RewardReady());

    int successes = 0, failures = 0;
    manager->showAutoAd([&] { ++successes; }, [&] { ++failures; });
    ASSERT_TRUE(network->IsShowingRewardVideo());
    // A running video makes the placement unready, so a second one cannot be started over it.
    EXPECT_FALSE(RewardReady());
    // Stops half a second short of the end, when no close may have come yet. The full second
    // further down then passes the end by half a second.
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
    // The next video needs the full loading time again, counted from the show that has just ended.
    StepFor(network->loadSeconds);
    EXPECT_TRUE(RewardReady());
}

TEST_F(HouseAdTest, ARewardedVideoClosedEarlyByItsCloseButtonGrantsNothing) {
    // Long enough for the start-up and the loading; a loadSeconds of two seconds or more would
    // need a longer wait here.
    StepFor(2);
    int successes = 0, failures = 0;
    manager->showAutoAd([&] { ++successes; }, [&] { ++failures; });
    // By now the close button must be there while the video still runs, so rewardVideoSeconds has
    // to stay above two seconds.
    StepFor(2);
    GameObject* close = network->Card()->FindDescendant("Close");
    ASSERT_NE(close, nullptr);
    // Taps are given in screen pixels and take effect in the next step, hence the conversion and
    // the step after it.
    world.QueueTap(ScreenOf(*close));
    world.Step(kFrame);
    EXPECT_EQ(closes, std::vector<bool>{false});
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
    // Its end would have come later; nothing more arrives.
    StepFor(network->rewardVideoSeconds);
    // Running on past the video's normal end would reveal a timer that still fires and closes it a
    // second time, with a reward.
    EXPECT_EQ(closes.size(), 1u);
}

TEST_F(HouseAdTest, AnInterstitialClosesOnATapAnywhereOrByItselfAndRewardsNothing) {
    StepFor(2);
    ASSERT_TRUE(InterstitialReady());
    manager->ShowInterstitialAutoAd();
    ASSERT_NE(network->Card(), nullptr);
    EXPECT_FALSE(RewardReady());  // one advert at a time
    // A point near a corner of the screen, far from the middle, because a tap anywhere has to
    // close the card.
    world.QueueTap({20, 20});
    world.Step(kFrame);
    EXPECT_EQ(network->Card(), nullptr);

    // The tap used up the loaded advert, so the second show has to wait for the next. The extra
    // frame keeps rounding from leaving the timer just short.
    StepFor(network->loadSeconds + kFrame);
    manager->ShowInterstitialAutoAd();
    ASSERT_NE(network->Card(), nullptr);
    StepFor(network->interstitialSeconds + kFrame);
    EXPECT_EQ(network->Card(), nullptr);
    // Neither way of closing an interstitial may raise the rewarded video's close event.
    EXPECT_TRUE(closes.empty());
}

// The banner spans the game's canvas, not the window: in a wide window it once grew with the
// window's width over the bottom buttons.
struct BannerPlaceCase {
    // Heights count downwards from the top of the window. At 640 x 1136 the canvas is 720 * 0.8875
    // = 639 px wide, which leaves 0.5 px on either side, and the banner's height is 639 * 100 /
    // 640 = 99.8, cut to 99: it reaches from 1037 to 1136.
    const char* name;
    int width, height;                // the window
    float left, right, top, bottom;   // the banner at the bottom, screen pixels
    float topEdgeTop, topEdgeBottom;  // the banner at the top
};

class HouseBannerTest : public HouseAdTest,
                        public ::testing::WithParamInterface<BannerPlaceCase> {};

TEST_P(HouseBannerTest, TheBannerSpansTheCanvasAtItsBottomAndMovesToItsTopWhenAsked) {
    const BannerPlaceCase& c = GetParam();
    // Replaces the size set by the fixture. This must come before the first step, in which the
    // manager starts and has the banner loaded.
    platform.width = c.width;
    platform.height = c.height;
    world.Step(kFrame);
    GameObject* banner = network->Banner();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->ActiveInHierarchy());
    // The banner's edges as left, right, top and bottom in screen pixels; its size is in canvas
    // units and has to be scaled. The pointer is captured by reference, so after banner is set
    // anew the same lambda measures the new one.
    auto edges = [&] {
        float scale = world.CanvasScale();
        Vec2 centre = ScreenOf(*banner);
        Vec2 half = banner->Size() * (scale / 2);
        return std::vector<float>{centre.x - half.x, centre.x + half.x, centre.y - half.y,
                                  centre.y + half.y};
    };
    std::vector<float> bottom = edges();
    EXPECT_NEAR(bottom[0], c.left, 0.01f);
    EXPECT_NEAR(bottom[1], c.right, 0.01f);
    EXPECT_NEAR(bottom[2], c.top, 0.01f);
    EXPECT_NEAR(bottom[3], c.bottom, 0.01f);
    auto* label = banner->FindDescendant("Label")->GetComponent<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), HouseAdNetwork::kBannerText);

    // A plain hide switches the object off but keeps it, so the show after it brings back the same
    // banner.
    manager->HideBannerAd(false);
    EXPECT_FALSE(banner->ActiveSelf());
    manager->ShowBannerAd(false);
    EXPECT_TRUE(banner->ActiveSelf());
    // Compared exactly, without a tolerance: hiding and showing must not move the banner at all.
    EXPECT_EQ(edges(), bottom);

    manager->ShowBannerAd(true);
    std::vector<float> top = edges();
    // Only the heights are checked at the top, where the banner hangs from the canvas's upper
    // edge: 160 to 272 px in the tall window.
    EXPECT_NEAR(top[2], c.topEdgeTop, 0.01f);
    EXPECT_NEAR(top[3], c.topEdgeBottom, 0.01f);

    // With true the banner is removed, not just hidden. The check comes after a step, and the old
    // pointer must not be used from here on.
    manager->HideBannerAd(true);
    world.Step(kFrame);
    EXPECT_EQ(network->Banner(), nullptr);
    // The last banner stood at the top, but after a removal the plain show makes a new one at the
    // bottom.
    manager->ShowBannerAd(false);
    ASSERT_NE(network->Banner(), nullptr);
    // Fetched again because the old object is gone; edges() below reads this variable.
    banner = network->Banner();
    EXPECT_NEAR(edges()[3], c.bottom, 0.01f);
}

// Canvas scales: 0.8875 (a hair wider than 9:16, the canvas 639 px wide), 0.5625 (the canvas
// a 405 px band in the middle) and 1 (taller than 9:16: the canvas ends 160 px above the
// bottom, where the layout keeps the banner's strip).
INSTANTIATE_TEST_SUITE_P(
    Windows, HouseBannerTest,
    ::testing::Values(BannerPlaceCase{"Phone640x1136", 640, 1136, 0.5f, 639.5f, 1037, 1136, 0, 99},
                      BannerPlaceCase{"Wide1280x720", 1280, 720, 437.5f, 842.5f, 657, 720, 0, 63},
                      BannerPlaceCase{"Tall720x1600", 720, 1600, 0, 720, 1328, 1440, 160, 272}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The shop's video button ---

struct WatchCase {
    // The coins start at 40 and are given as the total after the close, so a case without a reward
    // expects 40 again.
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

    // GameData keeps its store outside any object, so the destructor has to take this one away
    // before prefs is destroyed, or later tests would use a dead store.
    WatchVideoTest() { GameData::UsePreferences(&prefs); }
    ~WatchVideoTest() override { GameData::UsePreferences(nullptr); }
};

TEST_P(WatchVideoTest, AVideoWatchedToTheEndPaysTheRewardAndNothingElseDoes) {
    const WatchCase& c = GetParam();
    prefs.SetInt(GameData::coinsKey, 40);
    Start();
    {
        // The button gets its reward and manager inside the scope, before the step that starts it.
        // The plain Button beside it is what the test clicks.
        World::BuildScope scope(world);
        GameObject& object = world.CreateObject("WatchVideo");
        object.AddComponent<Button>();
        auto& button = object.AddComponent<WatchVideoButton>();
        button.reward = c.reward;
        button.ads = manager;
    }
    world.Step(kFrame);
    sdk.rewardVideoReady = c.ready;
    // Clicks the component directly, so neither the button's place nor its size plays a part.
    world.FindObject("WatchVideo")->RequireComponent<Button>().Click();
    EXPECT_EQ(sdk.calls.size(), c.ready ? 1u : 0u);
    // Sent in the NotReady case too, with the reward granted: the coins stay at 40 because no
    // video was started.
    sdk.CloseRewardVideo(c.rewardGranted);
    EXPECT_EQ(GameData::coins(), c.coins);
}

// The second case pays 40 + 250 = 290 and so shows that the amount comes from the button's reward
// field and not from a fixed 100.
INSTANTIATE_TEST_SUITE_P(WatchVideoButton, WatchVideoTest,
                         ::testing::Values(WatchCase{"WatchedToTheEnd", true, 100, true, 140},
                                           WatchCase{"DesignerReward", true, 250, true, 290},
                                           WatchCase{"ClosedEarly", true, 100, false, 40},
                                           WatchCase{"NotReady", false, 100, true, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
