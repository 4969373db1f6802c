// The software mixer under a real audio device: voices of clips summed into 16-bit stereo at the
// clips' rate, each with its gain, looping or not. Kept apart from the device so that what is
// heard can be checked without one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Audio.h"

namespace engine {

// Not thread-safe: a device that mixes on its own thread locks around every call.
class AudioVoices {
public:
    // Throws std::invalid_argument without a clip. A clip is read, and made where it is not
    // yet, only by Mix.
    void Start(VoiceId id, std::shared_ptr<const AudioClip> clip, bool loop, float volume);
    void Stop(VoiceId id);
    void SetVolume(VoiceId id, float volume);
    // While paused Mix gives silence and every voice holds where it is, new ones too.
    void Pause(bool paused);
    // A voice plays from its start until Mix has reached its clip's end (never when looping)
    // or it is stopped; a clip that fails to be made ends its voice.
    bool IsPlaying(VoiceId id) const;
    std::size_t PlayingCount() const;

    // Writes the next `frames` stereo frames of every voice, summed and clamped to full scale.
    void Mix(std::int16_t* out, std::size_t frames) noexcept;
    // Forgets the voices that have ended and hands back their clips, so that the last holder
    // of a clip can let it go outside the device's lock.
    std::vector<std::shared_ptr<const AudioClip>> TakeEnded();

private:
    struct Voice {
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
        bool loop;
        std::int32_t gain;         // 1.0 is 1 << 15
        std::size_t position = 0;  // the next frame
        bool ended = false;
    };
    static std::int32_t Gain(float volume);
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void MixVoice(Voice& voice, std::size_t frames);

    std::vector<Voice> voices_;
    std::vector<std::int32_t> sum_;  // the frame's channels, before clamping
    bool paused_ = false;
};

}  // namespace engine
