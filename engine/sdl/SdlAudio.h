// The SDL audio device: one output at 44100 Hz stereo, 16-bit, fed by our own mixer from SDL's
// audio callback. Clips are played from their own samples (no copy per device), and a streamed
// clip is made piece by piece on that callback as it plays.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/Audio.h"
#include "engine/AudioVoices.h"

namespace engine::sdl {

class SdlAudio : public AudioDevice {
public:
    // Opens the default output (SDL_AUDIODRIVER=dummy gives a silent one that keeps time).
    // Throws std::runtime_error when no output opens.
    SdlAudio();
    // Stops every voice and closes the output.
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    VoiceId StartVoice(std::shared_ptr<const AudioClip> clip, bool loop, float volume) override;
    void StopVoice(VoiceId voice) override;
    bool IsVoicePlaying(VoiceId voice) const override;
    void SetVoiceVolume(VoiceId voice, float volume) override;
    void PauseAll(bool paused) override;

    std::size_t PlayingCount() const;
    static constexpr int kBufferFrames = 1024;  // about 23 ms a callback

private:
    static void Fill(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;
    bool paused_ = false;
    AudioVoices voices_;  // mixed by the callback, on SDL's audio thread
};

}  // namespace engine::sdl
