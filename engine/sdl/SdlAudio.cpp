// The SDL_mixer device. Only the main thread calls in; SDL_mixer locks its own audio thread
// around each call, and no callback of ours runs on that thread.
#include "SdlAudio.h"

#include "engine/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace engine::sdl {

namespace {
bool openDevice = false;  // SDL_mixer has one output; a second device would share and close it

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

SdlAudio::SdlAudio() {
    if (openDevice) throw std::runtime_error("audio: an SdlAudio is open already");
    HeldErrorOutput held;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw std::runtime_error(std::string("audio: ") + SDL_GetError());
    if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
        std::string error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw std::runtime_error("audio: " + error);
    }
    held.Release(true);
    int channels = 0;
    Mix_QuerySpec(&frequency_, &format_, &channels);
    channels_ = channels;
    Mix_AllocateChannels(kInitialChannels);
    channelVoice_.assign(kInitialChannels, 0);
    openDevice = true;
    Log("audio: " + std::to_string(frequency_) + " Hz, " + std::to_string(channels_) +
        " channels, driver " +
        (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "none"));
}

SdlAudio::~SdlAudio() {
    Mix_HaltChannel(-1);
    voices_.clear();
    for (auto& [clip, converted] : chunks_) Mix_FreeChunk(converted.chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    openDevice = false;
}

int SdlAudio::MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

Mix_Chunk* SdlAudio::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) {
        if (it->second.clip.lock() == clip) return it->second.chunk;
        // A freed clip's address was reused by a new one.
        Mix_FreeChunk(it->second.chunk);
        chunks_.erase(it);
    }
    const auto pcm = clip->ToInt16();
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels()),
                          AudioClip::kSampleRate, format_, static_cast<Uint8>(channels_),
                          frequency_) < 0)
        throw std::runtime_error(std::string("audio: cannot convert '") + clip->name() +
                                 "': " + SDL_GetError());
    const std::size_t bytes = pcm.size() * sizeof(std::int16_t);
    Converted converted;
    converted.clip = clip;
    converted.pcm.resize(
        std::max<std::size_t>(1, bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult))));
    std::copy_n(reinterpret_cast<const std::uint8_t*>(pcm.data()), bytes, converted.pcm.data());
    std::size_t length = bytes;
    if (cvt.needed) {
        cvt.buf = converted.pcm.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0)
            throw std::runtime_error(std::string("audio: cannot convert '") + clip->name() +
                                     "': " + SDL_GetError());
        length = static_cast<std::size_t>(cvt.len_cvt);
    }
    converted.pcm.resize(std::max<std::size_t>(1, length));
    converted.pcm.shrink_to_fit();
    converted.chunk = Mix_QuickLoad_RAW(converted.pcm.data(), static_cast<Uint32>(length));
    if (!converted.chunk) throw std::runtime_error(std::string("audio: ") + Mix_GetError());
    Mix_Chunk* chunk = converted.chunk;
    chunks_.emplace(clip.get(), std::move(converted));
    return chunk;
}

void SdlAudio::ReleaseFinished() {
    std::erase_if(voices_, [this](const auto& entry) {
        int ch = entry.second.channel;
        if (Mix_Playing(ch)) return false;
        channelVoice_[static_cast<std::size_t>(ch)] = 0;
        return true;
    });
    // A clip nobody holds any more cannot be asked for again; its voices are gone, too.
    std::erase_if(chunks_, [](auto& entry) {
        if (!entry.second.clip.expired()) return false;
        Mix_FreeChunk(entry.second.chunk);
        return true;
    });
}

int SdlAudio::FreeChannel() {
    for (std::size_t ch = 0; ch < channelVoice_.size(); ++ch)
        if (channelVoice_[ch] == 0 && !Mix_Playing(static_cast<int>(ch)))
            return static_cast<int>(ch);
    const int first = ChannelCount();
    const int grown = Mix_AllocateChannels(first * 2);
    if (grown <= first) throw std::runtime_error("audio: cannot add mixer channels");
    channelVoice_.resize(static_cast<std::size_t>(grown), 0);
    return first;
}

VoiceId SdlAudio::StartVoice(std::shared_ptr<const AudioClip> clip, bool loop, float volume) {
    if (!clip) throw std::invalid_argument("StartVoice without a clip");
    ReleaseFinished();
    if (clip->FrameCount() == 0) return NextVoiceId();  // nothing to hear: over at once
    Mix_Chunk* chunk = ChunkFor(clip);
    const int channel = FreeChannel();
    Mix_Volume(channel, MixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        LogWarning(std::string("audio: cannot play '") + clip->name() + "': " + Mix_GetError());
        return NextVoiceId();
    }
    if (paused_) Mix_Pause(channel);
    const VoiceId id = NextVoiceId();
    channelVoice_[static_cast<std::size_t>(channel)] = id;
    voices_.emplace(id, Voice{channel, std::move(clip)});
    return id;
}

void SdlAudio::StopVoice(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Mix_HaltChannel(it->second.channel);
    channelVoice_[static_cast<std::size_t>(it->second.channel)] = 0;
    voices_.erase(it);
}

bool SdlAudio::IsVoicePlaying(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && Mix_Playing(it->second.channel) != 0;
}

void SdlAudio::SetVoiceVolume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) Mix_Volume(it->second.channel, MixVolume(volume));
}

void SdlAudio::PauseAll(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

}  // namespace engine::sdl
