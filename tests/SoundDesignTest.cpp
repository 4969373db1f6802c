// The game's synthesised clips: levels with headroom, no clicks at their edges, and a music
// loop that joins without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/SoundDesign.h"
#include "engine/AudioSynth.h"

using engine::AudioClip;

namespace {

float Db(float gain) { return 20 * std::log10(gain); }

class SoundDesignTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sounds = new SoundDesign::Sounds(SoundDesign::MakeAll()); }
    static void TearDownTestSuite() {
        delete sounds;
        sounds = nullptr;
    }
    static inline SoundDesign::Sounds* sounds = nullptr;
};

TEST_F(SoundDesignTest, EffectsAreShortMonoAndLeaveHeadroom) {
    const std::shared_ptr<AudioClip> effects[] = {
        sounds->appear, sounds->tap,  sounds->move,     sounds->blocked, sounds->merge,
        sounds->clear,  sounds->undo, sounds->gameOver, sounds->button};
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
        EXPECT_LT(std::fabs(clip->samples().front()), 0.02f);
        EXPECT_LT(std::fabs(clip->samples().back()), 0.01f);
        double mean = 0;
        for (float s : clip->samples()) mean += s;
        EXPECT_LT(std::fabs(mean / static_cast<double>(clip->FrameCount())), 0.02);
    }
    EXPECT_EQ(names.size(), std::size(effects));
}

TEST_F(SoundDesignTest, MusicIsAStereoLoopOfFifteenToThirtySeconds) {
    const AudioClip& music = *sounds->music;
    EXPECT_EQ(music.channels(), 2);
    EXPECT_GE(music.length(), 15.0f);
    EXPECT_LE(music.length(), 30.0f);
    EXPECT_LT(Db(music.Peak()), -6.0f);
    EXPECT_GT(Db(music.Peak()), -20.0f);
}

TEST_F(SoundDesignTest, MusicLoopJoinsWithoutASeam) {
    // Played round and round, the join bends the wave no more sharply than the loop itself
    // does almost anywhere: its second difference stays within the 99.9th percentile of the
    // inside's. A tail cut off at the end instead of sounding at the start breaks this.
    const auto& s = sounds->music->samples();
    const auto frames = static_cast<long>(sounds->music->FrameCount());
    for (int ch = 0; ch < 2; ++ch) {
        auto at = [&](long n) {
            return s[static_cast<std::size_t>(2 * (((n % frames) + frames) % frames) + ch)];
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
