// The sound manager: registration, start-up, the effects pool, the music and the switches.
#include "services/SoundManager.h"

#include <stdexcept>
#include <string>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/World.h"

namespace {
// Each switch is stored as 1 or 0. A key not yet written reads as 1, so all three start switched
// on.
const char* const kSfxOnKey = "SfxOn";
const char* const kMusicOnKey = "MusicOn";
const char* const kVibrateOnKey = "VibrateOn";
}  // namespace

// The last manager to awake takes the registration that PlayMusic and StopMusic go through.
void SoundManager::Awake() { _instance = this; }

// Applies the stored switches to the mixer before the music starts. The music source is started
// even when music is off, since the switch changes only the snapshot; turning it on later needs no
// new Play.
void SoundManager::Start() {
    Transition(SfxOn() ? sfxDefault : sfxMuted, SfxOn() ? "sfxDefault" : "sfxMuted");
    Transition(MusicOn() ? musicDefault : musicMuted, MusicOn() ? "musicDefault" : "musicMuted");
    PlayMusic(music, 1);
}

void SoundManager::OnDestroy() {
    // A manager that registered later keeps its place when an earlier one is destroyed.
    if (_instance == this) _instance = nullptr;
}

void SoundManager::PlaySfx(const std::shared_ptr<engine::AudioClip>& clip, float pitch) {
    engine::AudioSource& source = GetFreeSource();
    // Pooled sources keep the pitch of their last effect, so it is set on every play.
    source.pitch = pitch;
    source.clip = clip;
    source.Play();
}

void SoundManager::PlayMusic(const std::shared_ptr<engine::AudioClip>& clip, float pitch) {
    if (!_instance) throw std::logic_error("PlayMusic: no SoundManager in the scene");
    engine::AudioSource& source = _instance->RequireMusicSource();
    source.pitch = pitch;
    source.clip = clip;
    source.Play();
}

void SoundManager::StopMusic() {
    if (!_instance) throw std::logic_error("StopMusic: no SoundManager in the scene");
    _instance->RequireMusicSource().Stop();
}

void SoundManager::MuteAudio(AudioType type) {
    switch (type) {
        case AudioType::MUSIC:
            SetMusicOn(!MusicOn());
            break;
        case AudioType::SOUNDS:
            SetSfxOn(!SfxOn());
            break;
    }
}

bool SoundManager::SfxOn() const { return world().Prefs().GetInt(kSfxOnKey, 1) == 1; }

void SoundManager::SetSfxOn(bool value) {
    // The transition comes first because it throws without a snapshot: then neither the stored
    // value nor the listeners have changed. Listeners run last and read the new value through
    // SfxOn.
    Transition(value ? sfxDefault : sfxMuted, value ? "sfxDefault" : "sfxMuted");
    world().Prefs().SetInt(kSfxOnKey, value ? 1 : 0);
    if (!OnSoundsChange.Empty()) OnSoundsChange.Invoke();
}

bool SoundManager::MusicOn() const { return world().Prefs().GetInt(kMusicOnKey, 1) == 1; }

void SoundManager::SetMusicOn(bool value) {
    Transition(value ? musicDefault : musicMuted, value ? "musicDefault" : "musicMuted");
    world().Prefs().SetInt(kMusicOnKey, value ? 1 : 0);
    if (!OnMusicChange.Empty()) OnMusicChange.Invoke();
}

bool SoundManager::VibrateOn() const { return world().Prefs().GetInt(kVibrateOnKey, 1) == 1; }

void SoundManager::SetVibrateOn(bool value) {
    world().Prefs().SetInt(kVibrateOnKey, value ? 1 : 0);
    if (!OnVibrateChange.Empty()) OnVibrateChange.Invoke();
}

void SoundManager::Vibrate(int ms) {
    engine::Platform& platform = world().GetPlatform();
    if (platform.CanVibrate() && VibrateOn()) platform.Vibrate(ms);
}

// A source counts as taken only while it plays, so the caller must start it before asking for
// another. With three sources all playing, a fourth is created, returned and kept in the pool for
// reuse.
engine::AudioSource& SoundManager::GetFreeSource() {
    for (engine::AudioSource* source : sources)
        if (!source->isPlaying()) return *source;
    CreateSources(1);
    return *sources.back();
}

void SoundManager::CreateSources(int count) {
    for (int i = 0; i < count; ++i) {
        auto& source = gameObject().AddComponent<engine::AudioSource>();
        source.outputAudioMixerGroup = sfxOutput;
        source.playOnAwake = false;
        sources.push_back(&source);
    }
}

// `what` only names the missing snapshot in the error.
void SoundManager::Transition(const std::shared_ptr<engine::AudioMixerSnapshot>& snapshot,
                              const char* what) const {
    if (!snapshot) throw std::logic_error(DebugName() + " has no " + what + " snapshot");
    snapshot->TransitionTo(timeToReachSnapshot);
}

engine::AudioSource& SoundManager::RequireMusicSource() const {
    if (!musicSource) throw std::logic_error(DebugName() + " has no music source");
    return *musicSource;
}
