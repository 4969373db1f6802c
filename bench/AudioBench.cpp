// The sound's work off the start-up path, on the audio callback: the music's first buffer (the
// heaviest, as it makes the tails that sound at the loop's start), a whole pass a buffer at a
// time with its worst buffer, and the mixer summing a busy moment's voices.
#include "app/SoundDesign.h"
#include "engine/AudioVoices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kBuffer = 1024;  // frames of one callback, as the SDL device asks

void BM_MusicFirstBuffer(benchmark::State& state) {
    std::vector<engine::AudioClip::Sample> out(2 * kBuffer);
    for (auto _ : state) {
        state.PauseTiming();
        auto score = SoundDesign::MusicScore();
        state.ResumeTiming();
        score->Render(0, kBuffer, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MusicFirstBuffer)->Unit(benchmark::kMillisecond);

void BM_MusicWholePassInBuffers(benchmark::State& state) {
    std::vector<engine::AudioClip::Sample> out(2 * kBuffer);
    double worst = 0, worstLater = 0;
    for (auto _ : state) {
        auto score = SoundDesign::MusicScore();
        for (std::size_t at = 0; at < score->FrameCount(); at += kBuffer) {
            const auto start = std::chrono::steady_clock::now();
            score->Render(at, std::min(kBuffer, score->FrameCount() - at), out.data());
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            worst = std::max(worst, took.count());
            if (at > 0) worstLater = std::max(worstLater, took.count());
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["worst_buffer_ms"] = worst;
    state.counters["worst_later_buffer_ms"] = worstLater;  // after the first
    state.counters["buffer_budget_ms"] = 1000.0 * kBuffer / engine::AudioClip::kSampleRate;
}
BENCHMARK(BM_MusicWholePassInBuffers)->Unit(benchmark::kMillisecond);

void BM_MixEightVoices(benchmark::State& state) {
    auto clip = std::make_shared<engine::AudioClip>(engine::AudioClip::FromInt16(
        "tone", 1, std::vector<engine::AudioClip::Sample>(44100, 1000)));
    engine::AudioVoices voices;
    for (engine::VoiceId id = 1; id <= 8; ++id) voices.Start(id, clip, true, 0.5f);
    std::vector<engine::AudioClip::Sample> out(2 * kBuffer);
    for (auto _ : state) {
        voices.Mix(out.data(), kBuffer);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixEightVoices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
