// The game's synthesised clips: nothing made before it is heard, levels with headroom, no clicks
// at their edges, and a music loop that streams exactly as it renders whole and joins without a
// seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/SoundDesign.h"
#include "engine/AudioSynth.h"
#include "engine/AudioVoices.h"

using engine::AudioClip;

namespace {

float Db(float gain) { return 20 * std::log10(gain); }
float At(std::span<const AudioClip::Sample> pcm, std::size_t n) { return pcm[n] / 32768.0f; }

std::vector<std::shared_ptr<AudioClip>> Effects(const SoundDesign::Sounds& s) {
    return {s.appear, s.tap, s.move, s.blocked, s.merge, s.clear, s.undo, s.gameOver, s.button};
}

class SoundDesignTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sounds = new SoundDesign::Sounds(SoundDesign::MakeAll());
        // The whole loop in one piece: the reference the streamed music must match.
        auto score = SoundDesign::MusicScore();
        whole = new std::vector<AudioClip::Sample>(2 * score->FrameCount());
        score->Render(0, score->FrameCount(), whole->data());
    }
    static void TearDownTestSuite() {
        delete sounds;
        delete whole;
        sounds = nullptr;
        whole = nullptr;
    }
    static inline SoundDesign::Sounds* sounds = nullptr;
    static inline std::vector<AudioClip::Sample>* whole = nullptr;
};

TEST_F(SoundDesignTest, NothingIsSynthesisedUntilItIsHeard) {
    const SoundDesign::Sounds fresh = SoundDesign::MakeAll();
    // A silent device times a sound by its length: asking for it makes nothing.
    for (const auto& clip : Effects(fresh)) {
        EXPECT_GT(clip->FrameCount(), 0u) << clip->name();
        EXPECT_EQ(clip->MadeFrames(), 0u) << clip->name();
    }
    EXPECT_EQ(fresh.music->MadeFrames(), 0u);
    EXPECT_EQ(fresh.music->channels(), 2);
    EXPECT_EQ(fresh.music->FrameCount(), whole->size() / 2);  // known without making it
    EXPECT_EQ(fresh.music->MadeFrames(), 0u);
}

TEST_F(SoundDesignTest, EffectsAreShortMonoAndLeaveHeadroom) {
    const auto effects = Effects(*sounds);
    std::set<std::string> names;
    for (const auto& clip : effects) {
        ASSERT_TRUE(clip);
        SCOPED_TRACE(clip->name());
        names.insert(clip->name());
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_GT(clip->length(), 0.02f);
        EXPECT_LT(clip->length(), 2.5f);
        EXPECT_LT(Db(clip->Peak()), -3.0f);
        EXPECT_GT(Db(clip->Peak()), -20.0f);
        // Edges at rest, so starting or cutting a sound does not click.
        const auto pcm = clip->Pcm();
        EXPECT_LT(std::fabs(At(pcm, 0)), 0.02f);
        EXPECT_LT(std::fabs(At(pcm, pcm.size() - 1)), 0.01f);
        double mean = 0;
        for (std::size_t n = 0; n < pcm.size(); ++n) mean += At(pcm, n);
        EXPECT_LT(std::fabs(mean / static_cast<double>(pcm.size())), 0.02);
    }
    EXPECT_EQ(names.size(), effects.size());
}

TEST_F(SoundDesignTest, MusicIsAStereoLoopOfFifteenToThirtySecondsAtItsLevel) {
    const AudioClip& music = *sounds->music;
    EXPECT_EQ(music.channels(), 2);
    EXPECT_GE(music.length(), 15.0f);
    EXPECT_LE(music.length(), 30.0f);
    // The level is kept as a number: a change to the score must measure it again.
    int peak = 0;
    for (AudioClip::Sample s : *whole) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_NEAR(Db(static_cast<float>(peak) / 32768), -9.0f, 0.05f);
}

TEST_F(SoundDesignTest, StreamedMusicEqualsTheWholeLoopSampleForSample) {
    // Played through the mixer a device's buffer at a time, in uneven pieces, twice round.
    const std::shared_ptr<const AudioClip> music = SoundDesign::MakeAll().music;
    engine::AudioVoices voices;
    voices.Start(1, music, true, 1);
    const std::size_t frames = whole->size() / 2;
    const std::size_t pieces[] = {1024, 1, 777, 4096, 333, 2048};
    std::vector<AudioClip::Sample> out;
    std::size_t mismatches = 0, first = 0;
    for (std::size_t at = 0, i = 0; at < 2 * frames; ++i) {
        const std::size_t piece = std::min(pieces[i % std::size(pieces)], 2 * frames - at);
        out.resize(2 * piece);
        voices.Mix(out.data(), piece);
        for (std::size_t n = 0; n < 2 * piece; ++n) {
            const std::size_t k = (2 * at + n) % whole->size();
            if (out[n] != (*whole)[k] && mismatches++ == 0) first = k;
        }
        at += piece;
    }
    EXPECT_EQ(mismatches, 0u) << "first at sample " << first;
    EXPECT_EQ(music->MadeFrames(), frames);
}

TEST_F(SoundDesignTest, StreamedMusicHoldsOnlyTheSoundsOfThePiecesAtHand) {
    auto score = SoundDesign::MusicScore();
    std::vector<AudioClip::Sample> out(2 * 1024);
    std::size_t most = 0;
    for (std::size_t at = 0; at < score->FrameCount(); at += 1024) {
        const std::size_t piece = std::min<std::size_t>(1024, score->FrameCount() - at);
        score->Render(at, piece, out.data());
        most = std::max(most, score->HeldSounds());
    }
    EXPECT_LE(most, 16u);
    EXPECT_EQ(score->HeldSounds(), 0u);
    EXPECT_THROW(score->Render(0, 1, out.data()), std::logic_error);  // one pass, in order
}

TEST_F(SoundDesignTest, MusicLoopJoinsWithoutASeam) {
    // Played round and round, the join bends the wave no more sharply than the loop itself
    // does almost anywhere: its second difference stays within the 99.9th percentile of the
    // inside's. A tail cut off at the end instead of sounding at the start breaks this.
    const auto& s = *whole;
    const auto frames = static_cast<long>(s.size() / 2);
    for (int ch = 0; ch < 2; ++ch) {
        auto at = [&](long n) {
            return s[static_cast<std::size_t>(2 * (((n % frames) + frames) % frames) + ch)] /
                   32768.0f;
        };
        auto bend = [&](long n) { return std::fabs(at(n + 1) - 2 * at(n) + at(n - 1)); };
        std::vector<float> inside;
        for (long n = 1; n + 1 < frames; ++n) inside.push_back(bend(n));
        std::nth_element(inside.begin(), inside.begin() + inside.size() * 999 / 1000, inside.end());
        const float usual = inside[inside.size() * 999 / 1000];
        EXPECT_LE(std::max(bend(-1), bend(0)), usual) << "channel " << ch;
    }
}

}  // namespace
