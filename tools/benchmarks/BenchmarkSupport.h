#pragma once

#include <benchmark/benchmark.h>

#include <cmath>

namespace BenchmarkSupport
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Reports "ns_per_sample": time per iteration divided by the input samples it processed, in
// nanoseconds (also in the JSON output). The console appends "s" to every inverted rate counter;
// the figure is still nanoseconds.
inline void reportNanosecondsPerSample (benchmark::State& state, int samplesPerIteration)
{
    // A rate of (samples x 1e-9) per second, inverted, reads as nanoseconds per sample.
    state.counters["ns_per_sample"] =
        benchmark::Counter (static_cast<double> (samplesPerIteration) * 1.0e-9,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A busy, deterministic programme-like signal: two sines and a fast wobble, peaks near -2 dBFS.
inline float testSignal (int i)
{
    const auto t = static_cast<float> (i);
    return 0.5f * std::sin (0.013f * t) + 0.25f * std::sin (0.29f * t) + 0.05f * std::sin (1.7f * t);
}
} // namespace BenchmarkSupport
