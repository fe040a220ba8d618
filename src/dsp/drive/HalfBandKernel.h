#pragma once

#include <cstddef>

// A stage of the polyphase half-band filters that oversample the drive stage (the framework's
// juce::dsp::Oversampling design with polyphase IIR allpasses), written once for every sample
// type: the two paths of first-order allpass sections, step for step as the framework runs them.
// The section counts are template arguments, so coefficients and states stay in registers from
// sample to sample.
namespace HalfBand
{
// The framework's first-order allpass step: out = a in + s; s = in - a out.
template <typename T>
inline T allpassStep (T in, T a, T& state) noexcept
{
    const T out = a * in + state;
    state = in - a * out;
    return out;
}

// The sections of the direct path, then those of the delayed one.
template <size_t direct, size_t delayed, typename T>
struct Sections
{
    static constexpr size_t count = direct + delayed;
    T a[count], s[count];

    Sections (const float* coefficients, const T* state) noexcept
    {
        for (size_t n = 0; n < count; ++n)
        {
            a[n] = T (coefficients[n]);
            s[n] = state[n];
        }
    }

    void keep (T* state) const noexcept
    {
        for (size_t n = 0; n < count; ++n)
            state[n] = s[n];
    }

    T directPath (T x) noexcept
    {
        for (size_t n = 0; n < direct; ++n)
            x = allpassStep (x, a[n], s[n]);
        return x;
    }

    T delayedPath (T x) noexcept
    {
        for (size_t n = direct; n < count; ++n)
            x = allpassStep (x, a[n], s[n]);
        return x;
    }
};

// Up: every input sample becomes two, the direct path's output then the delayed path's.
template <size_t direct, size_t delayed, typename T>
void up (const float* coefficients, T* state, const T* input, T* output, int numSamples) noexcept
{
    Sections<direct, delayed, T> sections (coefficients, state);
    for (int i = 0; i < numSamples; ++i)
    {
        output[2 * i] = sections.directPath (input[i]);
        output[2 * i + 1] = sections.delayedPath (input[i]);
    }
    sections.keep (state);
}

// Down: every two input samples become one, the mean of the direct path's output and the delayed
// path's output of the pair before (delay carries it across calls).
template <size_t direct, size_t delayed, typename T>
void down (const float* coefficients, T* state, T& delay, const T* input, T* output, int numSamples) noexcept
{
    Sections<direct, delayed, T> sections (coefficients, state);
    const T half (0.5f);
    auto previous = delay;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = sections.directPath (input[2 * i]);
        const auto y = sections.delayedPath (input[2 * i + 1]);
        output[i] = (previous + x) * half;
        previous = y;
    }
    delay = previous;
    sections.keep (state);
}
} // namespace HalfBand
