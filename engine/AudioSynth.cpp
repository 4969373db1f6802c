// Synthesis helpers. The inner loops work on raw pointers and a sine table so that a whole
// soundtrack renders in a few tens of milliseconds.
#include "AudioSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace engine::AudioSynth {

namespace {

// AddWave's sine lookup keeps the top 12 bits of the phase, so this size and the shift by 20 in
// WaveAt have to change together.
constexpr int kTableSize = 4096;

// The table holds one full cycle plus one entry that closes it, so interpolating from the last
// step, 4095, can read entry 4096 without a wrap test. It is built on the first call and shared
// afterwards.
const std::array<float, kTableSize + 1>& SineTable() {
    static const auto table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i)
            t[static_cast<std::size_t>(i)] =
                static_cast<float>(std::sin(2 * std::numbers::pi * i / kTableSize));
        return t;
    }();
    return table;
}

// The polynomial correction of a unit step at phase 0, for a phase step dt per sample.
inline float PolyBlep(float t, float dt) {
    // Just after the step the correction climbs from -1 at t = 0 to 0 at t = dt; halfway, at t =
    // dt / 2, it is -0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    // Just before the step it climbs from 0 to 1, so the two sides together spread the jump over
    // two samples.
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

float Curve(float x) { return 1 - (1 - x) * (1 - x); }  // fast at first, settling gently

// The level while the gate is open, for t from 0 up. With an attack of 0 the first test fails for
// such t, so nothing is divided by zero, and a decay of 0 goes straight to sustain.
float HeldLevel(const Envelope& e, float t) {
    if (t < e.attack) return t / e.attack;
    float d = t - e.attack;
    // With sustain 0.6, halfway through the decay Curve gives 0.75 and the level is 1 - 0.4 * 0.75
    // = 0.7.
    if (e.decay > 0 && d < e.decay) return 1 - (1 - e.sustain) * Curve(d / e.decay);
    return e.sustain;
}

}  // namespace

std::size_t Frames(float seconds) {
    // Written as a negated comparison so that NaN, like zero and negative times, gives no frames.
    if (!(seconds > 0)) return 0;
    return static_cast<std::size_t>(std::lround(static_cast<double>(seconds) * kRate));
}

Buffer Silence(float seconds) { return Buffer(Frames(seconds), 0.0f); }

// The release starts from whatever level the gate closed on, so a note cut short during its attack
// or decay fades from there without a jump.
float EnvelopeAt(const Envelope& e, float gateSeconds, float t) {
    if (t < 0) return 0;
    if (t < gateSeconds) return HeldLevel(e, t);
    if (e.release <= 0) return 0;
    float r = (t - gateSeconds) / e.release;
    if (r >= 1) return 0;
    // The fade is squared: halfway through the release a quarter of the closing level is left.
    return HeldLevel(e, gateSeconds) * (1 - r) * (1 - r);
}

namespace {

// Phases are fixed point: a full cycle is 2^32, so the accumulator wraps by itself.
constexpr double kCycle = 4294967296.0;
// Phases close to 2^32 round up when they become floats, so a scaled phase can be exactly 1 and
// the waves have to accept both ends of 0..1.
constexpr float kPerCycle = 1.0f / 4294967296.0f;

template <Wave kWave>
inline float WaveAt(const float* table, std::uint32_t phase, std::uint32_t step) {
    if constexpr (kWave == Wave::Sine) {
        // The top 12 bits pick the table entry, the other 20 interpolate.
        const std::uint32_t i = phase >> 20;
        const float frac = static_cast<float>(phase & 0xFFFFF) * (1.0f / 1048576.0f);
        // At i = 4095 the second read lands on the table's extra entry.
        return table[i] + (table[i + 1] - table[i]) * frac;
    } else if constexpr (kWave == Wave::Triangle) {
        // The triangle starts at its peak: phase 0 gives 1, a quarter cycle 0, half a cycle -1.
        const float d = static_cast<float>(phase) * kPerCycle - 0.5f;
        return 4 * (d < 0 ? -d : d) - 1;
    } else {
        const float t = static_cast<float>(phase) * kPerCycle;
        // Adding half a cycle, with unsigned wrap, moves the falling edge to phase 0, so the same
        // correction serves both edges: added for the rise, subtracted for the fall.
        const float half = static_cast<float>(phase + 0x80000000u) * kPerCycle;
        // A step of 0 gives dt = 0, which passes neither test in PolyBlep, so its divisions are
        // not reached.
        const float dt = static_cast<float>(step) * kPerCycle;
        return (t < 0.5f ? 1.0f : -1.0f) + PolyBlep(t, dt) - PolyBlep(half, dt);
    }
}

// Adds the bare wave (no envelope) into o[0, count): the phase step is multiplied by `ratio`
// for the first glideFrames samples, then held. One loop per wave keeps the switch out of the
// inner loop.
template <Wave kWave>
void AddWave(float* o, std::size_t count, std::uint32_t phase, double cycles, double ratio,
             std::size_t glideFrames, float amplitude) {
    static_assert(kTableSize == 4096, "the sine lookup takes 12 bits of phase");
    const float* table = SineTable().data();
    std::size_t n = 0;
    // Without a glide this loop is skipped and the step is worked out once, below.
    if (ratio != 1.0) {
        for (const std::size_t end = std::min(count, glideFrames); n < end; ++n) {
            // The cap keeps the step under half a cycle even when detuning lifts the pitch past
            // the range Oscillate checks. It limits only the step; cycles goes on following the
            // glide.
            const auto step = static_cast<std::uint32_t>(std::min(cycles, 0.49) * kCycle);
            o[n] += WaveAt<kWave>(table, phase, step) * amplitude;
            phase += step;
            cycles *= ratio;
        }
    }
    // After a full glide cycles has been multiplied glideFrames times and stands at the end pitch.
    // The phase carries over from the first loop, so the wave has no break here.
    const auto step = static_cast<std::uint32_t>(std::min(cycles, 0.49) * kCycle);
    for (; n < count; ++n) {
        o[n] += WaveAt<kWave>(table, phase, step) * amplitude;
        phase += step;
    }
}

}  // namespace

// Adds to what the buffer already holds and never lengthens it: the wave runs to the buffer's end
// whatever the gate, which only sets how long the glide lasts.
void Oscillate(Buffer& into, const Tone& tone, float atSeconds) {
    if (!(tone.startHz > 0) || tone.startHz >= kRate / 2.0f || tone.endHz < 0 ||
        tone.endHz >= kRate / 2.0f)
        throw std::invalid_argument("tone frequency out of range: " + std::to_string(tone.startHz) +
                                    " to " + std::to_string(tone.endHz));
    const std::size_t at = Frames(atSeconds);
    // Also covers an empty buffer; past this line at least one sample is to be written.
    if (at >= into.size()) return;
    // 1200 cents make an octave, so a detune of 1200 doubles the frequency.
    const double detune = std::pow(2.0, tone.detuneCents / 1200.0);
    const double f0 = tone.startHz * detune;
    // Both ends are detuned alike, so the glide keeps its interval. With endHz at 0 they are equal
    // and the ratio below is exactly 1, which AddWave tests for.
    const double f1 = (tone.endHz > 0 ? tone.endHz : tone.startHz) * detune;
    // An exponential glide: the frequency is multiplied by the same ratio every sample.
    const std::size_t glideFrames = std::max<std::size_t>(1, Frames(tone.gateSeconds));
    // From 440 to 880 Hz over 8820 frames each step multiplies by 2^(1/8820). The minimum of one
    // glide frame keeps a zero gate from dividing by zero.
    const double ratio = std::pow(f1 / f0, 1.0 / static_cast<double>(glideFrames));
    // Whole cycles are dropped before the conversion to unsigned: 1.25 becomes 0.25 and -0.25
    // becomes 0.75.
    const auto phase = static_cast<std::uint32_t>((tone.phase - std::floor(tone.phase)) * kCycle);
    const double cycles = f0 / kRate;  // per sample; kept below half, so the fixed-point step fits
    float* o = into.data() + at;
    const std::size_t count = into.size() - at;
    const float a = tone.amplitude;
    // The wave is chosen once per call, outside the sample loops.
    switch (tone.wave) {
        case Wave::Sine:
            AddWave<Wave::Sine>(o, count, phase, cycles, ratio, glideFrames, a);
            break;
        case Wave::Triangle:
            AddWave<Wave::Triangle>(o, count, phase, cycles, ratio, glideFrames, a);
            break;
        case Wave::Square:
            AddWave<Wave::Square>(o, count, phase, cycles, ratio, glideFrames, a);
            break;
    }
}

void ApplyEnvelope(Buffer& buffer, const Envelope& e, float gateSeconds) {
    // EnvelopeAt, a segment at a time.
    float* b = buffer.data();
    const std::size_t count = buffer.size();
    // The ends below are all frame positions from the buffer's start and are capped here by gate
    // and buffer, so the loops can share n and a segment cut off by the gate is shortened or
    // empty.
    const std::size_t gateEnd = std::min(count, Frames(gateSeconds));
    // An attack of 0 makes this end 0, so the loop that divides by e.attack does not run.
    const std::size_t attackEnd = std::min(gateEnd, Frames(e.attack));
    // Without a decay this equals attackEnd, which likewise keeps the division by e.decay from
    // being reached.
    const std::size_t decayEnd = std::min(gateEnd, Frames(e.attack + std::max(0.0f, e.decay)));
    const float perFrame = 1.0f / kRate;
    std::size_t n = 0;
    for (; n < attackEnd; ++n) b[n] *= static_cast<float>(n) * perFrame / e.attack;
    for (; n < decayEnd; ++n)
        b[n] *=
            1 - (1 - e.sustain) * Curve((static_cast<float>(n) * perFrame - e.attack) / e.decay);
    for (; n < gateEnd; ++n) b[n] *= e.sustain;
    // Taken at the gate's time rather than from the last loop, since the gate may close in any
    // segment.
    const float level = HeldLevel(e, gateSeconds);
    const std::size_t releaseFrames = Frames(e.release);
    const std::size_t releaseEnd = std::min(count, gateEnd + releaseFrames);
    const float perReleaseFrame = releaseFrames ? 1.0f / static_cast<float>(releaseFrames) : 0.0f;
    for (; n < releaseEnd; ++n) {
        // r falls from 1 at the first release frame towards 0, and its square matches the fade in
        // EnvelopeAt.
        const float r = 1 - static_cast<float>(n - gateEnd) * perReleaseFrame;
        b[n] *= level * r * r;
    }
    // Whatever the buffer held beyond the release is silenced, so the envelope must go on before
    // later sounds are mixed in.
    for (; n < count; ++n) b[n] = 0;
}

Buffer Render(const Tone& tone) {
    // A gate of 0.2 s and a release of 0.1 s give 13230 frames. A negative release counts as none
    // and does not shorten the note.
    Buffer out(Frames(tone.gateSeconds + std::max(0.0f, tone.envelope.release)), 0.0f);
    // The wave has to come first, as the envelope only multiplies what is there; it runs on past
    // the gate so the release has something to fade.
    Oscillate(out, tone, 0);
    ApplyEnvelope(out, tone.envelope, tone.gateSeconds);
    return out;
}

Buffer Noise(float gateSeconds, const Envelope& envelope, float amplitude, std::uint32_t seed) {
    Buffer out(Frames(gateSeconds + std::max(0.0f, envelope.release)));
    std::uint32_t x = seed ? seed : 0x9E3779B9u;  // xorshift never leaves 0
    float* o = out.data();
    for (std::size_t n = 0, count = out.size(); n < count; ++n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Dividing by 2^31 maps the 32-bit value to 0..2, and taking off 1 centres it on zero.
        o[n] = (static_cast<float>(x) / 2147483648.0f - 1.0f) * amplitude;
    }
    ApplyEnvelope(out, envelope, gateSeconds);
    return out;
}

void LowPass(Buffer& buffer, float cutoffHz) {
    // The share of the distance to the input covered per sample: about 0.133 for a 1000 Hz cutoff,
    // so a step from 0 to 1 gives 0.133, then 0.248.
    const float a = static_cast<float>(1 - std::exp(-2 * std::numbers::pi * cutoffHz / kRate));
    float y = 0;
    float* b = buffer.data();
    // y carries the previous output, starting from silence; each sample is read before it is
    // overwritten, so the filter works in place.
    for (std::size_t n = 0, count = buffer.size(); n < count; ++n) b[n] = y += a * (b[n] - y);
}

void HighPass(Buffer& buffer, float cutoffHz) {
    const float a = static_cast<float>(1 - std::exp(-2 * std::numbers::pi * cutoffHz / kRate));
    float low = 0;
    float* b = buffer.data();
    for (std::size_t n = 0, count = buffer.size(); n < count; ++n) {
        // Tracks the lows just as LowPass does, then takes them away; low has to be updated from
        // the sample before that sample changes.
        low += a * (b[n] - low);
        b[n] -= low;
    }
}

void Echo(Buffer& buffer, float delaySeconds, float feedback, int repeats) {
    const std::size_t d = Frames(delaySeconds);
    if (d == 0 || repeats <= 0 || feedback == 0) return;
    // Resizing may move the samples, so the pointer is taken afterwards.
    buffer.resize(buffer.size() + d * static_cast<std::size_t>(repeats), 0.0f);
    float* b = buffer.data();
    // Running forwards matters: b[n - d] already contains its own echoes, so one pass makes the
    // whole chain. A click of 1 with feedback 0.5 returns as 0.5, then 0.25.
    for (std::size_t n = d, count = buffer.size(); n < count; ++n) b[n] += feedback * b[n - d];
}

void MixInto(Buffer& into, const Buffer& sound, float atSeconds, float gain) {
    const std::size_t at = Frames(atSeconds);
    // Grows before the pointer is taken, and fills any gap between the old end and the sound with
    // silence.
    if (into.size() < at + sound.size()) into.resize(at + sound.size(), 0.0f);
    float* o = into.data() + at;
    const float* s = sound.data();
    for (std::size_t n = 0, count = sound.size(); n < count; ++n) o[n] += s[n] * gain;
}

void MixIntoLoop(Buffer& loop, const Buffer& sound, float atSeconds, float gain) {
    const std::size_t length = loop.size();
    // An empty loop has no position to wrap to, and the modulo below would divide by zero.
    if (length == 0) throw std::invalid_argument("MixIntoLoop into an empty loop");
    std::size_t k = Frames(atSeconds) % length;
    float* o = loop.data();
    const float* s = sound.data();
    // In runs up to the loop's end, each wrapping round to its start.
    for (std::size_t left = sound.size(); left > 0;) {
        // In a loop of 100 frames, a sound of 25 placed at 90 is added in runs of 10 and 15. A
        // sound longer than the loop goes round as often as it needs, piling up on itself.
        const std::size_t run = std::min(left, length - k);
        for (std::size_t n = 0; n < run; ++n) o[k + n] += s[n] * gain;
        s += run;
        left -= run;
        k = 0;
    }
}

Buffer Stretch(const Buffer& buffer, int factor) {
    if (factor < 1) throw std::invalid_argument("Stretch by " + std::to_string(factor));
    const auto f = static_cast<std::size_t>(factor);
    // By a factor of 4, samples 0 and 1 become 0, 0.25, 0.5, 0.75 and then 1, from which the last
    // stretch slopes towards silence.
    Buffer out(buffer.size() * f);
    for (std::size_t n = 0, count = out.size(); n < count; ++n)
        out[n] = StretchedAt(buffer.data(), buffer.size(), f, n);
    return out;
}

void Scale(Buffer& buffer, float gain) {
    float* b = buffer.data();
    for (std::size_t n = 0, count = buffer.size(); n < count; ++n) b[n] *= gain;
}

float Peak(const Buffer& buffer) {
    float peak = 0;
    const float* b = buffer.data();
    for (std::size_t n = 0, count = buffer.size(); n < count; ++n) {
        const float a = b[n] < 0 ? -b[n] : b[n];
        if (a > peak) peak = a;
    }
    return peak;
}

// Amplitude decibels: 0 gives 1, 20 gives 10 and -20 gives 0.1.
float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

void Normalise(Buffer& buffer, float peakDb) {
    float peak = Peak(buffer);
    // Silence and empty buffers have a peak of 0 and are left alone, since the gain would divide
    // by it.
    if (peak > 0) Scale(buffer, DbToGain(peakDb) / peak);
}

void Normalise(Buffer& left, Buffer& right, float peakDb) {
    // The louder channel sets the gain, which preserves the balance: peaks of 0.8 and 0.4 brought
    // to 0 dB become 1 and 0.5.
    float peak = std::max(Peak(left), Peak(right));
    if (peak <= 0) return;
    Scale(left, DbToGain(peakDb) / peak);
    Scale(right, DbToGain(peakDb) / peak);
}

// --- LoopScore ---

LoopScore::LoopScore(float seconds) : frames_(Frames(seconds)) {
    if (frames_ == 0) throw std::invalid_argument("a loop without length");
}

std::size_t LoopScore::AddSound(std::size_t frames, Maker make, int stretch) {
    // A sound no longer than the loop passes its end at most once per placement, and Render's two
    // spans rely on that.
    if (frames > frames_)
        throw std::invalid_argument("a sound of " + std::to_string(frames) +
                                    " frames in a loop of " + std::to_string(frames_));
    // The maker delivers frames / stretch samples, so the division must leave no remainder. It is
    // not called here, only when a piece first needs the sound.
    if (stretch < 1 || frames % static_cast<std::size_t>(stretch) != 0 || !make)
        throw std::invalid_argument("a sound stretched " + std::to_string(stretch) + " times");
    sounds_.push_back({frames, std::move(make), static_cast<std::size_t>(stretch)});
    return sounds_.size() - 1;
}

void LoopScore::Place(std::size_t sound, std::size_t at, float leftGain, float rightGain) {
    if (sound >= sounds_.size())
        throw std::invalid_argument("no sound " + std::to_string(sound) + " in the loop");
    // Frames already rendered cannot gain a sound, and sounds may have been dropped by their
    // lastUse, so all placing comes before the first piece.
    if (next_ > 0) throw std::logic_error("a sound placed in a loop that is playing");
    at %= frames_;
    Sound& s = sounds_[sound];
    // In a loop of 1000 frames, 200 frames placed at 900 end at 1100, so the sound is needed until
    // frame 1000. The latest use over all placements counts.
    const std::size_t end = at + s.frames;
    // A sound that runs round the end is heard from the start up to the end.
    s.lastUse = std::max(s.lastUse, end > frames_ ? frames_ : end);
    placements_.push_back({sound, at, {leftGain, rightGain}});
}

// Makes the sound on first need and returns the held samples after that, unstretched.
const Buffer& LoopScore::Made(Sound& sound) {
    if (!sound.held) {
        sound.made = sound.make();
        if (sound.made.size() * sound.stretch != sound.frames)
            throw std::logic_error("a loop's sound made " +
                                   std::to_string(sound.made.size() * sound.stretch) +
                                   " frames long, not " + std::to_string(sound.frames));
        // Set only once the length has been checked, so a sound that failed is not taken for a
        // finished one.
        sound.held = true;
    }
    return sound.made;
}

void LoopScore::AddRun(float* sum, std::size_t sumFrom, Sound& sound, std::size_t soundFrom,
                       std::size_t count, float gain) {
    // Asking here, after Render has found an overlap and a gain other than 0, means a sound is not
    // made for pieces that do not hear it.
    const Buffer& made = Made(sound);
    float* o = sum + sumFrom;
    if (sound.stretch == 1) {
        const float* s = made.data() + soundFrom;
        for (std::size_t n = 0; n < count; ++n) o[n] += s[n] * gain;
        return;
    }
    // soundFrom counts stretched frames, so a run may begin between two made samples and still
    // interpolate as it would within a longer run.
    for (std::size_t n = 0; n < count; ++n)
        o[n] += StretchedAt(made.data(), made.size(), sound.stretch, soundFrom + n) * gain;
}

void LoopScore::Render(std::size_t firstFrame, std::size_t frameCount, AudioClip::Sample* out) {
    // next_ never passes frames_, so once firstFrame equals it the subtraction cannot wrap below
    // zero.
    if (firstFrame != next_ || frameCount > frames_ - firstFrame)
        throw std::logic_error("loop frames " + std::to_string(firstFrame) + " + " +
                               std::to_string(frameCount) + " asked for, frame " +
                               std::to_string(next_) + " is next");
    const std::size_t first = firstFrame, last = firstFrame + frameCount;
    for (auto& sum : sum_) sum.assign(frameCount, 0.0f);
    for (const Placement& p : placements_) {
        Sound& sound = sounds_[p.sound];
        const std::size_t end = p.at + sound.frames;
        // The part up to the loop's end, then the part that came round to its start.
        const struct {
            // Loop frames from and to, with the second span empty unless the sound passes the
            // loop's end.
            std::size_t from, to, offset;
        } spans[] = {{p.at, std::min(end, frames_), p.at},
                     {0, end > frames_ ? end - frames_ : 0, 0}};
        for (std::size_t i = 0; i < 2; ++i) {
            // Only the overlap of the span with this piece is added.
            const std::size_t from = std::max(first, spans[i].from);
            const std::size_t to = std::min(last, spans[i].to);
            if (from >= to) continue;
            // With 200 frames placed at 900 in a loop of 1000, loop frame 950 is sound frame 50,
            // and loop frame 50 is 50 + 1000 - 900 = 150.
            const std::size_t soundFrom = i == 0 ? from - p.at : from + frames_ - p.at;
            for (int c = 0; c < 2; ++c)
                if (p.gain[c] != 0)
                    AddRun(sum_[c].data(), from - first, sound, soundFrom, to - from, p.gain[c]);
        }
    }
    for (std::size_t n = 0; n < frameCount; ++n) {
        out[2 * n] = AudioClip::ToSample(sum_[0][n] * level_);
        out[2 * n + 1] = AudioClip::ToSample(sum_[1][n] * level_);
    }
    // Moved on only when the piece is complete, so after an exception the same piece is still the
    // next one.
    next_ = last;
    for (Sound& sound : sounds_)
        if (sound.held && sound.lastUse <= last) {
            // Swapping with an empty buffer gives the memory back, where clear() would keep the
            // capacity.
            Buffer().swap(sound.made);
            sound.held = false;
        }
    // The loop is finished, so the summing buffers are released too.
    if (next_ == frames_) {
        for (auto& sum : sum_) Buffer().swap(sum);
    }
}

std::size_t LoopScore::HeldSounds() const {
    return static_cast<std::size_t>(
        std::count_if(sounds_.begin(), sounds_.end(), [](const Sound& s) { return s.held; }));
}

AudioClip MakeClip(std::string name, Buffer mono) {
    return AudioClip(std::move(name), 1, std::move(mono));
}

AudioClip MakeClip(std::string name, const Buffer& left, const Buffer& right) {
    if (left.size() != right.size())
        throw std::invalid_argument("stereo clip '" + name + "': channels differ in length");
    // Frame n takes places 2n for left and 2n + 1 for right.
    std::vector<float> interleaved(left.size() * 2);
    float* o = interleaved.data();
    const float* l = left.data();
    const float* r = right.data();
    for (std::size_t n = 0, count = left.size(); n < count; ++n) {
        o[2 * n] = l[n];
        o[2 * n + 1] = r[n];
    }
    return AudioClip(std::move(name), 2, std::move(interleaved));
}

}  // namespace engine::AudioSynth
