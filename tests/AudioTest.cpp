// The engine's audio layer: clips, mixer fades, audio sources on the simulated device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

std::shared_ptr<AudioClip> Clip(float seconds, const std::string& name = "clip") {
    // Rounding to the nearest frame keeps float error from dropping one. Zero seconds gives a clip
    // without frames, which one test relies on.
    auto frames = static_cast<std::size_t>(std::lround(seconds * AudioClip::kSampleRate));
    return std::make_shared<AudioClip>(name, 1, std::vector<float>(frames, 0.1f));
}

void StepFor(World& world, float seconds) {
    // The slack absorbs rounding in the summed t, which could otherwise add a step: 0.25 s is
    // meant to be 15 steps, not 16. A length that isn't a whole number of frames rounds up.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) world.Step(kFrame);
}

std::uint32_t ReadLE(const std::string& bytes, std::size_t at, int count) {
    // Lowest byte first. Each byte passes through unsigned char because a negative char would be
    // sign-extended and set all the higher bits. The offset isn't checked, so callers make sure of
    // the length first.
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
}

// --- Clips ---

TEST(AudioClipTest, RejectsMalformedSamples) {
    struct Case {
        const char* what;
        int channels;
        std::vector<float> samples;
    };
    // Each case breaks a single rule, so a failure names the check that is gone. Three samples
    // over two channels, for example, leave one without a partner.
    const Case cases[] = {
        {"no channels", 0, {0.0f}},
        {"three channels", 3, {0.0f, 0.0f, 0.0f}},
        {"half a stereo frame", 2, {0.0f, 0.0f, 0.0f}},
        {"not a number", 1, {0.0f, std::numeric_limits<float>::quiet_NaN()}},
        {"infinite", 1, {std::numeric_limits<float>::infinity()}},
    };
    for (const Case& c : cases)
        EXPECT_THROW(AudioClip("bad", c.channels, c.samples), std::invalid_argument) << c.what;
}

TEST(AudioClipTest, StereoLengthCountsFramesNotSamples) {
    // 44100 samples over two channels are 22050 frames, half a second at 44100 frames a second.
    AudioClip clip("stereo", 2, std::vector<float>(2 * 22050, 0.0f));
    EXPECT_EQ(clip.FrameCount(), 22050u);
    EXPECT_FLOAT_EQ(clip.length(), 0.5f);
}

TEST(AudioClipTest, SixteenBitSamplesClampBeyondFullScale) {
    AudioClip clip("loud", 1, {1.5f, -1.5f, 0.5f, -0.25f, 1.0f / 65536});
    const std::vector<std::int16_t> pcm(clip.Pcm().begin(), clip.Pcm().end());
    // Samples scale by 32768, so +1.5 stops at 32767 and -1.5 at -32768. The last one comes to
    // exactly 0.5 and rounds up to 1.
    EXPECT_EQ(pcm, (std::vector<std::int16_t>{32767, -32768, 16384, -8192, 1}));
    // The peak is that of the clamped samples, not the 1.5 passed in.
    EXPECT_FLOAT_EQ(clip.Peak(), 1.0f);
    AudioClip back = AudioClip::FromInt16("back", 1, pcm);
    EXPECT_EQ(back.Pcm()[2], 16384);
}

// Counts its calls and writes each frame's index, so a frame made twice or out of order shows.
class CountingStream : public AudioClip::Stream {
public:
    // The counter belongs to the test, since the clip takes ownership of the stream and the test
    // can't ask the stream itself.
    explicit CountingStream(int& calls) : calls_(calls) {}
    void Render(std::size_t first, std::size_t count, AudioClip::Sample* out) override {
        ++calls_;
        EXPECT_EQ(first, next_) << "frames asked out of order";
        for (std::size_t n = 0; n < count; ++n) {
            // Count is in frames, so out holds twice as many samples. The right channel is the
            // negated index, which makes swapped channels visible; it goes through int because
            // negating an unsigned value would wrap.
            out[2 * n] = static_cast<AudioClip::Sample>(first + n);
            out[2 * n + 1] = static_cast<AudioClip::Sample>(-static_cast<int>(first + n));
        }
        next_ = first + count;
    }

private:
    int& calls_;
    // The frame the next call must start at; a gap or a repeat fails the check in Render.
    std::size_t next_ = 0;
};

TEST(AudioClipTest, StreamedClipIsMadeInOrderAsReadAndKept) {
    int calls = 0;
    AudioClip clip("stream", 2, 100, std::make_unique<CountingStream>(calls));
    EXPECT_EQ(clip.FrameCount(), 100u);  // known without making anything
    EXPECT_EQ(clip.MadeFrames(), 0u);
    EXPECT_EQ(calls, 0);
    // A read further on makes everything before it, too.
    const AudioClip::Sample* at40 = clip.Read(40, 10);
    EXPECT_EQ(at40[0], 40);
    EXPECT_EQ(at40[1], -40);
    // Frames 0 to 49 now exist, made by a single call and not one for the skipped part and one for
    // the request.
    EXPECT_EQ(clip.MadeFrames(), 50u);
    EXPECT_EQ(clip.Read(10, 5)[0], 10);  // read again from what is kept
    EXPECT_EQ(calls, 1);
    // The pointer starts at frame 50, so index 98 is the left sample 49 frames on, frame 99. This
    // read makes the second half, while at40 must still point at its old data: the storage may not
    // move as the clip fills.
    EXPECT_EQ(clip.Read(50, 50)[98], 99);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(at40[0], 40);  // earlier pointers stay valid
    // 90 + 11 passes the end by one frame; a read is refused, not shortened.
    EXPECT_THROW(clip.Read(90, 11), std::out_of_range);
    EXPECT_EQ(clip.Pcm().size(), 200u);
    EXPECT_EQ(calls, 2);
}

TEST(AudioClipTest, DeferredClipIsMadeOnceWhenFirstRead) {
    int made = 0;
    // The clip keeps the name and shape declared here; the maker supplies only samples. The lambda
    // holds a reference to made, which outlives the clip.
    AudioClip clip = AudioClip::Deferred("later", 2, 2, [&made] {
        ++made;
        return AudioClip("made", 2, std::vector<float>{0.5f, -0.5f, 0.25f, 0.0f});
    });
    // Its shape is known, and a device can time it, without making it.
    EXPECT_EQ(clip.name(), "later");
    EXPECT_EQ(clip.channels(), 2);
    EXPECT_FLOAT_EQ(clip.length(), 2.0f / AudioClip::kSampleRate);
    EXPECT_EQ(clip.MadeFrames(), 0u);
    EXPECT_EQ(made, 0);
    // Frame 1, left: 0.25 * 32768 = 8192.
    EXPECT_EQ(clip.Read(1, 1)[0], 8192);
    EXPECT_EQ(clip.Read(0, 2)[1], -16384);
    EXPECT_EQ(made, 1);
    // Unlike a stream, which is made only as far as it is read, the first read of one frame made
    // the whole clip.
    EXPECT_EQ(clip.MadeFrames(), 2u);
}

TEST(AudioClipTest, DeferredClipRefusesAMakerOfAnotherShapeAndRetriesAFailedOne) {
    auto make = [](int channels, std::size_t frames) {
        // The inner lambda copies channels and frames because it runs after make has returned;
        // references would dangle.
        return [=] { return AudioClip("made", channels, std::vector<float>(channels * frames)); };
    };
    // One maker returns a frame too many, the other the right number of frames with a channel too
    // many, so length and channels are checked separately.
    AudioClip longer = AudioClip::Deferred("longer", 1, 3, make(1, 4));
    AudioClip stereo = AudioClip::Deferred("stereo", 1, 3, make(2, 3));
    EXPECT_THROW(longer.Pcm(), std::logic_error);
    EXPECT_THROW(stereo.Pcm(), std::logic_error);
    // A refused result leaves nothing behind that could later be read as made.
    EXPECT_EQ(longer.MadeFrames(), 0u);

    int attempts = 0;
    AudioClip failing = AudioClip::Deferred("failing", 1, 3, [&attempts]() -> AudioClip {
        // The first attempt throws and the second succeeds. The maker's own exception reaches the
        // caller, and the clip must hold on to the maker so that the next read can try again.
        if (++attempts == 1) throw std::runtime_error("not now");
        return AudioClip("made", 1, std::vector<float>(3, 0.0f));
    });
    EXPECT_THROW(failing.Pcm(), std::runtime_error);
    EXPECT_EQ(failing.MadeFrames(), 0u);
    EXPECT_EQ(failing.Pcm().size(), 3u);
    EXPECT_EQ(attempts, 2);
}

TEST(AudioClipTest, WavFileDescribesItsSamples) {
    AudioClip clip("wav", 2, {0.5f, -0.5f, 0.25f, 0.0f});
    std::string wav = clip.EncodeWav();
    // A header of 44 bytes, then two stereo frames of 4 bytes. The ASSERT guards the fixed offsets
    // read below.
    ASSERT_EQ(wav.size(), 44u + 8u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size leaves out the tag and the size field itself: 52 - 8 = 44.
    EXPECT_EQ(ReadLE(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(ReadLE(wav, 22, 2), 2u);      // channels
    EXPECT_EQ(ReadLE(wav, 24, 4), 44100u);  // frames a second
    // Bytes a second: 44100 frames of two channels with two bytes each.
    EXPECT_EQ(ReadLE(wav, 28, 4), 44100u * 4);
    EXPECT_EQ(ReadLE(wav, 34, 2), 16u);
    EXPECT_EQ(ReadLE(wav, 40, 4), 8u);
    // Two bytes into the data is the right sample of the first frame. ReadLE returns 49152, which
    // the cast turns back into -16384.
    EXPECT_EQ(static_cast<std::int16_t>(ReadLE(wav, 46, 2)), -16384);
}

// --- Mixer ---

class MixerTest : public ::testing::Test {
protected:
    // Members are initialised in this order and each needs those above it: the mixer lives in the
    // world, and a snapshot may only name groups that already exist.
    World world;
    AudioMixer& mixer = world.CreateObject("Mixer").AddComponent<AudioMixer>();
    std::shared_ptr<AudioMixerGroup> sfx = mixer.AddGroup("Sfx", 1);
    std::shared_ptr<AudioMixerGroup> music = mixer.AddGroup("Music", 1);
    // A snapshot lists only the groups it changes, so fading Sfx leaves Music alone.
    std::shared_ptr<AudioMixerSnapshot> sfxMuted = mixer.AddSnapshot("SfxMuted", {{"Sfx", 0}});
    std::shared_ptr<AudioMixerSnapshot> sfxDefault = mixer.AddSnapshot("SfxDefault", {{"Sfx", 1}});
    std::shared_ptr<AudioMixerSnapshot> musicMuted =
        mixer.AddSnapshot("MusicMuted", {{"Music", 0}});
};

TEST_F(MixerTest, FadeIsLinearOverGameTimeAndLeavesOtherGroups) {
    world.Step(kFrame);
    sfxMuted->TransitionTo(0.5f);
    StepFor(world, 0.25f);
    EXPECT_NEAR(sfx->volume(), 0.5f, 0.02f);
    StepFor(world, 0.25f);
    // After 30 steps the fade must land exactly on its target, not merely near it.
    EXPECT_FLOAT_EQ(sfx->volume(), 0.0f);
    EXPECT_FLOAT_EQ(music->volume(), 1.0f);
}

TEST_F(MixerTest, InterruptedFadeTurnsBackFromWhereItStands) {
    world.Step(kFrame);
    sfxMuted->TransitionTo(1.0f);
    StepFor(world, 0.5f);
    const float halfway = sfx->volume();
    ASSERT_NEAR(halfway, 0.5f, 0.02f);
    sfxDefault->TransitionTo(1.0f);
    world.Step(kFrame);
    // One step covers 1/60 of the remaining way, from about 0.5 to 0.508. A fade that started
    // again from 0 or jumped to 1 would miss this by far.
    EXPECT_NEAR(sfx->volume(), halfway + (1 - halfway) * kFrame, 0.01f);
    StepFor(world, 1.0f);
    EXPECT_FLOAT_EQ(sfx->volume(), 1.0f);
}

TEST_F(MixerTest, TransitionWithoutTimeIsImmediate) {
    // No step follows, so the level must be set within the call.
    musicMuted->TransitionTo(0);
    EXPECT_FLOAT_EQ(music->volume(), 0.0f);
}

TEST_F(MixerTest, RefusesForeignSnapshotsUnknownGroupsAndRepeatedNames) {
    AudioMixer& other = world.CreateObject("Other").AddComponent<AudioMixer>();
    // The other mixer has a group of the same name, so the foreign snapshot can only be refused
    // for its owner, not for an unknown group.
    other.AddGroup("Sfx");
    auto foreign = other.AddSnapshot("Foreign", {{"Sfx", 0}});
    EXPECT_THROW(mixer.TransitionTo(*foreign, 1), std::invalid_argument);
    EXPECT_THROW(mixer.AddSnapshot("Broken", {{"Voices", 0}}), std::invalid_argument);
    EXPECT_THROW(mixer.AddGroup("Sfx"), std::invalid_argument);
    EXPECT_THROW(mixer.AddSnapshot("SfxMuted", {}), std::invalid_argument);
}

TEST_F(MixerTest, SnapshotOfADestroyedMixerThrows) {
    world.DestroyImmediate(mixer.gameObject());
    // The test still shares ownership of the snapshot, which therefore outlives its mixer and has
    // to notice that the mixer is gone. The mixer reference must not be used after this point.
    EXPECT_THROW(sfxMuted->TransitionTo(0.5f), std::logic_error);
}

// --- Sources on the simulated device ---

class SourceTest : public MixerTest {
protected:
    // The cast is unchecked and relies on a new world starting with a NullAudioDevice. The
    // reference keeps pointing to that device even when a test puts another in its place.
    NullAudioDevice& device = static_cast<NullAudioDevice&>(world.Audio());
    GameObject& object = world.CreateObject("Speaker");
    AudioSource& source = object.AddComponent<AudioSource>();
};

TEST_F(SourceTest, PlaysUntilItsClipHasPassed) {
    source.clip = Clip(0.1f);
    world.Step(kFrame);
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    StepFor(world, 0.05f);
    EXPECT_TRUE(source.isPlaying());
    StepFor(world, 0.1f);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(device.PlayingCount(), 0u);
}

TEST_F(SourceTest, StartedThisFrameCountsAsPlayingEvenIfAlreadyOver) {
    // With no frames the voice is over as soon as it starts, so only the rule for the starting
    // frame can make isPlaying true.
    source.clip = Clip(0);
    world.Step(kFrame);
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    world.Step(kFrame);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(SourceTest, LoopPlaysOnUntilStopped) {
    source.clip = Clip(0.1f);
    source.loop = true;
    source.Play();
    // Ten times the length of the clip.
    StepFor(world, 1.0f);
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(device.PlayingCount(), 0u);
}

TEST_F(SourceTest, PlayRestartsTheClipButOneShotsOverlap) {
    source.clip = Clip(1.0f);
    source.Play();
    source.Play();
    // The second Play replaced the voice of the first. One-shots add voices of their own, giving
    // three, and Stop ends them all.
    EXPECT_EQ(device.PlayingCount(), 1u);
    source.PlayOneShot(Clip(1.0f, "shot"));
    source.PlayOneShot(Clip(1.0f, "shot"));
    EXPECT_EQ(device.PlayingCount(), 3u);
    source.Stop();
    EXPECT_EQ(device.PlayingCount(), 0u);
    EXPECT_THROW(source.PlayOneShot(nullptr), std::invalid_argument);
}

TEST_F(SourceTest, DeviceGainIsSourceVolumeTimesGroupAndFollowsTheFade) {
    source.clip = Clip(5.0f);
    source.volume = 0.5f;
    source.outputAudioMixerGroup = sfx;
    world.Step(kFrame);
    source.Play();
    world.Step(kFrame);
    ASSERT_EQ(device.PlayingCount(), 1u);
    // The voice is looked up afresh at each call, and at() throws if none is left.
    auto voiceVolume = [&] { return device.VoiceVolume(device.PlayingVoices().at(0)); };
    EXPECT_FLOAT_EQ(voiceVolume(), 0.5f);
    sfxMuted->TransitionTo(0.5f);
    StepFor(world, 0.25f);
    EXPECT_NEAR(voiceVolume(), 0.25f, 0.02f);
    // 0.55 s in all, past the end of the fade. Group level 0 silences the voice without ending it,
    // so the source still counts as playing.
    StepFor(world, 0.3f);
    EXPECT_FLOAT_EQ(voiceVolume(), 0.0f);
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(SourceTest, DisablingOrDestroyingStopsItsVoices) {
    source.clip = Clip(5.0f);
    source.Play();
    source.PlayOneShot(Clip(5.0f));
    source.SetEnabled(false);
    EXPECT_EQ(device.PlayingCount(), 0u);

    // Needed before Play, since a disabled source starts nothing and the destruction below would
    // then have no voice to stop.
    source.SetEnabled(true);
    source.Play();
    world.DestroyImmediate(object);
    EXPECT_EQ(device.PlayingCount(), 0u);
}

TEST_F(SourceTest, DisabledSourceDoesNotPlay) {
    source.clip = Clip(1.0f);
    object.SetActive(false);
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    // Counting starts, not playing voices, also rules out a voice that was started and stopped at
    // once.
    EXPECT_EQ(device.StartedCount(), 0u);
}

TEST_F(SourceTest, PlayOnAwakeStartsWhenTheSceneComesAlive) {
    AudioSource* awake = nullptr;
    {
        // Inside the scope the object does not come alive yet, which leaves time to set clip and
        // playOnAwake after AddComponent. Closing the scope starts the sound without a step.
        World::BuildScope scope(world);
        awake = &world.CreateObject("Ambience").AddComponent<AudioSource>();
        awake->clip = Clip(1.0f);
        awake->playOnAwake = true;
        EXPECT_FALSE(awake->isPlaying());
    }
    EXPECT_TRUE(awake->isPlaying());
}

TEST_F(SourceTest, PausedAppHoldsVoicesWhereTheyAre) {
    source.clip = Clip(0.5f);
    world.Step(kFrame);
    source.Play();
    StepFor(world, 0.25f);
    world.NotifyPause(true);  // the mixer holds the device
    EXPECT_TRUE(device.Paused());
    // Far longer than the rest of the clip, yet none of it is used up: 0.25 s played before the
    // pause, 0.2 s after it makes 0.45 of 0.5, and the last 0.1 s ends it.
    StepFor(world, 2.0f);
    EXPECT_TRUE(source.isPlaying());
    world.NotifyPause(false);
    StepFor(world, 0.2f);
    EXPECT_TRUE(source.isPlaying());
    StepFor(world, 0.1f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(SourceTest, ReplacedDeviceTakesNewVoicesAndNullBringsBackTheStandIn) {
    // This clock never advances, so a voice on this device can't run out; when its count falls to
    // zero below, the switch ended it.
    double now = 0;
    NullAudioDevice own([&] { return now; });
    world.SetAudio(&own);
    source.clip = Clip(1.0f);
    source.Play();
    EXPECT_EQ(own.StartedCount(), 1u);
    EXPECT_EQ(device.StartedCount(), 0u);
    // The world was given a plain pointer to a local device, so switching back also detaches it
    // before it goes out of scope, ahead of the fixture's world.
    world.SetAudio(nullptr);
    source.Play();  // the voice on the replaced device ends with the switch
    EXPECT_EQ(own.PlayingCount(), 0u);
    EXPECT_EQ(device.StartedCount(), 1u);
}

}  // namespace
