// The software mixer under the SDL device: gains, mono to both channels, clamping, loops, ends,
// pause, clips that fail to be made, and when nothing more can be heard.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/AudioVoices.h"

using namespace engine;

namespace {

using Samples = std::vector<AudioClip::Sample>;

std::shared_ptr<const AudioClip> Pcm(int channels, Samples samples) {
    return std::make_shared<AudioClip>(AudioClip::FromInt16("clip", channels, std::move(samples)));
}

Samples Mix(AudioVoices& voices, std::size_t frames) {
    Samples out(2 * frames, 12345);  // whatever was in the device's buffer before
    voices.Mix(out.data(), frames);
    return out;
}

TEST(AudioVoicesTest, GainsScaleAndMonoPlaysOnBothChannels) {
    const struct {
        float volume;
        Samples expected;
    } cases[] = {
        {1.0f, {1000, 1000, -2000, -2000}},
        {0.5f, {500, 500, -1000, -1000}},
        {0.0f, {0, 0, 0, 0}},
        {7.0f, {1000, 1000, -2000, -2000}},  // beyond 1 is 1
    };
    for (const auto& c : cases) {
        AudioVoices voices;
        voices.Start(1, Pcm(1, {1000, -2000}), false, c.volume);
        EXPECT_EQ(Mix(voices, 2), c.expected) << "volume " << c.volume;
    }
    AudioVoices voices;
    voices.Start(1, Pcm(2, {100, -100, 200, -200}), false, 1);
    voices.Start(2, Pcm(1, {10, 20}), false, 1);
    voices.SetVolume(2, 0.5f);
    EXPECT_EQ(Mix(voices, 2), (Samples{105, -95, 210, -190}));
}

// Whether the device may sleep after a mix: only when nothing more can be heard without a
// change from the controller.
TEST(AudioVoicesTest, AudibleUntilOnlySilentLoopsOrAPauseAreLeft) {
    const struct {
        const char* name;
        bool loop;
        float volume;
        bool stop, pause;
        bool audible;
    } cases[] = {
        {"a sound", false, 1, false, false, true},
        {"a muted sound still has to end", false, 0, false, false, true},
        {"music", true, 0.5f, false, false, true},
        {"muted music", true, 0, false, false, false},
        {"stopped", true, 1, true, false, false},
        {"paused", false, 1, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioVoices voices;
        EXPECT_FALSE(voices.Audible());
        voices.Start(1, Pcm(1, Samples(100, 1000)), c.loop, c.volume);
        Mix(voices, 2);
        if (c.stop) voices.Stop(1);
        voices.Pause(c.pause);
        EXPECT_EQ(voices.Audible(), c.audible);
    }
    // A sound that has played to its end is over.
    AudioVoices voices;
    voices.Start(1, Pcm(1, {1, 2}), false, 1);
    Mix(voices, 4);
    EXPECT_FALSE(voices.Audible());
}

TEST(AudioVoicesTest, LoudVoicesClampAtFullScale) {
    AudioVoices voices;
    voices.Start(1, Pcm(1, {30000, -30000}), false, 1);
    voices.Start(2, Pcm(1, {30000, -30000}), false, 1);
    EXPECT_EQ(Mix(voices, 2), (Samples{32767, 32767, -32768, -32768}));
}

TEST(AudioVoicesTest, OneShotEndsWithItsClipAndALoopComesRound) {
    AudioVoices voices;
    auto once = Pcm(1, {1, 2, 3});
    voices.Start(1, once, false, 1);
    voices.Start(2, Pcm(1, {100, 200, 300}), true, 1);
    Samples out = Mix(voices, 4);
    EXPECT_EQ(out, (Samples{101, 101, 202, 202, 303, 303, 100, 100}));
    EXPECT_FALSE(voices.IsPlaying(1));
    EXPECT_TRUE(voices.IsPlaying(2));
    EXPECT_EQ(Mix(voices, 3), (Samples{200, 200, 300, 300, 100, 100}));
    const auto ended = voices.TakeEnded();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], once);
    voices.Stop(2);
    EXPECT_EQ(Mix(voices, 1), (Samples{0, 0}));
    EXPECT_EQ(voices.PlayingCount(), 0u);
}

TEST(AudioVoicesTest, PauseGivesSilenceAndHoldsEveryVoiceWhereItIs) {
    AudioVoices voices;
    voices.Start(1, Pcm(1, {1, 2, 3, 4}), false, 1);
    EXPECT_EQ(Mix(voices, 1), (Samples{1, 1}));
    voices.Pause(true);
    voices.Start(2, Pcm(1, {10, 20}), false, 1);
    EXPECT_EQ(Mix(voices, 2), (Samples{0, 0, 0, 0}));
    EXPECT_TRUE(voices.IsPlaying(1));
    EXPECT_TRUE(voices.IsPlaying(2));
    voices.Pause(false);
    EXPECT_EQ(Mix(voices, 3), (Samples{12, 12, 23, 23, 4, 4}));
}

TEST(AudioVoicesTest, ClipThatCannotBeMadeEndsItsVoiceAndTheOthersPlayOn) {
    AudioVoices voices;
    voices.Start(1,
                 std::make_shared<AudioClip>(AudioClip::Deferred(
                     "broken", 1, 5, []() -> AudioClip { throw std::runtime_error("no"); })),
                 false, 1);
    voices.Start(2, Pcm(1, {7}), false, 1);
    EXPECT_EQ(Mix(voices, 1), (Samples{7, 7}));
    EXPECT_FALSE(voices.IsPlaying(1));
    EXPECT_THROW(voices.Start(3, nullptr, false, 1), std::invalid_argument);
}

// The device's two threads at once: voices started, stopped and let go on one while the other
// mixes. Every clip must come back to the controlling thread exactly once, and none may be freed
// while a mix still reads it (the sanitizer build sees that).
TEST(AudioVoicesTest, EveryClipComesBackOnceWhileAnotherThreadMixes) {
    AudioVoices voices;
    std::atomic<bool> done{false};
    std::thread mixer([&] {
        Samples out(2 * 64);
        while (!done.load()) voices.Mix(out.data(), 64);
    });
    constexpr int kVoices = 2000;
    std::size_t back = 0;
    for (int i = 1; i <= kVoices; ++i) {
        const int channels = 1 + i % 2;
        voices.Start(static_cast<VoiceId>(i),
                     Pcm(channels, Samples(static_cast<std::size_t>(channels * (1 + i % 50)), 100)),
                     i % 7 == 0, 1);
        if (i % 3 == 0) voices.Stop(static_cast<VoiceId>(i - 1));
        if (i % 7 == 0) voices.Stop(static_cast<VoiceId>(i));  // the loops end only this way
        if (i % 10 == 0) back += voices.TakeEnded().size();
    }
    done = true;
    mixer.join();
    // Every clip is at most 50 frames long and every loop stopped: one buffer more ends them all.
    Samples out(2 * 64);
    voices.Mix(out.data(), 64);
    back += voices.TakeEnded().size();
    EXPECT_EQ(voices.PlayingCount(), 0u);
    EXPECT_EQ(back, static_cast<std::size_t>(kVoices));
}

}  // namespace
