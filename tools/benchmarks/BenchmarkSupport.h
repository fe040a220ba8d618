#pragma once

#include <benchmark/benchmark.h>

#include <cmath>

namespace BenchmarkSupport
{
constexpr double sampleRate = 48000.0;

// A typical host block: every case hands its signal over this many frames at a time.
constexpr int hostBlock = 256;

// Reports "ns_per_frame", the time for one sample of both channels, and "ns_per_block", the time
// for one block of hostBlock frames, both in nanoseconds (also in the JSON output). The console
// appends "s" to every inverted rate counter; the figures are still nanoseconds.
inline void reportPerFrame (benchmark::State& state, int framesPerIteration)
{
    // A rate of (frames x 1e-9) per second, inverted, reads as nanoseconds per frame.
    state.counters["ns_per_frame"] =
        benchmark::Counter (static_cast<double> (framesPerIteration) * 1.0e-9,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["ns_per_block"] =
        benchmark::Counter (static_cast<double> (framesPerIteration) / hostBlock * 1.0e-9,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A busy, deterministic programme-like signal: two sines and a fast wobble, peaks near -2 dBFS.
inline float testSignal (int i)
{
    const auto t = static_cast<float> (i);
    return 0.5f * std::sin (0.013f * t) + 0.25f * std::sin (0.29f * t) + 0.05f * std::sin (1.7f * t);
}
} // namespace BenchmarkSupport
