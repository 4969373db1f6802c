// The SDL device. Only the main thread calls in; the voices are shared with SDL's audio callback,
// which neither waits for the main thread nor makes it wait while it makes a clip's samples.
#include "SdlAudio.h"

#include "engine/Log.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace engine::sdl {

namespace {
// While SDL looks for a device, the sound libraries under it write their own errors to
// standard error (ALSA prints eight lines on a machine without a sound card). They are held
// here and shown only when a device opened after all; a failure is told once, by SDL's message.
class HeldErrorOutput {
public:
    HeldErrorOutput() {
#if defined(__linux__)
        std::fflush(stderr);
        held_ = std::tmpfile();
        saved_ = held_ ? dup(STDERR_FILENO) : -1;
        if (saved_ >= 0) dup2(fileno(held_), STDERR_FILENO);
#endif
    }
    ~HeldErrorOutput() { Release(false); }
    HeldErrorOutput(const HeldErrorOutput&) = delete;
    HeldErrorOutput& operator=(const HeldErrorOutput&) = delete;

    // Puts standard error back, writing out what was held when `show` is set.
    void Release(bool show) {
#if defined(__linux__)
        if (saved_ < 0) {
            if (held_) std::fclose(held_);
            held_ = nullptr;
            return;
        }
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
        if (show) {
            std::rewind(held_);
            char buffer[512];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, held_)) > 0)
                std::fwrite(buffer, 1, n, stderr);
        }
        std::fclose(held_);
        held_ = nullptr;
#else
        (void)show;
#endif
    }

private:
#if defined(__linux__)  // elsewhere (the browser) there is nothing to hold
    std::FILE* held_ = nullptr;
    int saved_ = -1;
#endif
};

}  // namespace

SdlAudio::SdlAudio() { Open(); }

void SdlAudio::Open() {
    if (device_ != 0) return;
    HeldErrorOutput held;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw std::runtime_error(std::string("audio: ") + SDL_GetError());
    SDL_AudioSpec want{};
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudio::Fill;
    want.userdata = this;
    // No changes allowed: SDL converts to whatever the output wants, so the mixer has one format.
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw std::runtime_error("audio: " + error);
    }
    held.Release(true);
    SDL_PauseAudioDevice(device_, 0);
    Log("audio: " + std::to_string(have.freq) + " Hz, " + std::to_string(have.channels) +
        " channels, driver " +
        (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "none"));
}

SdlAudio::~SdlAudio() {
    {
        std::lock_guard lock(sleep_);
        closing_ = woken_ = true;
    }
    wake_.notify_one();
    if (device_ == 0) return;       // never opened: SDL's audio was never started for it
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Fill(void* self, std::uint8_t* stream, int bytes) {
    auto& audio = *static_cast<SdlAudio*>(self);
    audio.callbacks_.fetch_add(1, std::memory_order_relaxed);
    // Nothing to hear since the last buffer: wait here for a change rather than come back
    // for every buffer of silence. Waiting before the mix puts a sound that wakes it into this
    // very buffer. The output runs dry meanwhile, which sounds the same. (The browser calls
    // back on the page's one thread, which must never wait.)
#if !defined(__EMSCRIPTEN__)
    if (!audio.voices_.Audible()) {
        std::unique_lock lock(audio.sleep_);
        audio.wake_.wait(lock, [&audio] { return audio.woken_; });
        audio.woken_ = audio.closing_;
    }
#endif
    audio.voices_.Mix(reinterpret_cast<std::int16_t*>(stream),
                      static_cast<std::size_t>(bytes) / (2 * sizeof(std::int16_t)));
}

VoiceId SdlAudio::StartVoice(std::shared_ptr<const AudioClip> clip, bool loop, float volume) {
    if (!clip) throw std::invalid_argument("StartVoice without a clip");
    // The ended voices' clips are let go here, off the callback's thread.
    voices_.TakeEnded();
    const VoiceId id = NextVoiceId();
    voices_.Start(id, std::move(clip), loop, volume);
    Wake();
    return id;
}

void SdlAudio::Wake() {
    {
        std::lock_guard lock(sleep_);
        woken_ = true;
    }
    wake_.notify_one();
}

void SdlAudio::StopVoice(VoiceId voice) { voices_.Stop(voice); }

bool SdlAudio::IsVoicePlaying(VoiceId voice) const { return voices_.IsPlaying(voice); }

void SdlAudio::SetVoiceVolume(VoiceId voice, float volume) {
    voices_.SetVolume(voice, volume);
    if (volume > 0) Wake();  // music unmuted
}

std::size_t SdlAudio::PlayingCount() const { return voices_.PlayingCount(); }

void SdlAudio::PauseAll(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    // A paused app asks nothing of the output: the callback sleeps until it resumes.
    voices_.Pause(paused);
    if (!paused) Wake();
}

}  // namespace engine::sdl
