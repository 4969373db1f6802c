// Sound synthesis: pitch and glides, the band-limited square, envelopes, echo, loops, levels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "engine/AudioSynth.h"

using namespace engine;
using namespace engine::AudioSynth;

namespace {

// Rising zero crossings a second over [from, to) seconds of the buffer.
double MeasuredHz(const Buffer& b, float from, float to) {
    // The end is clamped to the buffer, so a window reaching past the last frame measures only
    // what is there.
    std::size_t begin = Frames(from), end = std::min(b.size(), Frames(to));
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t n = begin + 1; n < end; ++n) {
        // A sample of exactly zero counts as having risen, so a wave landing on zero is counted
        // once, not twice.
        if (b[n - 1] < 0 && b[n] >= 0) {
            if (crossings == 0) first = n;
            last = n;
            ++crossings;
        }
    }
    // One crossing bounds no whole period, and first would equal last, making the division below a
    // division by zero.
    if (crossings < 2) return 0;
    // Crossings enclose one period fewer than their number, and measuring from first to last
    // leaves out the broken cycles at both ends. Crossings at frames 100, 200 and 300 give 2 *
    // 44100 / 200 = 441 Hz.
    return (crossings - 1) * static_cast<double>(kRate) / static_cast<double>(last - first);
}

// Amplitude of the component at hz, by correlation with a sine and a cosine.
double Amplitude(const Buffer& b, double hz) {
    double re = 0, im = 0;
    for (std::size_t n = 0; n < b.size(); ++n) {
        double w = 2 * std::numbers::pi * hz * static_cast<double>(n) / kRate;
        re += b[n] * std::cos(w);
        im += b[n] * std::sin(w);
    }
    // A component of amplitude A sums to about A * N / 2 over N frames, hence the factor 2 / N.
    // Combining both sums with hypot makes the result independent of phase.
    return 2 * std::hypot(re, im) / static_cast<double>(b.size());
}

Tone Held(Wave wave, float hz, float seconds) {
    Tone t;
    t.wave = wave;
    t.startHz = hz;
    t.gateSeconds = seconds;
    // No attack, decay or release and a sustain of 1: the level stays full and the buffer lasts
    // just as long as the gate, so pitch and amplitude can be measured over all of it.
    t.envelope = {0.0f, 0.0f, 1.0f, 0.0f};
    return t;
}

TEST(AudioSynthTest, EveryWavePlaysAtItsPitch) {
    const struct {
        Wave wave;
        float hz;
    } cases[] = {
        {Wave::Sine, 440}, {Wave::Triangle, 261.63f}, {Wave::Square, 1000}, {Wave::Sine, 55}};
    for (auto c : cases) {
        Buffer b = Render(Held(c.wave, c.hz, 1.0f));
        EXPECT_NEAR(MeasuredHz(b, 0, 1), c.hz, c.hz * 0.005) << static_cast<int>(c.wave);
        // The margin above 1 leaves room for the overshoot of a band-limited square at its edges.
        EXPECT_LE(Peak(b), 1.2f);
    }
}

TEST(AudioSynthTest, GlideEndsAtItsTargetAndHoldsThere) {
    Tone t = Held(Wave::Sine, 400, 0.5f);
    t.endHz = 800;
    // The release keeps the tone sounding until 0.8 s, which gives the second measurement
    // something to read after the gate closes at 0.5 s.
    t.envelope.release = 0.3f;
    Buffer b = Render(t);
    // A straight glide reaches 440 Hz by 0.05 s and averages 420. The tolerance also admits a
    // glide in even musical steps, which averages about 414.
    EXPECT_NEAR(MeasuredHz(b, 0, 0.05f), 420, 25);
    EXPECT_NEAR(MeasuredHz(b, 0.5f, 0.7f), 800, 8);
}

TEST(AudioSynthTest, DetuneShiftsByCents) {
    Tone t = Held(Wave::Sine, 440, 1.0f);
    // 1200 cents are one octave, so 440 Hz doubles to 880.
    t.detuneCents = 1200;
    EXPECT_NEAR(MeasuredHz(Render(t), 0, 1), 880, 4);
}

TEST(AudioSynthTest, BandLimitedSquareFoldsBackFarLessThanANaiveOne) {
    // At 7 kHz the fifth harmonic (35 kHz) would fold back to 9.1 kHz.
    const double hz = 7000, alias = kRate - 5 * hz;
    Buffer limited = Render(Held(Wave::Square, static_cast<float>(hz), 0.25f));
    Buffer naive(limited.size());
    for (std::size_t n = 0; n < naive.size(); ++n)
        naive[n] = std::fmod(hz * static_cast<double>(n) / kRate, 1.0) < 0.5 ? 1.0f : -1.0f;
    // The fundamental of a square between -1 and 1 has amplitude 4 / pi, about 1.27, so limiting
    // the band must not weaken the note itself.
    EXPECT_NEAR(Amplitude(limited, hz), 4 / std::numbers::pi, 0.2);
    EXPECT_LT(Amplitude(limited, alias), Amplitude(naive, alias) * 0.5);
}

TEST(AudioSynthTest, EnvelopeRisesHoldsAndFallsToSilence) {
    // Attack, decay, sustain level and release. With a gate of 1 s the level climbs to 1 at 0.1 s,
    // falls to 0.5 at 0.3 s, holds until 1 s and reaches zero at 1.3 s.
    const Envelope e{0.1f, 0.2f, 0.5f, 0.3f};
    const struct {
        float t, level;
    } cases[] = {{-0.1f, 0},   {0, 0},       {0.05f, 0.5f}, {0.1f, 1},
                 {0.3f, 0.5f}, {0.9f, 0.5f}, {1.3f, 0},     {2, 0}};
    for (auto c : cases) EXPECT_NEAR(EnvelopeAt(e, 1.0f, c.t), c.level, 1e-4) << "t=" << c.t;
    // Inside the release only the bounds are checked, which leaves the shape of the fall open.
    EXPECT_GT(EnvelopeAt(e, 1.0f, 1.1f), 0);
    EXPECT_LT(EnvelopeAt(e, 1.0f, 1.1f), 0.5f);
    // A gate shorter than the attack releases from the level it reached.
    EXPECT_NEAR(EnvelopeAt(e, 0.05f, 0.05f), 0.5f, 1e-4);
}

TEST(AudioSynthTest, RenderedToneStartsAndEndsSilent) {
    Tone t = Held(Wave::Triangle, 330, 0.2f);
    t.envelope = {0.01f, 0.05f, 0.5f, 0.1f};
    Buffer b = Render(t);
    // The release is added to the gate: 0.2 + 0.1 s. This is an ASSERT because front and back need
    // a buffer that isn't empty.
    ASSERT_EQ(b.size(), Frames(0.3f));
    EXPECT_NEAR(b.front(), 0, 1e-6);
    // The last frame lies one frame before the release ends, so it is close to zero but need not
    // be zero, hence the looser tolerance.
    EXPECT_NEAR(b.back(), 0, 1e-3);
}

TEST(AudioSynthTest, RefusesFrequenciesOutsideTheAudibleRange) {
    EXPECT_THROW(Render(Held(Wave::Sine, 0, 0.1f)), std::invalid_argument);
    EXPECT_THROW(Render(Held(Wave::Sine, 30000, 0.1f)), std::invalid_argument);
}

TEST(AudioSynthTest, EchoRepeatsAtTheDelayWithFallingCopies) {
    Buffer b(10, 0.0f);
    b[0] = 1;
    Echo(b, 0.01f, 0.5f, 3);
    const std::size_t d = Frames(0.01f);
    // Each repeat lengthens the buffer by one delay of 441 frames, so three make 10 + 1323. The
    // delay exceeds the 10 source frames, which keeps the copies from overlapping.
    ASSERT_EQ(b.size(), 10 + 3 * d);
    EXPECT_FLOAT_EQ(b[d], 0.5f);
    EXPECT_FLOAT_EQ(b[2 * d], 0.25f);
    EXPECT_FLOAT_EQ(b[3 * d], 0.125f);
    EXPECT_FLOAT_EQ(b[d + 1], 0.0f);
}

TEST(AudioSynthTest, MixingGrowsALineButWrapsRoundALoop) {
    const Buffer sound(100, 1.0f);
    Buffer line(50, 0.0f);
    MixInto(line, sound, 0, 0.5f);
    EXPECT_EQ(line.size(), 100u);
    EXPECT_FLOAT_EQ(line[99], 0.5f);

    Buffer loop(Frames(0.01f), 0.0f);  // 441 frames
    // The sound starts at frame 441 - 60 = 381. Sixty frames fill 381 to 440 and the other 40 land
    // on 0 to 39.
    MixIntoLoop(loop, sound, 0.01f - 60.0f / kRate);
    EXPECT_EQ(loop.size(), 441u);
    EXPECT_FLOAT_EQ(loop[440], 1.0f);
    EXPECT_FLOAT_EQ(loop[39], 1.0f);  // the 40 frames past the end
    EXPECT_FLOAT_EQ(loop[40], 0.0f);
    Buffer empty;
    EXPECT_THROW(MixIntoLoop(empty, sound, 0), std::invalid_argument);
}

TEST(AudioSynthTest, StretchSlowsDownByInterpolatingAndEndsInSilence) {
    // A tone rendered four times high and short, stretched, is the tone itself.
    Buffer fast = Render(Held(Wave::Sine, 4 * 220.0f, 0.25f));
    Buffer slow = Stretch(fast, 4);
    ASSERT_EQ(slow.size(), 4 * fast.size());
    EXPECT_NEAR(MeasuredHz(slow, 0, 1), 220, 1.5);
    // New samples are midpoints, and the last one is interpolated towards silence: between 1 and 0
    // lies 0.5.
    EXPECT_EQ(Stretch(Buffer{0.0f, 1.0f}, 2), (Buffer{0.0f, 0.5f, 1.0f, 0.5f}));
    EXPECT_THROW(Stretch(fast, 0), std::invalid_argument);
}

TEST(AudioSynthTest, NormaliseSetsThePeakAndLeavesSilence) {
    Buffer b{0.1f, -0.4f, 0.2f};
    // -6 dB is 10^(-6/20), about 0.501. The loudest sample is the negative one, so the peak goes
    // by magnitude, and one gain for all samples keeps their ratios.
    Normalise(b, -6);
    EXPECT_NEAR(Peak(b), 0.501f, 0.001f);
    EXPECT_NEAR(b[0] / b[1], -0.25f, 1e-5);
    Buffer quiet(4, 0.0f);
    // Silence has a peak of zero, so no gain can reach the target; the samples must stay zero and
    // not become NaN.
    Normalise(quiet, -6);
    EXPECT_EQ(Peak(quiet), 0.0f);
    Buffer l{0.2f}, r{-0.8f};
    // Both channels share the gain of the louder one, 1 / 0.8 = 1.25, which preserves the stereo
    // balance: 0.2 becomes 0.25.
    Normalise(l, r, 0);
    EXPECT_FLOAT_EQ(r[0], -1.0f);
    EXPECT_FLOAT_EQ(l[0], 0.25f);
}

TEST(AudioSynthTest, NoiseIsReproducibleBySeed) {
    const Envelope flat{0, 0, 1, 0};
    Buffer a = Noise(0.1f, flat, 1, 7), b = Noise(0.1f, flat, 1, 7), c = Noise(0.1f, flat, 1, 8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    double mean = 0;
    for (float s : a) mean += s;
    EXPECT_NEAR(mean / static_cast<double>(a.size()), 0, 0.02);
    EXPECT_LE(Peak(a), 1.0f);
}

TEST(AudioSynthTest, FiltersPassTheirBandAndCutTheOther) {
    Buffer low = Render(Held(Wave::Sine, 100, 0.5f));
    Buffer high = Render(Held(Wave::Sine, 8000, 0.5f));
    // The filters work in place, so the cuts are made on copies and low stays unfiltered for the
    // pass check at the end.
    Buffer lowCut = low, highCut = high;
    LowPass(highCut, 500);
    HighPass(lowCut, 2000);
    EXPECT_LT(Amplitude(highCut, 8000), 0.1);
    EXPECT_LT(Amplitude(lowCut, 100), 0.1);
    LowPass(low, 2000);
    EXPECT_GT(Amplitude(low, 100), 0.95);
}

TEST(AudioSynthTest, StereoClipInterleavesAndRefusesUnequalChannels) {
    AudioClip clip = MakeClip("pair", Buffer{0.1f, 0.2f}, Buffer{-0.1f, -0.2f});
    EXPECT_EQ(clip.channels(), 2);
    const std::vector<AudioClip::Sample> pcm(clip.Pcm().begin(), clip.Pcm().end());
    // Left and right alternate frame by frame. Samples scale by 32768 and round: 0.1 gives 3276.8,
    // stored as 3277.
    EXPECT_EQ(pcm, (std::vector<AudioClip::Sample>{3277, -3277, 6554, -6554}));
    EXPECT_THROW(MakeClip("odd", Buffer{0.1f}, Buffer{}), std::invalid_argument);
}

}  // namespace
