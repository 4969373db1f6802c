// Sound in the engine layer: clips of PCM samples, mixer groups faded between snapshots, audio
// source components, and the device they play through (SDL in the app, a simulated one in tests
// and headless runs).
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Component.h"
#include "GameObject.h"

namespace engine {

// A sound: interleaved mono or stereo 16-bit samples at 44100 Hz. Its samples are made once and
// kept: at once, on first use (deferred), or in order as it is first played (streamed), so that
// building a scene costs nothing for sounds nobody hears yet. Reading is safe from any thread.
class AudioClip {
public:
    static constexpr int kSampleRate = 44100;
    using Sample = std::int16_t;

    // Makes a streamed clip's frames in order: asked for [firstFrame, firstFrame + frameCount)
    // with firstFrame rising from 0 without gaps, each frame once, on whichever thread plays it.
    class Stream {
    public:
        virtual ~Stream() = default;
        virtual void Render(std::size_t firstFrame, std::size_t frameCount, Sample* out) = 0;
    };

    // Rounded to 16 bits, anything beyond full scale clamped. Throws std::invalid_argument on a
    // channel count other than 1 or 2, a sample count that is not a whole number of frames, or
    // a sample that is not finite.
    AudioClip(std::string name, int channels, const std::vector<float>& samples);
    static AudioClip FromInt16(std::string name, int channels, std::vector<Sample> samples);
    // Made by `make` the first time its samples are read; a clip that is never played is never
    // made. Its shape is told up front, so a device can time it without making it; reading
    // throws std::logic_error when the made clip has another. The made clip's name is not used.
    static AudioClip Deferred(std::string name, int channels, std::size_t frames,
                              std::function<AudioClip()> make);
    // `frames` long, made piece by piece by `stream` as the frames are first read.
    AudioClip(std::string name, int channels, std::size_t frames, std::unique_ptr<Stream> stream);

    AudioClip(AudioClip&&) noexcept;
    AudioClip& operator=(AudioClip&&) noexcept;
    ~AudioClip();

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return kSampleRate; }
    std::size_t FrameCount() const { return frames_; }
    float length() const { return static_cast<float>(FrameCount()) / kSampleRate; }  // seconds

    // Frames [firstFrame, firstFrame + frameCount), interleaved, made first where they are not
    // yet; the pointer stays valid while the clip lives. Throws std::out_of_range past the end.
    const Sample* Read(std::size_t firstFrame, std::size_t frameCount) const;
    // Every sample, the whole clip made.
    std::span<const Sample> Pcm() const;
    // How many frames exist so far (a deferred clip that was never read: 0).
    std::size_t MadeFrames() const;

    // Largest absolute sample; 1 is full scale.
    float Peak() const;
    // A 16-bit PCM RIFF/WAVE file of the clip.
    std::string EncodeWav() const;

    // The rounding every clip's samples go through.
    static Sample ToSample(float value) {
        const float scaled = value * 32768.0f;
        if (!(scaled < 32767.0f)) return 32767;
        if (!(scaled > -32768.0f)) return -32768;
        return static_cast<Sample>(std::lround(scaled));
    }

private:
    struct Store;
    AudioClip(std::string name, int channels, std::size_t frames, std::unique_ptr<Store> store);
    static std::unique_ptr<Store> MadeStore(std::vector<Sample> samples, std::size_t frames);
    void MakeThrough(std::size_t frames) const;

    std::string name_;
    int channels_;
    std::size_t frames_;
    std::unique_ptr<Store> store_;
};

class AudioMixer;

// A channel of the mixer (for example "Sfx" or "Music"): a linear gain 0..1 that every source
// routed to it is multiplied by. The mixer moves it while a snapshot transition runs.
class AudioMixerGroup {
public:
    explicit AudioMixerGroup(std::string name, float volume = 1);

    const std::string& name() const { return name_; }
    float volume() const { return volume_; }  // the current gain, mid-fade included

private:
    friend class AudioMixer;

    std::string name_;
    float volume_;
    // The running fade, in game seconds.
    float fadeFrom_ = 0;
    float fadeTo_ = 0;
    double fadeStart_ = 0;
    float fadeSeconds_ = 0;
    bool fading_ = false;
};

// Target gains for some of the mixer's groups; a transition leaves groups it does not name as
// they are, so the effects and the music snapshots never disturb each other.
class AudioMixerSnapshot {
public:
    struct Target {
        std::shared_ptr<AudioMixerGroup> group;
        float volume;
    };

    const std::string& name() const { return name_; }
    const std::vector<Target>& targets() const { return targets_; }
    // Fades the owning mixer to this snapshot; throws if the mixer is gone.
    void TransitionTo(float seconds) const;

private:
    friend class AudioMixer;
    AudioMixerSnapshot(std::string name, std::vector<Target> targets, AudioMixer& mixer);

    std::string name_;
    std::vector<Target> targets_;
    WeakRef<AudioMixer> mixer_;
};

// The mixer: owns its groups and snapshots and runs the fades over game time, linearly. Being a
// component, it ticks with the scene; it also holds the device's voices while the app is paused.
class AudioMixer : public Component {
public:
    // Throws std::invalid_argument on an empty or repeated name.
    std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, float volume = 1);
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name) const;
    // Targets by group name; throws std::invalid_argument on an unknown group or a repeated
    // snapshot name. Volumes are clamped to 0..1.
    std::shared_ptr<AudioMixerSnapshot> AddSnapshot(
        std::string name, const std::vector<std::pair<std::string, float>>& targets);
    std::shared_ptr<AudioMixerSnapshot> FindSnapshot(std::string_view name) const;

    // Starts fading every group the snapshot names from its current gain to the snapshot's over
    // `seconds` of game time (at once when seconds <= 0). Throws std::invalid_argument for a
    // snapshot of another mixer.
    void TransitionTo(const AudioMixerSnapshot& snapshot, float seconds);
    // A fade moves every frame; otherwise nothing here changes by itself.
    double IdleSeconds() const override;

protected:
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void Advance(AudioMixerGroup& group) const;

    std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
    std::vector<std::shared_ptr<AudioMixerSnapshot>> snapshots_;
};

// A voice is one clip playing on a device; 0 names no voice.
using VoiceId = std::uint64_t;

// Where sounds are heard. Every call comes from the main thread. Unknown or finished voices are
// ignored by StopVoice and SetVoiceVolume and read as not playing.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Starts the clip from its beginning at `volume` (0..1); a looping voice plays until
    // stopped. Throws std::invalid_argument without a clip.
    virtual VoiceId StartVoice(std::shared_ptr<const AudioClip> clip, bool loop, float volume) = 0;
    virtual void StopVoice(VoiceId voice) = 0;
    virtual bool IsVoicePlaying(VoiceId voice) const = 0;
    virtual void SetVoiceVolume(VoiceId voice, float volume) = 0;
    // While paused every voice holds where it is and counts as playing.
    virtual void PauseAll(bool paused) = 0;

protected:
    // Unique across all devices, so a voice id can never name another device's voice.
    static VoiceId NextVoiceId();
};

// A device without sound that keeps time instead: a voice plays until its clip's length has
// passed on the clock (forever when looping), so pools and music can be tested headless.
class NullAudioDevice : public AudioDevice {
public:
    using Clock = std::function<double()>;  // seconds

    // Without a clock, time stands still at 0 and every started voice plays on.
    explicit NullAudioDevice(Clock clock = {});

    VoiceId StartVoice(std::shared_ptr<const AudioClip> clip, bool loop, float volume) override;
    void StopVoice(VoiceId voice) override;
    bool IsVoicePlaying(VoiceId voice) const override;
    void SetVoiceVolume(VoiceId voice, float volume) override;
    void PauseAll(bool paused) override;

    // For tests: the voices still playing, how many were ever started, a voice's gain (-1 when
    // it is not playing) and its clip.
    std::size_t PlayingCount() const;
    std::vector<VoiceId> PlayingVoices() const;
    std::size_t StartedCount() const { return started_; }
    float VoiceVolume(VoiceId voice) const;
    std::shared_ptr<const AudioClip> VoiceClip(VoiceId voice) const;
    bool Paused() const { return paused_; }

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        bool loop;
        float volume;
        double start;
    };
    double Now() const;
    bool Playing(const Voice& voice) const;
    void Prune();

    Clock clock_;
    std::unordered_map<VoiceId, Voice> voices_;
    std::size_t started_ = 0;
    bool paused_ = false;
    double pausedAt_ = 0;
};

// Plays clips on the world's audio device. Its gain on the device is `volume` times its output
// group's, refreshed every frame, so it follows the mixer's fades.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;  // may be empty: Play then plays nothing
    float pitch = 1;                  // kept for the scene; the devices play at the clip's rate
    bool loop = false;
    float volume = 1;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;  // empty: straight to the device
    bool playOnAwake = false;

    ~AudioSource() override;

    // Restarts `clip` from its beginning (one-shots go on). Without a clip it only stops; on a
    // disabled source or an inactive object it logs a warning and does nothing.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    // Plays `clip` once over whatever the source plays. Throws std::invalid_argument without one.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
    // The clip or a one-shot is still sounding; a source started in this frame counts as playing
    // even if the device has already finished it.
    bool isPlaying() const;
    // Only a gain that the device has not heard yet needs a frame.
    double IdleSeconds() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct OneShot {
        VoiceId voice;
        float volumeScale;
    };
    bool CanPlay() const;
    float EffectiveVolume() const;
    AudioDevice& Device();
    void StopAll();

    AudioDevice* device_ = nullptr;  // the device the current voices were started on
    VoiceId voice_ = 0;
    std::vector<OneShot> oneShots_;
    std::uint64_t startFrame_ = kNoFrame;  // the frame of the last start, until stopped
    static constexpr std::uint64_t kNoFrame = ~std::uint64_t{0};
    float pushedVolume_ = -1;
};

}  // namespace engine
