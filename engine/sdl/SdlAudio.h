// The SDL_mixer audio device: every voice on a mixer channel of its own, channels added as more
// sounds overlap, clips converted once to the device's format and kept while they live.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

struct Mix_Chunk;

namespace engine::sdl {

class SdlAudio : public AudioDevice {
public:
    // Opens the default output at 44100 Hz stereo (SDL_AUDIODRIVER=dummy gives a silent one that
    // keeps time). Throws std::runtime_error when no output opens or another SdlAudio is open.
    SdlAudio();
    // Halts every voice and closes the output.
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    VoiceId StartVoice(std::shared_ptr<const AudioClip> clip, bool loop, float volume) override;
    void StopVoice(VoiceId voice) override;
    bool IsVoicePlaying(VoiceId voice) const override;
    void SetVoiceVolume(VoiceId voice, float volume) override;
    void PauseAll(bool paused) override;

    int ChannelCount() const { return static_cast<int>(channelVoice_.size()); }
    std::size_t ConvertedClipCount() const { return chunks_.size(); }
    static constexpr int kInitialChannels = 16;

private:
    struct Converted {
        std::weak_ptr<const AudioClip> clip;  // tells a live clip from a freed one at that address
        std::vector<std::uint8_t> pcm;        // the chunk's samples; the chunk does not own them
        Mix_Chunk* chunk = nullptr;
    };
    struct Voice {
        int channel;
        std::shared_ptr<const AudioClip> clip;
    };

    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    int FreeChannel();
    void ReleaseFinished();
    static int MixVolume(float volume);

    int frequency_ = 0;
    std::uint16_t format_ = 0;
    int channels_ = 0;
    bool paused_ = false;
    std::unordered_map<const AudioClip*, Converted> chunks_;
    std::unordered_map<VoiceId, Voice> voices_;
    std::vector<VoiceId> channelVoice_;  // the voice on each mixer channel, 0 for none
};

}  // namespace engine::sdl
