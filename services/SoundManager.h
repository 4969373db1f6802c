// The sound manager: plays the effects on a pool of sources that grows on demand, the music on
// its one source, and owns the persistent switches: effects on, music on and vibration on. Muting
// never stops a sound; it fades that channel of the mixer to silence.
#pragma once

#include <memory>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Event.h"

enum class AudioType { SOUNDS = 0, MUSIC = 1 };

// A change of a switch, without arguments.
using OnValueChange = engine::Event<>;

class SoundManager : public engine::Component {
public:
    // Fired after the effects (music) switch was stored, so a handler reads the new value.
    static inline OnValueChange OnSoundsChange;
    static inline OnValueChange OnMusicChange;
    static inline OnValueChange OnVibrateChange;

    // Buzz lengths in milliseconds: short enough to feel like a tap, not an alert.
    static constexpr int mergeVibrateMs = 15;
    static constexpr int explosionVibrateMs = 40;

    // --- Scene settings ---
    std::shared_ptr<engine::AudioMixerGroup> sfxOutput;  // output of every pooled source
    float timeToReachSnapshot = 0.5f;                    // seconds of every snapshot fade
    std::shared_ptr<engine::AudioMixerSnapshot> sfxDefault;
    std::shared_ptr<engine::AudioMixerSnapshot> sfxMuted;
    std::shared_ptr<engine::AudioMixerSnapshot> musicDefault;
    std::shared_ptr<engine::AudioMixerSnapshot> musicMuted;
    // Its looping and output group are the scene's settings.
    engine::AudioSource* musicSource = nullptr;
    std::shared_ptr<engine::AudioClip> music;

    // The effects pool in creation order; sources stay until the manager goes.
    std::vector<engine::AudioSource*> sources;

    // The registered manager, or nullptr before one was created.
    static SoundManager* Instance() { return _instance; }

    // Plays the clip on the first pooled source that is not playing, adding one when all are.
    void PlaySfx(const std::shared_ptr<engine::AudioClip>& clip, float pitch);
    // Plays the clip on the registered manager's music source. Throws std::logic_error when no
    // manager is registered or it has no music source.
    static void PlayMusic(const std::shared_ptr<engine::AudioClip>& clip, float pitch);
    void StopMusic();
    // Flips the switch of that type; any other value does nothing.
    void MuteAudio(AudioType type);

    // On exactly when the stored value is 1; a missing key reads as on.
    bool SfxOn() const;
    // Fades the effects channel, stores the switch, then tells the listeners.
    void SetSfxOn(bool value);
    bool MusicOn() const;
    void SetMusicOn(bool value);
    // The vibration switch, stored beside the mute switches; a missing key reads as on. Only a
    // platform that can vibrate ever reads it.
    bool VibrateOn() const;
    void SetVibrateOn(bool value);
    // A buzz of that length when the platform can and the switch is on.
    void Vibrate(int ms);

    engine::AudioSource& GetFreeSource();
    void CreateSources(int count);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Transition(const std::shared_ptr<engine::AudioMixerSnapshot>& snapshot,
                    const char* what) const;
    engine::AudioSource& RequireMusicSource() const;

    static inline SoundManager* _instance = nullptr;
};
