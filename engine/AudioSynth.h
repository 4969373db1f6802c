// Small sound synthesis for clips made by code: oscillators with pitch glides, noise, envelopes,
// filters, echo, mixing and normalisation. Buffers are mono floats at the clips' 44100 Hz.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Audio.h"

namespace engine::AudioSynth {

constexpr int kRate = AudioClip::kSampleRate;
using Buffer = std::vector<float>;

enum class Wave { Sine, Triangle, Square };

// Attack, decay and release in seconds; sustain is a level 0..1 held until the gate closes.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.6f;
    float release = 0.1f;
};

struct Tone {
    Wave wave = Wave::Sine;
    float startHz = 440;
    float endHz = 0;           // the glide's end, reached when the gate closes; 0: no glide
    float gateSeconds = 0.2f;  // how long the note is held; the release follows
    Envelope envelope;
    float amplitude = 1;
    float detuneCents = 0;
    float phase = 0;  // starting phase, in cycles
};

std::size_t Frames(float seconds);
Buffer Silence(float seconds);

// The tone with its envelope applied, gateSeconds + release long. The square is band-limited
// (its edges are smoothed to the sample rate), so high notes do not fold back into hiss; the
// triangle's harmonics fall fast enough not to need it.
Buffer Render(const Tone& tone);
// The bare wave of the tone (no envelope) added into `into` from atSeconds to its end; the
// building block of sounds that share one envelope, such as a chord.
void Oscillate(Buffer& into, const Tone& tone, float atSeconds = 0);
// Multiplies the buffer by the envelope of a note held gateSeconds.
void ApplyEnvelope(Buffer& buffer, const Envelope& envelope, float gateSeconds);
// White noise from a fixed seed (the same seed gives the same sound) through the envelope.
Buffer Noise(float gateSeconds, const Envelope& envelope, float amplitude, std::uint32_t seed);
// The envelope's gain at time t for a note held gateSeconds.
float EnvelopeAt(const Envelope& envelope, float gateSeconds, float t);

// One-pole filters; cutoffs in Hz.
void LowPass(Buffer& buffer, float cutoffHz);
void HighPass(Buffer& buffer, float cutoffHz);
// Feedback echo: repeats copies, each `feedback` times the last, `delaySeconds` apart; the
// buffer grows to hold the tail.
void Echo(Buffer& buffer, float delaySeconds, float feedback, int repeats);
// Adds `sound` times gain at atSeconds; `into` grows when the sound runs past its end.
void MixInto(Buffer& into, const Buffer& sound, float atSeconds, float gain = 1);
// Adds `sound` into a loop of fixed length: what runs past the end wraps round to the start,
// so the loop joins without a seam.
void MixIntoLoop(Buffer& loop, const Buffer& sound, float atSeconds, float gain = 1);
// The buffer slowed down `factor` times (length and pitch), by linear interpolation: a sound
// without highs can be rendered that much faster and shorter, then stretched.
Buffer Stretch(const Buffer& buffer, int factor);
void Scale(Buffer& buffer, float gain);
float Peak(const Buffer& buffer);
// Scales so that the largest sample sits at peakDb below full scale (-6 is half); silence stays.
void Normalise(Buffer& buffer, float peakDb);
void Normalise(Buffer& left, Buffer& right, float peakDb);  // one gain for both channels
float DbToGain(float db);

// One sample of Stretch(buffer, factor), without making the stretched buffer.
inline float StretchedAt(const float* buffer, std::size_t size, std::size_t factor,
                         std::size_t at) {
    const std::size_t n = at / factor;
    const float from = buffer[n];
    const float to = n + 1 < size ? buffer[n + 1] : 0.0f;  // past the end is silence
    return from +
           (to - from) * static_cast<float>(at % factor) * (1.0f / static_cast<float>(factor));
}

// A stereo loop of fixed length made of sounds placed round it, each with a gain per channel;
// what runs past the end sounds at the start, so the loop joins without a seam. It is rendered
// a piece at a time, in order: a sound is made when the first piece that hears it comes, and
// dropped after the last, so the whole loop never sits in memory as floats. Rendered in one
// piece or in many, every sample is the same: each sums the same sounds in the order they were
// placed.
class LoopScore : public AudioClip::Stream {
public:
    using Maker = std::function<Buffer()>;

    // Throws std::invalid_argument on a loop without length.
    explicit LoopScore(float seconds);

    // A sound `frames` long once stretched `stretch` times (see Stretch), made by `make`; its
    // index. Throws std::invalid_argument on a sound longer than the loop.
    std::size_t AddSound(std::size_t frames, Maker make, int stretch = 1);
    // The sound starting at frame `at` (taken round the loop); a gain of 0 leaves a channel out.
    void Place(std::size_t sound, std::size_t at, float leftGain, float rightGain);
    // Every sample is multiplied by it before rounding to 16 bits.
    void SetLevel(float gain) { level_ = gain; }

    std::size_t FrameCount() const { return frames_; }
    // Frames [firstFrame, firstFrame + frameCount), interleaved stereo. Pieces must come in order
    // from frame 0 without gaps; throws std::logic_error otherwise, or when a made sound is not
    // as long as it was declared.
    void Render(std::size_t firstFrame, std::size_t frameCount, AudioClip::Sample* out) override;
    // How many sounds are made and held right now.
    std::size_t HeldSounds() const;

private:
    struct Sound {
        std::size_t frames;
        Maker make;
        std::size_t stretch;
        std::size_t lastUse = 0;  // the frame after which the rest of the loop needs it no more
        Buffer made;
        bool held = false;
    };
    struct Placement {
        std::size_t sound;
        std::size_t at;
        float gain[2];
    };
    const Buffer& Made(Sound& sound);
    void AddRun(float* sum, std::size_t sumFrom, Sound& sound, std::size_t soundFrom,
                std::size_t count, float gain);

    std::size_t frames_;
    std::vector<Sound> sounds_;
    std::vector<Placement> placements_;
    std::size_t next_ = 0;  // the first frame not yet rendered
    float level_ = 1;
    Buffer sum_[2];
};

AudioClip MakeClip(std::string name, Buffer mono);
// Throws std::invalid_argument when the channels differ in length.
AudioClip MakeClip(std::string name, const Buffer& left, const Buffer& right);

}  // namespace engine::AudioSynth
