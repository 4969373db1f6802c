// The software mixer under a real audio device: voices of clips summed into 16-bit stereo at the
// clips' rate, each with its gain, looping or not. Kept apart from the device so that what is
// heard can be checked without one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Audio.h"

namespace engine {

// Shared by one controlling thread (every call but Mix) and one mixing thread (Mix). Neither
// waits for the other beyond a hand-over of a few pointers: a mix that is making a clip's
// samples never holds up the controller, nor the controller a mix.
class AudioVoices {
public:
    // Heard from the next Mix on. Throws std::invalid_argument without a clip. A clip is read,
    // and made where it is not yet, only by Mix.
    void Start(VoiceId id, std::shared_ptr<const AudioClip> clip, bool loop, float volume);
    void Stop(VoiceId id);
    void SetVolume(VoiceId id, float volume);
    // While paused Mix gives silence and every voice holds where it is, new ones too.
    void Pause(bool paused);
    // A voice plays from its start until Mix has reached its clip's end (never when looping)
    // or it is stopped; a clip that fails to be made ends its voice.
    bool IsPlaying(VoiceId id) const;
    std::size_t PlayingCount() const;
    // The clips of the voices that have ended, so that the last holder of a clip lets it go on
    // the controlling thread; forgets those voices.
    std::vector<std::shared_ptr<const AudioClip>> TakeEnded();

    // Writes the next `frames` stereo frames of every voice, summed and clamped to full scale.
    void Mix(std::int16_t* out, std::size_t frames) noexcept;
    // For the mixing thread: whether the next Mix can be heard without the controller doing
    // anything first. Not while paused, nor when the voices taken in so far have ended or
    // loop at zero gain (muted music); a voice that ends by itself is heard to its end.
    bool Audible() const noexcept;

private:
    // What both threads see of a voice.
    struct Control {
        std::atomic<bool> ended{false};
        std::atomic<std::int32_t> gain;  // 1.0 is 1 << 15
    };
    struct Voice {
        std::shared_ptr<Control> control;
        std::shared_ptr<const AudioClip> clip;
        bool loop;
        std::size_t position = 0;  // the next frame
    };
    static std::int32_t Gain(float volume);
    const Control* Find(VoiceId id) const;
    // False once the voice has played its clip's last frame.
    bool MixVoice(Voice& voice, std::size_t frames);

    // The controlling thread's.
    std::unordered_map<VoiceId, std::shared_ptr<Control>> live_;
    // Handed over under the lock.
    mutable std::mutex handOver_;
    std::vector<Voice> starting_;
    std::vector<std::shared_ptr<const AudioClip>> ended_;
    // The mixing thread's.
    std::vector<Voice> voices_;
    std::vector<std::int32_t> sum_;  // the buffer's channels, before clamping

    std::atomic<bool> paused_{false};
};

}  // namespace engine
