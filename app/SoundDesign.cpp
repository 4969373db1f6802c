// The game's sounds as recipes: notes of the C major pentatonic scale (C D E G A), soft
// waveforms, short envelopes and a little echo. Levels are peak levels in dB below full scale;
// the frequent small sounds sit lower than the rare rewarding ones.
#include "app/SoundDesign.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

#include "engine/AudioSynth.h"

namespace SoundDesign {

namespace {

using namespace engine::AudioSynth;

float Hz(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

// The music's gain: its whole loop, summed, peaks at -9 dB with it.
constexpr float kMusicLevel = 0.376f;

// MIDI note numbers.
constexpr int C2 = 36, D2 = 38, G1 = 31, A1 = 33;
constexpr int C3 = 48, G3 = 55, A3 = 57;
constexpr int C4 = 60, D4 = 62, E4 = 64, G4 = 67, A4 = 69;
constexpr int C5 = 72, D5 = 74, E5 = 76, G5 = 79, A5 = 81;
constexpr int C6 = 84, E6 = 88, G6 = 91, A6 = 93;

// A note made of sine partials (frequency ratio, amplitude): the bell-like voice of the chimes.
Buffer Partials(float hz, float gateSeconds, const Envelope& envelope,
                std::initializer_list<std::pair<float, float>> partials) {
    Buffer out;
    for (auto [ratio, amplitude] : partials) {
        Tone t;
        t.startHz = hz * ratio;
        t.gateSeconds = gateSeconds;
        t.envelope = envelope;
        t.amplitude = amplitude;
        MixInto(out, Render(t), 0);
    }
    return out;
}

Tone Glide(Wave wave, float fromHz, float toHz, float gateSeconds, const Envelope& envelope,
           float amplitude = 1) {
    Tone t;
    t.wave = wave;
    t.startHz = fromHz;
    t.endHz = toHz;
    t.gateSeconds = gateSeconds;
    t.envelope = envelope;
    t.amplitude = amplitude;
    return t;
}

engine::AudioClip Finish(const char* name, Buffer sound, float peakDb) {
    Normalise(sound, peakDb);
    return MakeClip(name, std::move(sound));
}

}  // namespace

engine::AudioClip Appear() {
    // A soft rising bloop, D5 up to A5.
    const Envelope env{0.004f, 0.09f, 0.0f, 0.05f};
    Buffer s = Render(Glide(Wave::Sine, Hz(D5), Hz(A5), 0.07f, env));
    MixInto(s, Render(Glide(Wave::Sine, Hz(D5) * 2, Hz(A5) * 2, 0.07f, env, 0.2f)), 0);
    LowPass(s, 6000);
    return Finish("appear", std::move(s), -9);
}

engine::AudioClip Tap() {
    // A short wooden tick: a high triangle with a breath of noise on its front.
    Buffer s = Render(Glide(Wave::Triangle, Hz(E6), 0, 0.02f, {0.001f, 0.03f, 0.0f, 0.02f}));
    Buffer click = Noise(0.006f, {0.0005f, 0.005f, 0.0f, 0.004f}, 0.35f, 11);
    HighPass(click, 2500);
    MixInto(s, click, 0);
    LowPass(s, 7000);
    return Finish("tap", std::move(s), -10);
}

engine::AudioClip Move() {
    // A quiet slide: filtered air under a G4 to C5 glide.
    Buffer s = Noise(0.16f, {0.04f, 0.12f, 0.3f, 0.1f}, 0.6f, 23);
    LowPass(s, 1400);
    HighPass(s, 300);
    MixInto(s, Render(Glide(Wave::Sine, Hz(G4), Hz(C5), 0.16f, {0.02f, 0.1f, 0.4f, 0.1f}, 0.35f)),
            0);
    return Finish("move", std::move(s), -12);
}

engine::AudioClip Blocked() {
    // Two low, muffled bonks stepping down: "not there".
    const Envelope env{0.003f, 0.07f, 0.2f, 0.05f};
    Buffer s = Render(Glide(Wave::Square, Hz(G3), Hz(G3) * 0.9f, 0.08f, env, 0.7f));
    MixInto(s, Render(Glide(Wave::Square, Hz(G3) * 0.84f, Hz(G3) * 0.75f, 0.1f, env, 0.7f)), 0.12f);
    LowPass(s, 900);
    LowPass(s, 1800);
    return Finish("blocked", std::move(s), -8);
}

engine::AudioClip Merge() {
    // A bright chime climbing C6, E6, G6, with a short echo.
    const Envelope env{0.003f, 0.35f, 0.0f, 0.1f};
    Buffer s;
    const int notes[] = {C6, E6, G6};
    for (int i = 0; i < 3; ++i)
        MixInto(s, Partials(Hz(notes[i]), 0.3f, env, {{1, 1}, {2, 0.25f}, {3, 0.08f}}), 0.06f * i,
                1 - 0.15f * i);
    Echo(s, 0.11f, 0.3f, 3);
    LowPass(s, 9000);
    return Finish("merge", std::move(s), -6);
}

engine::AudioClip Clear() {
    // A soft thump, a falling sweep and sparkles tumbling down A6, E6, C6.
    Buffer s = Noise(0.02f, {0.002f, 0.2f, 0.0f, 0.1f}, 0.8f, 37);
    LowPass(s, 2500);
    MixInto(s, Render(Glide(Wave::Triangle, 1200, 300, 0.28f, {0.005f, 0.25f, 0.2f, 0.08f}, 0.35f)),
            0);
    const int sparkles[] = {A6, E6, C6};
    for (int i = 0; i < 3; ++i)
        MixInto(
            s,
            Partials(Hz(sparkles[i]), 0.08f, {0.002f, 0.15f, 0.0f, 0.08f}, {{1, 0.4f}, {2, 0.1f}}),
            0.05f + 0.06f * i);
    Echo(s, 0.09f, 0.25f, 3);
    LowPass(s, 8000);
    return Finish("clear", std::move(s), -6);
}

engine::AudioClip Undo() {
    // A rewind: A5 falling to A4 with its fifth below, and a short echo.
    const Envelope env{0.01f, 0.15f, 0.3f, 0.08f};
    Buffer s = Render(Glide(Wave::Triangle, Hz(A5), Hz(A4), 0.2f, env));
    MixInto(s, Render(Glide(Wave::Triangle, Hz(D5), Hz(D4), 0.2f, env, 0.45f)), 0);
    Echo(s, 0.07f, 0.25f, 2);
    LowPass(s, 4000);
    return Finish("undo", std::move(s), -8);
}

engine::AudioClip GameOver() {
    // A slow fall G4, E4, D4 to a held C4 over a low C and G, about as long as the wait before
    // the game-over screen.
    const Envelope env{0.01f, 0.25f, 0.5f, 0.25f};
    Buffer s;
    const int notes[] = {G4, E4, D4, C4};
    for (int i = 0; i < 4; ++i) {
        Tone t = Glide(Wave::Triangle, Hz(notes[i]), 0, i == 3 ? 0.8f : 0.25f, env);
        MixInto(s, Render(t), 0.3f * i);
        MixInto(s, Partials(Hz(notes[i]), t.gateSeconds, env, {{1, 0.5f}}), 0.3f * i);
    }
    MixInto(s, Render(Glide(Wave::Triangle, Hz(C3), 0, 1.2f, {0.2f, 0.4f, 0.6f, 0.4f}, 0.4f)),
            0.1f);
    MixInto(s, Render(Glide(Wave::Triangle, Hz(G3), 0, 1.1f, {0.2f, 0.4f, 0.6f, 0.4f}, 0.3f)),
            0.2f);
    LowPass(s, 2500);
    return Finish("gameOver", std::move(s), -6);
}

engine::AudioClip Button() {
    // A soft pop, C6 dropping to about F5.
    Buffer s =
        Render(Glide(Wave::Sine, Hz(C6), Hz(C6) * 0.667f, 0.05f, {0.002f, 0.06f, 0.0f, 0.03f}));
    MixInto(s,
            Render(Glide(Wave::Triangle, Hz(C6) * 2, Hz(C6) * 1.33f, 0.04f,
                         {0.002f, 0.04f, 0.0f, 0.02f}, 0.12f)),
            0);
    return Finish("button", std::move(s), -9);
}

std::unique_ptr<LoopScore> MusicScore() {
    // 8 bars of 4 beats at 90 per minute: a warm pad changing chord every two bars, a light
    // pluck in eighths over it, a soft bass on beats one and three, and a short melody in the
    // second half. Everything is placed round the loop, so tails at the end sound at its start.
    constexpr float beat = 60.0f / 90.0f;
    constexpr int beats = 32;
    constexpr float chordSeconds = 8 * beat;
    auto score = std::make_unique<LoopScore>(beats * beat);

    struct Chord {
        int bass;
        int pad[4];
    };
    // Cadd9, Am7, D9sus, G6sus: every note in the pentatonic scale.
    static constexpr Chord chords[] = {
        {C2, {C4, E4, G4, D5}},
        {A1, {A3, C4, E4, G4}},
        {D2, {D4, A4, C5, E5}},
        {G1, {G3, D4, E4, A4}},
    };

    static constexpr Envelope padEnv{1.4f, 1.0f, 0.8f, 1.8f};
    static constexpr Envelope pluckEnv{0.003f, 0.32f, 0.0f, 0.05f};
    static constexpr Envelope bassEnv{0.008f, 0.6f, 0.25f, 0.3f};
    static constexpr Envelope melodyEnv{0.01f, 0.4f, 0.35f, 0.5f};
    const float pulseAccent[8] = {1.0f, 0.45f, 0.7f, 0.45f, 0.85f, 0.45f, 0.7f, 0.5f};
    const int pulseOrder[8] = {0, 1, 2, 3, 2, 1, 2, 3};

    // A dotted-eighth echo on the plucks and the melody: each is heard again three times.
    const std::size_t echoFrames = Frames(0.75f * beat);
    constexpr float echoFeedback = 0.28f;
    constexpr int echoRepeats = 3;
    auto placeEchoed = [&](std::size_t sound, float atSeconds, float left, float right) {
        float gain = 1;
        for (int k = 0; k <= echoRepeats; ++k, gain *= echoFeedback)
            score->Place(sound, Frames(atSeconds) + k * echoFrames, left * gain, right * gain);
    };

    for (int c = 0; c < 4; ++c) {
        const Chord& chord = chords[c];
        const float at = c * chordSeconds;
        // The pad: the chord's notes share one envelope and one filter; neighbouring notes are
        // detuned a little apart, and the right channel hears the pad 12 ms late, for width.
        // Having nothing above its 1.5 kHz filter, it is rendered four times fast and stretched.
        constexpr int slow = 4;
        const float padFastSeconds = (chordSeconds + padEnv.release) / slow;
        const std::size_t pad = score->AddSound(
            Frames(padFastSeconds) * slow,
            [c, padFastSeconds] {
                const Envelope fastEnv{padEnv.attack / slow, padEnv.decay / slow, padEnv.sustain,
                                       padEnv.release / slow};
                Buffer fast = Silence(padFastSeconds);
                for (int n = 0; n < 4; ++n) {
                    Tone t = Glide(Wave::Triangle, Hz(chords[c].pad[n]) * slow, 0,
                                   chordSeconds / slow, fastEnv, 0.16f);
                    t.detuneCents = n % 2 ? 5.0f : -5.0f;
                    t.phase = 0.25f * n;
                    Oscillate(fast, t);
                }
                ApplyEnvelope(fast, fastEnv, chordSeconds / slow);
                LowPass(fast, 1500 * slow);
                return fast;
            },
            slow);
        score->Place(pad, Frames(at), 1, 0);
        score->Place(pad, Frames(at + 0.012f), 0, 1);

        const std::size_t bass =
            score->AddSound(Frames(1.0f + bassEnv.release), [hz = Hz(chord.bass)] {
                Buffer b = Render(Glide(Wave::Sine, hz, 0, 1.0f, bassEnv, 0.28f));
                MixInto(b, Render(Glide(Wave::Triangle, hz * 2, 0, 1.0f, bassEnv, 0.06f)), 0);
                return b;
            });
        for (int half = 0; half < 4; ++half) score->Place(bass, Frames(at + half * 2 * beat), 1, 1);

        std::size_t plucks[4];
        for (int n = 0; n < 4; ++n)
            plucks[n] =
                score->AddSound(Frames(0.3f + pluckEnv.release), [hz = Hz(chord.pad[n] + 12)] {
                    return Partials(hz, 0.3f, pluckEnv, {{1, 0.22f}, {2, 0.05f}});
                });
        for (int e = 0; e < 16; ++e) {
            const int step = e % 8;
            const float pan = e % 2 ? 0.35f : 0.65f;  // share for the left channel
            placeEchoed(plucks[pulseOrder[step]], at + e * beat / 2, pulseAccent[step] * pan * 2,
                        pulseAccent[step] * (1 - pan) * 2);
        }
    }

    // The melody of bars 5 to 8: (note, start beat, length in beats).
    const struct {
        int note;
        float beat;
        float length;
    } melody[] = {
        {E5, 16, 1}, {G5, 17.5f, 0.5f}, {A5, 18, 1.5f}, {G5, 20, 1}, {E5, 21, 1}, {D5, 22, 2},
        {C5, 24, 1}, {D5, 25, 0.5f},    {E5, 25.5f, 1}, {G5, 27, 1}, {E5, 28, 1}, {D5, 29, 2.5f},
    };
    for (auto& m : melody) {
        const float gate = m.length * beat;
        const std::size_t note =
            score->AddSound(Frames(gate + melodyEnv.release), [hz = Hz(m.note), gate] {
                return Partials(hz, gate, melodyEnv, {{1, 0.2f}, {2, 0.04f}});
            });
        placeEchoed(note, m.beat * beat, 0.9f, 0.9f);
    }

    // Measured on the whole loop, so that it peaks at -9 dB; kept, as a piece cannot know it.
    score->SetLevel(kMusicLevel);
    return score;
}

engine::AudioClip Music() {
    std::unique_ptr<LoopScore> score = MusicScore();
    const std::size_t frames = score->FrameCount();
    return engine::AudioClip("music", 2, frames, std::move(score));
}

namespace {

// A layer of an effect ends at its start plus its gate and release.
std::size_t Layer(float atSeconds, float gateSeconds, float releaseSeconds) {
    return Frames(atSeconds) + Frames(gateSeconds + releaseSeconds);
}
std::size_t Longest(std::initializer_list<std::size_t> layers) { return std::max(layers); }

}  // namespace

Sounds MakeAll() {
    // Nothing is synthesised here: each effect is made the first time it plays, and the music
    // piece by piece as it plays. The effects' lengths follow their recipes above (an echo adds
    // its delay once a repeat), so a silent device can time an effect never made; an effect
    // made to another length fails to play.
    auto later = [](const char* name, std::size_t frames, engine::AudioClip (*make)()) {
        return std::make_shared<engine::AudioClip>(
            engine::AudioClip::Deferred(name, 1, frames, make));
    };
    const std::size_t merge =
        Longest({Layer(0, 0.3f, 0.1f), Layer(0.06f, 0.3f, 0.1f), Layer(0.06f * 2, 0.3f, 0.1f)}) +
        3 * Frames(0.11f);
    const std::size_t clear =
        Longest({Layer(0, 0.02f, 0.1f), Layer(0, 0.28f, 0.08f), Layer(0.05f, 0.08f, 0.08f),
                 Layer(0.05f + 0.06f, 0.08f, 0.08f), Layer(0.05f + 0.06f * 2, 0.08f, 0.08f)}) +
        3 * Frames(0.09f);
    const std::size_t gameOver =
        Longest({Layer(0, 0.25f, 0.25f), Layer(0.3f, 0.25f, 0.25f), Layer(0.3f * 2, 0.25f, 0.25f),
                 Layer(0.3f * 3, 0.8f, 0.25f), Layer(0.1f, 1.2f, 0.4f), Layer(0.2f, 1.1f, 0.4f)});
    return {
        later("appear", Layer(0, 0.07f, 0.05f), Appear),
        later("tap", Longest({Layer(0, 0.02f, 0.02f), Layer(0, 0.006f, 0.004f)}), Tap),
        later("move", Layer(0, 0.16f, 0.1f), Move),
        later("blocked", Longest({Layer(0, 0.08f, 0.05f), Layer(0.12f, 0.1f, 0.05f)}), Blocked),
        later("merge", merge, Merge),
        later("clear", clear, Clear),
        later("undo", Layer(0, 0.2f, 0.08f) + 2 * Frames(0.07f), Undo),
        later("gameOver", gameOver, GameOver),
        later("button", Longest({Layer(0, 0.05f, 0.03f), Layer(0, 0.04f, 0.02f)}), Button),
        std::make_shared<engine::AudioClip>(Music()),
    };
}

}  // namespace SoundDesign
