// The sound manager and the sound controller on the simulated device: start-up from the stored
// switches, the growing effects pool, muting by mixer fades, and the music source.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "services/SoundController.h"
#include "services/SoundManager.h"

using namespace engine;

namespace {

// Builds a small audio scene in a World and drives it one frame at a time, checking stored
// switches, group volumes and the voices on the simulated device. Time moves only when a test
// calls Step or StepFor, so fades and clip ends fall on predictable frames. The manager tests call
// BuildScene themselves, which lets them seed preferences first. The static event lists and the
// registered manager are shared beyond a single World, so they need care between tests. The
// controller tests use a smaller fixture with one source.
constexpr float kFrame = 1.0f / 60;

// A constant non-zero level, one value per frame. Rounding keeps a product just under a whole
// number from losing a frame.
std::shared_ptr<AudioClip> Clip(float seconds, const std::string& name) {
    auto frames = static_cast<std::size_t>(std::lround(seconds * AudioClip::kSampleRate));
    return std::make_shared<AudioClip>(name, 1, std::vector<float>(frames, 0.1f));
}

// The sound part of the game's scene: a mixer whose groups start half way, so that a fade in
// either direction shows, the manager, and the music source on a child object.
class SoundManagerTest : public ::testing::Test {
protected:
    // Declared before the world, which holds its address: members are destroyed in reverse order,
    // so the store outlives the world.
    PreferenceStore prefs;
    World world{nullptr, &prefs};
    // The cast is unchecked: it relies on this world's device being the simulated one. The world
    // must be declared above it.
    NullAudioDevice& device = static_cast<NullAudioDevice&>(world.Audio());
    AudioMixer* mixer = nullptr;
    std::shared_ptr<AudioMixerGroup> sfx, music;
    SoundManager* manager = nullptr;
    std::shared_ptr<AudioClip> effect = Clip(0.1f, "effect");
    std::shared_ptr<AudioClip> track = Clip(1.0f, "track");

    void BuildScene() {
        // Lives to the end of the function, so the fields assigned after AddComponent are still
        // set within the scope.
        World::BuildScope scope(world);
        GameObject& object = world.CreateObject("SoundManager");
        mixer = &object.AddComponent<AudioMixer>();
        sfx = mixer->AddGroup("Sfx", 0.5f);
        music = mixer->AddGroup("Music", 0.5f);
        manager = &object.AddComponent<SoundManager>();
        manager->sfxOutput = sfx;
        // Snapshots refer to groups by name, so these strings must match those given to AddGroup.
        // Each lists one group only, which keeps a music fade from touching the effects and the
        // reverse.
        manager->sfxDefault = mixer->AddSnapshot("SfxDefault", {{"Sfx", 1}});
        manager->sfxMuted = mixer->AddSnapshot("SfxMuted", {{"Sfx", 0}});
        manager->musicDefault = mixer->AddSnapshot("MusicDefault", {{"Music", 1}});
        manager->musicMuted = mixer->AddSnapshot("MusicMuted", {{"Music", 0}});
        auto& source = world.CreateObject("Music", &object).AddComponent<AudioSource>();
        source.loop = true;
        source.outputAudioMixerGroup = music;
        manager->musicSource = &source;
        manager->music = track;
    }

    // The margin absorbs rounding in the summed time. For 0.15 s nine frames are wanted; if their
    // sum lands a hair below 0.15, a plain comparison would run a tenth.
    void StepFor(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) world.Step(kFrame);
    }

    // The handlers are static and the tests' lambdas capture the fixture and locals by reference,
    // so any left behind would dangle in the next test.
    void TearDown() override {
        SoundManager::OnSoundsChange.Clear();
        SoundManager::OnMusicChange.Clear();
    }
};

TEST_F(SoundManagerTest, FirstRunTurnsBothOnFadesToBothDefaultsAndStartsTheMusic) {
    BuildScene();
    world.Step(kFrame);
    EXPECT_TRUE(manager->SfxOn());
    EXPECT_TRUE(manager->MusicOn());
    EXPECT_FALSE(prefs.HasKey("SfxOn"));  // reading never writes
    EXPECT_TRUE(manager->musicSource->isPlaying());
    EXPECT_EQ(manager->musicSource->clip, track);
    // After one frame the group is still on its way from 0.5, so start-up fades instead of jumping
    // to full volume.
    EXPECT_LT(music->volume(), 1.0f);
    StepFor(manager->timeToReachSnapshot);
    EXPECT_FLOAT_EQ(sfx->volume(), 1.0f);
    EXPECT_FLOAT_EQ(music->volume(), 1.0f);
    // Twice the length of the one-second track, so only looping can keep it playing.
    StepFor(2.0f);
    EXPECT_TRUE(manager->musicSource->isPlaying());  // the scene made it loop
}

TEST_F(SoundManagerTest, AnyStoredValueButOneReadsAsOff) {
    for (int stored : {0, 2, -1}) {
        SCOPED_TRACE(stored);
        prefs.SetInt("SfxOn", stored);
        prefs.SetInt("MusicOn", stored);
        // A new world for each value, sharing the store. The bare manager has no mixer or
        // snapshots and the world is never stepped, so only the reading of the switches is tested.
        World local(nullptr, &prefs);
        auto& m = local.CreateObject("SoundManager").AddComponent<SoundManager>();
        EXPECT_FALSE(m.SfxOn());
        EXPECT_FALSE(m.MusicOn());
    }
    // Stored before BuildScene so that start-up finds them. The different values show that each
    // switch picks its own snapshot.
    prefs.SetInt("SfxOn", 1);
    prefs.SetInt("MusicOn", 2);
    BuildScene();
    StepFor(1.0f);
    EXPECT_TRUE(manager->SfxOn());
    EXPECT_FLOAT_EQ(sfx->volume(), 1.0f);
    EXPECT_FLOAT_EQ(music->volume(), 0.0f);
    EXPECT_TRUE(manager->musicSource->isPlaying());  // muted, not stopped
}

TEST_F(SoundManagerTest, PoolGrowsForOverlapsAndReusesTheFirstFreeSource) {
    BuildScene();
    world.Step(kFrame);
    ASSERT_TRUE(manager->sources.empty());
    // No time passes between the calls, so no source is free again and each call has to add one.
    for (int i = 0; i < 3; ++i) manager->PlaySfx(effect, 1);
    ASSERT_EQ(manager->sources.size(), 3u);
    for (AudioSource* s : manager->sources) {
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(s->outputAudioMixerGroup, sfx);
        EXPECT_FALSE(s->loop);
        EXPECT_EQ(&s->gameObject(), &manager->gameObject());
    }
    // Twice the effect's 0.1 s, so all three sources have finished and are free.
    StepFor(0.2f);
    for (AudioSource* s : manager->sources) EXPECT_FALSE(s->isPlaying());
    manager->PlaySfx(effect, 1);
    EXPECT_EQ(manager->sources.size(), 3u);
    EXPECT_TRUE(manager->sources[0]->isPlaying());
    EXPECT_FALSE(manager->sources[1]->isPlaying());
    // Source 0 is busy again, so the search moves on to source 1 and the pool stays at three.
    manager->PlaySfx(effect, 1);
    EXPECT_TRUE(manager->sources[1]->isPlaying());
    EXPECT_EQ(manager->sources.size(), 3u);
}

TEST_F(SoundManagerTest, MutingMusicTwiceRestoresItAndLeavesTheEffectsAlone) {
    BuildScene();
    world.Step(kFrame);
    std::vector<bool> seen;
    int sfxChanges = 0;
    SoundManager::OnMusicChange.Add([&] { seen.push_back(manager->MusicOn()); });
    SoundManager::OnSoundsChange.Add([&] { ++sfxChanges; });

    manager->MuteAudio(AudioType::MUSIC);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(prefs.GetInt("MusicOn", -1), 0);
    manager->MuteAudio(AudioType::MUSIC);
    EXPECT_EQ(prefs.GetInt("MusicOn", -1), 1);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));  // each handler saw the value just stored
    EXPECT_TRUE(manager->MusicOn());
    EXPECT_TRUE(manager->SfxOn());
    EXPECT_FALSE(prefs.HasKey("SfxOn"));
    EXPECT_EQ(sfxChanges, 0);
    StepFor(1.0f);
    EXPECT_FLOAT_EQ(music->volume(), 1.0f);
    EXPECT_FLOAT_EQ(sfx->volume(), 1.0f);
}

TEST_F(SoundManagerTest, MuteAudioOfAnUnknownTypeDoesNothing) {
    BuildScene();
    int changes = 0;
    SoundManager::OnMusicChange.Add([&] { ++changes; });
    SoundManager::OnSoundsChange.Add([&] { ++changes; });
    manager->MuteAudio(static_cast<AudioType>(7));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(prefs.All().empty());
}

TEST_F(SoundManagerTest, SwitchingEffectsOffLetsPlayingEffectsRunOnSilently) {
    BuildScene();
    world.Step(kFrame);
    // Two seconds outlast the 0.6 s step below, so a stopped source could only mean that switching
    // off cut it.
    manager->PlaySfx(Clip(2.0f, "long"), 1);
    manager->SetSfxOn(false);
    EXPECT_EQ(prefs.GetInt("SfxOn", -1), 0);
    StepFor(0.6f);
    ASSERT_EQ(manager->sources.size(), 1u);
    EXPECT_TRUE(manager->sources[0]->isPlaying());
    EXPECT_FLOAT_EQ(sfx->volume(), 0.0f);
    // What the device plays: the effect silent, the music still audible.
    std::vector<float> gains;
    for (VoiceId v : device.PlayingVoices()) gains.push_back(device.VoiceVolume(v));
    EXPECT_EQ(gains.size(), 2u);
    EXPECT_EQ(std::count(gains.begin(), gains.end(), 0.0f), 1);
}

TEST_F(SoundManagerTest, StopMusicWhileMutedStopsItAndSwitchingOnDoesNotRestartIt) {
    BuildScene();
    world.Step(kFrame);
    manager->SetMusicOn(false);
    StepFor(0.6f);
    manager->StopMusic();
    EXPECT_FALSE(manager->musicSource->isPlaying());
    // Switching on only fades the group back up; playback needs the explicit PlayMusic below.
    manager->SetMusicOn(true);
    StepFor(0.6f);
    EXPECT_FALSE(manager->musicSource->isPlaying());
    EXPECT_EQ(device.PlayingCount(), 0u);
    SoundManager::PlayMusic(manager->music, 1);
    EXPECT_TRUE(manager->musicSource->isPlaying());
}

TEST_F(SoundManagerTest, SnapshotFadeReachesItsTargetAfterTimeToReachSnapshot) {
    BuildScene();
    manager->timeToReachSnapshot = 0.3f;
    // Lets the start-up fade finish, so the next one starts from exactly 1.
    StepFor(0.5f);
    ASSERT_FLOAT_EQ(music->volume(), 1.0f);
    manager->SetMusicOn(false);
    StepFor(0.15f);
    // Nine of the fade's eighteen frames have run, so the volume is near 0.5. One frame moves it
    // by 1/18, about 0.056, which the tolerance just covers.
    EXPECT_NEAR(music->volume(), 0.5f, 0.06f);
    StepFor(0.15f);
    EXPECT_FLOAT_EQ(music->volume(), 0.0f);
    // One more frame, so the check does not depend on whether a step updates the voices before or
    // after the fade.
    world.Step(kFrame);
    ASSERT_EQ(device.PlayingVoices().size(), 1u);
    EXPECT_FLOAT_EQ(device.VoiceVolume(device.PlayingVoices()[0]), 0.0f);
}

TEST_F(SoundManagerTest, MissingSnapshotIsReportedAndNothingIsStored) {
    BuildScene();
    manager->sfxMuted = nullptr;
    // The throw must come before the store is written, or the saved switch would disagree with
    // what is heard.
    EXPECT_THROW(manager->SetSfxOn(false), std::logic_error);
    EXPECT_FALSE(prefs.HasKey("SfxOn"));
    EXPECT_TRUE(manager->SfxOn());
}

TEST_F(SoundManagerTest, LaterManagerReplacesTheEarlierAndOnlyTheRegisteredOneClearsTheSlot) {
    BuildScene();
    SoundManager* first = manager;
    EXPECT_EQ(SoundManager::Instance(), first);
    GameObject& secondObject = world.CreateObject("Second");
    auto& second = secondObject.AddComponent<SoundManager>();
    EXPECT_EQ(SoundManager::Instance(), &second);
    // The earlier manager no longer holds the slot, so destroying it must leave the second
    // registered.
    world.DestroyImmediate(first->gameObject());
    EXPECT_EQ(SoundManager::Instance(), &second);
    EXPECT_THROW(SoundManager::PlayMusic(track, 1), std::logic_error);  // it has no music source
    world.DestroyImmediate(secondObject);
    EXPECT_EQ(SoundManager::Instance(), nullptr);
    EXPECT_THROW(SoundManager::PlayMusic(track, 1), std::logic_error);
}

// --- SoundController ---

class SoundControllerTest : public ::testing::Test {
protected:
    // Order matters: the device and object come from the world, and the source is on the object
    // before the controller is added.
    World world;
    NullAudioDevice& device = static_cast<NullAudioDevice&>(world.Audio());
    GameObject& object = world.CreateObject("Jingle");
    AudioSource& source = object.AddComponent<AudioSource>();
    SoundController& controller = object.AddComponent<SoundController>();
};

TEST_F(SoundControllerTest, PlaySetsTheSourceAndStartsItAndOneShotsOverlap) {
    auto loopClip = Clip(0.1f, "loop");
    controller.Play(loopClip, true, 1);
    EXPECT_EQ(source.clip, loopClip);
    EXPECT_TRUE(source.loop);
    controller.PlaySound(Clip(0.5f, "shot"), 1);
    EXPECT_EQ(device.PlayingCount(), 2u);
    EXPECT_EQ(source.clip, loopClip);  // a one-shot leaves the clip
    // One second outlasts the 0.5 s one-shot and ten rounds of the 0.1 s loop, so the one voice
    // left is the loop.
    for (int i = 0; i < 60; ++i) world.Step(kFrame);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(device.PlayingCount(), 1u);
    controller.Stop();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(SoundControllerTest, ASourceIsRequired) {
    // Adding the controller without a source succeeds; the error comes only when it is asked to
    // play.
    auto& bare = world.CreateObject("Bare").AddComponent<SoundController>();
    EXPECT_THROW(bare.Play(Clip(0.1f, "x"), false, 1), std::logic_error);
}

}  // namespace
