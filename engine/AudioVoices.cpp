// Mixing in fixed point: each voice's samples times its gain, summed in 32 bits, clamped once.
#include "AudioVoices.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

std::int32_t AudioVoices::Gain(float volume) {
    return static_cast<std::int32_t>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 32768.0f));
}

AudioVoices::Voice* AudioVoices::Find(VoiceId id) {
    for (auto& v : voices_)
        if (v.id == id && !v.ended) return &v;
    return nullptr;
}

const AudioVoices::Voice* AudioVoices::Find(VoiceId id) const {
    for (const auto& v : voices_)
        if (v.id == id && !v.ended) return &v;
    return nullptr;
}

void AudioVoices::Start(VoiceId id, std::shared_ptr<const AudioClip> clip, bool loop,
                        float volume) {
    if (!clip) throw std::invalid_argument("a voice without a clip");
    voices_.push_back({id, std::move(clip), loop, Gain(volume)});
}

void AudioVoices::Stop(VoiceId id) {
    if (Voice* v = Find(id)) v->ended = true;
}

void AudioVoices::SetVolume(VoiceId id, float volume) {
    if (Voice* v = Find(id)) v->gain = Gain(volume);
}

void AudioVoices::Pause(bool paused) { paused_ = paused; }

bool AudioVoices::IsPlaying(VoiceId id) const { return Find(id) != nullptr; }

std::size_t AudioVoices::PlayingCount() const {
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.ended; }));
}

std::vector<std::shared_ptr<const AudioClip>> AudioVoices::TakeEnded() {
    std::vector<std::shared_ptr<const AudioClip>> clips;
    std::erase_if(voices_, [&clips](Voice& v) {
        if (!v.ended) return false;
        clips.push_back(std::move(v.clip));
        return true;
    });
    return clips;
}

void AudioVoices::MixVoice(Voice& v, std::size_t frames) {
    const AudioClip& clip = *v.clip;
    const std::size_t length = clip.FrameCount();
    const bool stereo = clip.channels() == 2;
    const std::int32_t gain = v.gain;
    std::int32_t* out = sum_.data();
    for (std::size_t done = 0; done < frames;) {
        if (v.position >= length) {
            if (!v.loop || length == 0) {
                v.ended = true;
                return;
            }
            v.position = 0;
        }
        const std::size_t run = std::min(frames - done, length - v.position);
        const AudioClip::Sample* in = clip.Read(v.position, run);
        std::int32_t* o = out + 2 * done;
        if (stereo) {
            for (std::size_t n = 0; n < 2 * run; ++n) o[n] += (in[n] * gain) >> 15;
        } else {
            for (std::size_t n = 0; n < run; ++n) {
                const std::int32_t s = (in[n] * gain) >> 15;
                o[2 * n] += s;
                o[2 * n + 1] += s;
            }
        }
        v.position += run;
        done += run;
    }
    // A voice that has just played its last frame is over now, not a buffer later.
    if (!v.loop && v.position >= length) v.ended = true;
}

void AudioVoices::Mix(std::int16_t* out, std::size_t frames) noexcept {
    if (paused_) {
        std::fill(out, out + 2 * frames, std::int16_t{0});
        return;
    }
    sum_.assign(2 * frames, 0);
    for (auto& v : voices_) {
        if (v.ended) continue;
        try {
            MixVoice(v, frames);
        } catch (...) {
            v.ended = true;  // a clip that cannot be made is not heard
        }
    }
    for (std::size_t n = 0; n < 2 * frames; ++n)
        out[n] = static_cast<std::int16_t>(std::clamp(sum_[n], -32768, 32767));
}

}  // namespace engine
