// The SDL device on SDL's dummy driver: it opens without a sound card, plays without blocking,
// mixes as many sounds as overlap, makes streamed clips on its own callback as they play,
// sleeps while nothing can be heard; opening gives the standard error back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/sdl/SdlAudio.h"

#include <SDL.h>

using namespace engine;
using engine::sdl::SdlAudio;

namespace {

std::shared_ptr<const AudioClip> Clip(float seconds, int channels = 1) {
    auto frames = static_cast<std::size_t>(seconds * AudioClip::kSampleRate);
    return std::make_shared<AudioClip>("clip", channels,
                                       std::vector<float>(frames * channels, 0.1f));
}

class SdlAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    SdlAudio audio;
};

TEST_F(SdlAudioTest, PlaysStopsAndSetsVolume) {
    auto clip = Clip(5.0f);
    VoiceId voice = audio.StartVoice(clip, false, 0.5f);
    EXPECT_NE(voice, 0u);
    EXPECT_TRUE(audio.IsVoicePlaying(voice));
    audio.SetVoiceVolume(voice, 0.25f);
    audio.StopVoice(voice);
    EXPECT_FALSE(audio.IsVoicePlaying(voice));
    audio.StopVoice(voice);  // a second stop is harmless
    EXPECT_FALSE(audio.IsVoicePlaying(12345678));
    EXPECT_THROW(audio.StartVoice(nullptr, false, 1), std::invalid_argument);
}

TEST_F(SdlAudioTest, EverySoundThatOverlapsKeepsPlaying) {
    auto clip = Clip(5.0f, 2);
    std::vector<VoiceId> voices;
    for (int i = 0; i < 40; ++i) voices.push_back(audio.StartVoice(clip, true, 1));
    EXPECT_EQ(audio.PlayingCount(), voices.size());
    for (VoiceId v : voices) EXPECT_TRUE(audio.IsVoicePlaying(v));
    audio.StopVoice(voices[3]);
    EXPECT_FALSE(audio.IsVoicePlaying(voices[3]));
    EXPECT_TRUE(audio.IsVoicePlaying(voices[4]));
}

// A stream that makes silence.
class SilentStream : public AudioClip::Stream {
public:
    void Render(std::size_t, std::size_t count, AudioClip::Sample* out) override {
        std::fill(out, out + 2 * count, AudioClip::Sample{0});
    }
};

TEST_F(SdlAudioTest, StreamedClipIsMadeByTheCallbackAsItPlays) {
    auto clip = std::make_shared<AudioClip>("stream", 2, 10 * AudioClip::kSampleRate,
                                            std::make_unique<SilentStream>());
    VoiceId voice = audio.StartVoice(clip, false, 1);
    EXPECT_TRUE(audio.IsVoicePlaying(voice));
    // The dummy driver calls back about every 23 ms; a few seconds is a wide margin.
    for (int i = 0; i < 500 && clip->MadeFrames() == 0; ++i) SDL_Delay(10);
    EXPECT_GT(clip->MadeFrames(), 0u);
    EXPECT_LT(clip->MadeFrames(), clip->FrameCount());  // not made ahead of playing
}

TEST_F(SdlAudioTest, PausedVoicesHoldAndNewOnesStartHeld) {
    VoiceId before = audio.StartVoice(Clip(5.0f), false, 1);
    audio.PauseAll(true);
    VoiceId during = audio.StartVoice(Clip(5.0f), false, 1);
    EXPECT_TRUE(audio.IsVoicePlaying(before));
    EXPECT_TRUE(audio.IsVoicePlaying(during));
    audio.PauseAll(false);
    EXPECT_TRUE(audio.IsVoicePlaying(during));
}

// The dummy driver calls back about every 23 ms while the device is awake.
constexpr int kQuietMs = 400;

// Callbacks made over kQuietMs after the device has had time to settle.
std::uint64_t CallbacksWhileWaiting(const SdlAudio& audio) {
    SDL_Delay(100);
    const std::uint64_t before = audio.CallbackCount();
    SDL_Delay(kQuietMs);
    return audio.CallbackCount() - before;
}

// Waits (up to a wide margin) for the callback to come back `count` more times.
bool CallsBack(const SdlAudio& audio, std::uint64_t count) {
    const std::uint64_t before = audio.CallbackCount();
    for (int i = 0; i < 500; ++i) {
        if (audio.CallbackCount() - before >= count) return true;
        SDL_Delay(10);
    }
    return false;
}

// An output opened after its voices were started plays them from then on; until then no
// callback runs, and a second Open changes nothing.
TEST(SdlAudioOpenLater, VoicesStartedBeforeTheOutputOpensPlayOnceItDoes) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlAudio audio{SdlAudio::OpenLater{}};
    EXPECT_FALSE(audio.IsOpen());
    const VoiceId music = audio.StartVoice(Clip(1.0f), true, 1);
    const VoiceId blip = audio.StartVoice(Clip(0.05f), false, 1);
    EXPECT_TRUE(audio.IsVoicePlaying(music));
    EXPECT_EQ(audio.CallbackCount(), 0u);
    audio.Open();
    ASSERT_TRUE(audio.IsOpen());
    audio.Open();
    for (int i = 0; i < 500 && audio.IsVoicePlaying(blip); ++i) SDL_Delay(10);
    EXPECT_FALSE(audio.IsVoicePlaying(blip)) << "the short sound never played out";
    EXPECT_TRUE(audio.IsVoicePlaying(music));
    EXPECT_GT(audio.CallbackCount(), 0u);
}

// A device never opened stops nothing it did not start: an open one beside it plays on.
TEST(SdlAudioOpenLater, ADeviceNeverOpenedLeavesAnOpenOneAlone) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlAudio audio;
    audio.StartVoice(Clip(1.0f), true, 1);
    { SdlAudio unopened{SdlAudio::OpenLater{}}; }
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_TRUE(CallsBack(audio, 3));
}

// Nothing to hear, and the audio thread stops waking every 23 ms for a buffer of silence;
// whatever can be heard wakes it again.
// (A device of its own for each case: the dummy driver opens one at a time.)
TEST(SdlAudioSleep, TheCallbackSleepsWhileNothingCanBeHeard) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    struct Case {
        const char* name;
        std::function<void(SdlAudio&)> silence;  // from a device that has nothing to play
        std::function<void(SdlAudio&)> sound;
    };
    VoiceId music = 0;
    const Case cases[] = {
        {"no voice", [](SdlAudio&) {},
         [](SdlAudio& a) { a.StartVoice(Clip(0.2f), false, 1); }},
        {"muted music",
         [&](SdlAudio& a) { music = a.StartVoice(Clip(1.0f), true, 0); },
         [&](SdlAudio& a) { a.SetVoiceVolume(music, 0.5f); }},
        {"paused music",
         [&](SdlAudio& a) {
             music = a.StartVoice(Clip(1.0f), true, 1);
             a.PauseAll(true);
         },
         [](SdlAudio& a) { a.PauseAll(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdlAudio device;
        c.silence(device);
        EXPECT_LE(CallbacksWhileWaiting(device), 1u);
        c.sound(device);
        EXPECT_TRUE(CallsBack(device, 5));
    }
}

// A sound that ends by itself plays to its end even unheard, so its source is free again;
// then the device sleeps.
TEST_F(SdlAudioTest, AMutedSoundStillEndsAndThenTheDeviceSleeps) {
    VoiceId voice = audio.StartVoice(Clip(0.1f), false, 0);
    for (int i = 0; i < 500 && audio.IsVoicePlaying(voice); ++i) SDL_Delay(10);
    EXPECT_FALSE(audio.IsVoicePlaying(voice));
    EXPECT_LE(CallbacksWhileWaiting(audio), 1u);
    // Looping at a sound level, it keeps the device awake.
    audio.StartVoice(Clip(0.1f), true, 0.1f);
    EXPECT_GT(CallbacksWhileWaiting(audio), 3u);
}

TEST_F(SdlAudioTest, SourcesOfTheWorldPlayThroughIt) {
    World world;
    world.SetAudio(&audio);
    auto& source = world.CreateObject("Speaker").AddComponent<AudioSource>();
    source.clip = std::make_shared<AudioClip>("tone", 1, std::vector<float>(44100, 0.2f));
    source.loop = true;
    source.Play();
    for (int i = 0; i < 5; ++i) world.Step(1.0f / 60);
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
}

}  // namespace

namespace {

// Where a file descriptor leads, to tell the standard error before and after apart.
std::pair<dev_t, ino_t> Target(int fd) {
    struct stat info {};
    EXPECT_EQ(fstat(fd, &info), 0);
    return {info.st_dev, info.st_ino};
}

// The device's start-up holds the sound libraries' chatter back; standard error must come back
// however the opening ends, or every later log line would vanish.
TEST(SdlAudioErrors, StandardErrorIsGivenBackWhetherTheDeviceOpensOrNot) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    const std::string previous = saved ? saved : "";
    const auto before = Target(STDERR_FILENO);

    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_THROW(SdlAudio(), std::runtime_error);
    EXPECT_EQ(Target(STDERR_FILENO), before);

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    { SdlAudio audio; }
    EXPECT_EQ(Target(STDERR_FILENO), before);

    if (saved)
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
