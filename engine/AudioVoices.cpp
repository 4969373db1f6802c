// Mixing in fixed point: each voice's samples times its gain, summed in 32 bits, clamped once.
#include "AudioVoices.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace engine {

// Mixes clips into 16-bit stereo on one thread while another starts, stops and adjusts them. Both
// threads share a Control for each voice: live_ finds it by id for the controller, and voices_
// keeps it beside the clip and position for the mixer. Start queues a voice in starting_, the next
// Mix moves it to voices_, and an ended voice's clip travels back through ended_ to TakeEnded. The
// handOver_ lock guards just those two queues; gain, ended and paused_ are atomics.
std::int32_t AudioVoices::Gain(float volume) {
    return static_cast<std::int32_t>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 32768.0f));
}

const AudioVoices::Control* AudioVoices::Find(VoiceId id) const {
    auto it = live_.find(id);
    if (it == live_.end() || it->second->ended.load(std::memory_order_acquire)) return nullptr;
    return it->second.get();
}

void AudioVoices::Start(VoiceId id, std::shared_ptr<const AudioClip> clip, bool loop,
                        float volume) {
    if (!clip) throw std::invalid_argument("a voice without a clip");
    auto control = std::make_shared<Control>();
    control->gain.store(Gain(volume));
    live_[id] = control;
    std::lock_guard lock(handOver_);
    starting_.push_back({std::move(control), std::move(clip), loop});
}

void AudioVoices::Stop(VoiceId id) {
    // Sets only the flag. The entry stays in live_ until TakeEnded, and the mixer keeps the clip
    // until a Mix that is not paused.
    auto it = live_.find(id);
    if (it != live_.end()) it->second->ended.store(true, std::memory_order_release);
}

void AudioVoices::SetVolume(VoiceId id, float volume) {
    auto it = live_.find(id);
    if (it != live_.end()) it->second->gain.store(Gain(volume), std::memory_order_relaxed);
}

void AudioVoices::Pause(bool paused) { paused_.store(paused, std::memory_order_release); }

bool AudioVoices::IsPlaying(VoiceId id) const { return Find(id) != nullptr; }

std::size_t AudioVoices::PlayingCount() const {
    return static_cast<std::size_t>(std::count_if(live_.begin(), live_.end(), [](const auto& e) {
        return !e.second->ended.load(std::memory_order_acquire);
    }));
}

std::vector<std::shared_ptr<const AudioClip>> AudioVoices::TakeEnded() {
    // An entry can go while the mixer still holds its Control, so the clip of a voice just stopped
    // may come back only from a later call.
    std::erase_if(live_, [](const auto& e) { return e.second->ended.load(); });
    std::lock_guard lock(handOver_);
    return std::exchange(ended_, {});
}

bool AudioVoices::MixVoice(Voice& v, std::size_t frames) {
    const AudioClip& clip = *v.clip;
    const std::size_t length = clip.FrameCount();
    const bool stereo = clip.channels() == 2;
    const std::int32_t gain = v.control->gain.load(std::memory_order_relaxed);
    std::int32_t* out = sum_.data();
    for (std::size_t done = 0; done < frames;) {
        if (v.position >= length) {
            // The zero-length test keeps a looping empty clip from spinning here forever.
            if (!v.loop || length == 0) return false;
            v.position = 0;
        }
        // A run stops at the buffer's end or the clip's, whichever is nearer: 30 frames from
        // position 90 of a looping 100-frame clip are a run of 10, then one of 20.
        const std::size_t run = std::min(frames - done, length - v.position);
        const AudioClip::Sample* in = clip.Read(v.position, run);
        std::int32_t* o = out + 2 * done;
        if (stereo) {
            // The shift undoes the gain's 1 << 15 scale: a sample of 10000 at gain 16384 (volume
            // 0.5) adds 5000.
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
    return v.loop || v.position < length;
}

bool AudioVoices::Audible() const noexcept {
    if (paused_.load(std::memory_order_acquire)) return false;
    return std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) {
        // A one-shot at zero gain still counts, because only mixing carries it to its end.
        return !v.control->ended.load(std::memory_order_acquire) &&
               (!v.loop || v.control->gain.load(std::memory_order_relaxed) != 0);
    });
}

void AudioVoices::Mix(std::int16_t* out, std::size_t frames) noexcept {
    {
        // Taken in before the pause test, so voices started during a pause are already in voices_
        // when it ends.
        std::lock_guard lock(handOver_);
        for (auto& v : starting_) voices_.push_back(std::move(v));
        starting_.clear();
    }
    if (paused_.load(std::memory_order_acquire)) {
        std::fill(out, out + 2 * frames, std::int16_t{0});
        return;
    }
    sum_.assign(2 * frames, 0);
    bool anyEnded = false;
    for (auto& v : voices_) {
        bool playing = !v.control->ended.load(std::memory_order_acquire);
        if (playing) {
            try {
                playing = MixVoice(v, frames);
            } catch (...) {
                playing = false;  // a clip that cannot be made is not heard
            }
        }
        if (!playing) {
            v.control->ended.store(true, std::memory_order_release);
            anyEnded = true;
        }
    }
    // Clamping only the finished sum lets voices cancel out: 30000 + 10000 - 15000 gives 25000,
    // where clamping at each step would give 17767.
    for (std::size_t n = 0; n < 2 * frames; ++n)
        out[n] = static_cast<std::int16_t>(std::clamp(sum_[n], -32768, 32767));
    if (!anyEnded) return;
    // The clips go back to the controlling thread, to be let go there.
    std::lock_guard lock(handOver_);
    std::erase_if(voices_, [this](Voice& v) {
        // Reads the flag again, so a voice stopped since the loop above passed it leaves now too.
        if (!v.control->ended.load(std::memory_order_acquire)) return false;
        ended_.push_back(std::move(v.clip));
        return true;
    });
}

}  // namespace engine
