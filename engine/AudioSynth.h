// Small sound synthesis for clips made by code: oscillators with pitch glides, noise, envelopes,
// filters, echo, mixing and normalisation. Buffers are mono floats at the clips' 44100 Hz.
#pragma once

#include <cstdint>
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

AudioClip MakeClip(std::string name, Buffer mono);
// Throws std::invalid_argument when the channels differ in length.
AudioClip MakeClip(std::string name, const Buffer& left, const Buffer& right);

}  // namespace engine::AudioSynth
