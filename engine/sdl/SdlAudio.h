// The SDL audio device: one output at 44100 Hz stereo, 16-bit, fed by our own mixer from SDL's
// audio callback. Clips are played from their own samples (no copy per device), and a streamed
// clip is made piece by piece on that callback as it plays. While nothing can be heard
// (no voice, only muted music, or paused) the callback sleeps on SDL's audio thread instead
// of mixing silence about 43 times a second; whatever makes a sound wakes it at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/Audio.h"
#include "engine/AudioVoices.h"

namespace engine::sdl {

class SdlAudio : public AudioDevice {
public:
    // Opens the default output (SDL_AUDIODRIVER=dummy gives a silent one that keeps time).
    // Throws std::runtime_error when no output opens.
    SdlAudio();
    // Takes voices now and opens the output at Open: a page's first frame then need not wait
    // on the browser's audio graph, which plays nothing before a tap anyway.
    struct OpenLater {};
    explicit SdlAudio(OpenLater) {}
    // Stops every voice and closes the output.
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    VoiceId StartVoice(std::shared_ptr<const AudioClip> clip, bool loop, float volume) override;
    void StopVoice(VoiceId voice) override;
    bool IsVoicePlaying(VoiceId voice) const override;
    void SetVoiceVolume(VoiceId voice, float volume) override;
    void PauseAll(bool paused) override;

    // Opens the output, which plays the voices started so far; once open, does nothing.
    // Throws std::runtime_error when no output opens.
    void Open();
    bool IsOpen() const { return device_ != 0; }

    std::size_t PlayingCount() const;
    // The callbacks so far: a silent device makes no more of them.
    std::uint64_t CallbackCount() const { return callbacks_.load(std::memory_order_relaxed); }
    static constexpr int kBufferFrames = 1024;  // about 23 ms a callback

private:
    static void Fill(void* self, std::uint8_t* stream, int bytes);
    // Ends the callback's sleep, if it sleeps; called after every change that may be heard.
    void Wake();

    std::uint32_t device_ = 0;
    bool paused_ = false;
    AudioVoices voices_;  // mixed by the callback, on SDL's audio thread
    std::atomic<std::uint64_t> callbacks_{0};
    // The callback's sleep. It holds SDL's lock of the device meanwhile, so whatever takes
    // that lock (closing) wakes it first.
    std::mutex sleep_;
    std::condition_variable wake_;
    bool woken_ = false;    // under sleep_: a change since the callback last looked
    bool closing_ = false;  // under sleep_: never sleep again
};

}  // namespace engine::sdl
