#pragma once

#include "dsp/core/BiquadDesign.h"
#include "dsp/core/SimdSupport.h"

// The step of a second-order section in transposed direct form II, written once for every sample
// type: float, double, or a register whose lanes are separate sections (two channels, or a filter
// and the one after it). Every filter of the signal path that is not an oversampling stage runs
// this step.
//
// The form: y = b0 x + v1, then v1 = (b1 x + v2) - a1 y and v2 = b2 x - a2 y. The states are
// updated from the old first state instead of the output, with the output's own terms folded into
// the input's coefficients (k1 = b1 - a1 b0, k2 = b2 - a2 b0), so what one sample hands to the next
// is a multiply and an add instead of an add, a multiply and an add. The filter is the same.
template <typename T>
struct BiquadCoefficients
{
    T b0, k1, k2, a1, a2;

    // From a design's b0, b1, b2, a1, a2 (already divided by a0), folded in T's own arithmetic.
    static BiquadCoefficients fromDesign (T b0, T b1, T b2, T a1, T a2) noexcept
    {
        return { b0, b1 - a1 * b0, b2 - a2 * b0, a1, a2 };
    }

    // From a double-precision design, rounded to T where T is float.
    static BiquadCoefficients fromDesign (const BiquadDesign& design) noexcept
    {
        return fromDesign ((T)design.b0, (T)design.b1, (T)design.b2, (T)design.a1, (T)design.a2);
    }

    // The section that passes its input and keeps a zero state zero.
    static BiquadCoefficients identity() noexcept { return { T (1), T (0), T (0), T (0), T (0) }; }
};

template <typename T>
struct BiquadState
{
    T v1{}, v2{};
};

template <typename T>
inline T biquadStep (const BiquadCoefficients<T>& c, BiquadState<T>& s, T x) noexcept
{
    const T y = c.b0 * x + s.v1;
    const T v1 = (c.k1 * x + s.v2) - c.a1 * s.v1;
    s.v2 = c.k2 * x - c.a2 * s.v1;
    s.v1 = v1;
    return y;
}

// The state snap: a state whose magnitude is not above 1e-15 becomes exactly 0 (a NaN too), so a
// section left in silence comes to rest instead of decaying through the denormal range. Callers
// snap at points fixed by the signal, never at the ends of blocks, so the output does not depend
// on how the signal is cut into blocks.
//
// The bound is that low because a low section's ringing passes zero with both states small: at
// frequency w (radians per sample) both are near amplitude x w there, so a snap can cut off a
// ringing of up to bound / w, and its lost tail sums to some bound x 2Q / w^2. At 1e-8 a 20 Hz Q 12
// peak at 384 kHz was cut off while still ringing at -90 dBFS, and its impulse response missed
// 3.8 dB at 20 Hz; at 1e-15 the loss stays below 1e-5 dB for every band, and a section in silence
// takes about twice as long to come to rest.
template <typename T>
inline void snapDecayedState (BiquadState<T>& s) noexcept
{
    const T bound (1.0e-15);
    const auto snapped = [&bound] (T v) { return SimdSupport::select ((v < -bound) || (v > bound), v, T (0)); };
    s.v1 = snapped (s.v1);
    s.v2 = snapped (s.v2);
}

// Sections side by side in the lanes of a register B: lane i is sections[i].
template <typename B, typename T, size_t N>
inline BiquadCoefficients<B> inLanes (const BiquadCoefficients<T> (&sections)[N]) noexcept
{
    static_assert (B::size == N, "one section per lane");
    const auto gather = [&sections] (T BiquadCoefficients<T>::*member)
    {
        T values[N];
        for (size_t i = 0; i < N; ++i)
            values[i] = sections[i].*member;
        return SimdSupport::load<B> (values);
    };
    using C = BiquadCoefficients<T>;
    return { gather (&C::b0), gather (&C::k1), gather (&C::k2), gather (&C::a1), gather (&C::a2) };
}

template <typename B, typename T, size_t N>
inline BiquadState<B> inLanes (const BiquadState<T> (&states)[N]) noexcept
{
    static_assert (B::size == N, "one state per lane");
    T v1[N], v2[N];
    for (size_t i = 0; i < N; ++i)
    {
        v1[i] = states[i].v1;
        v2[i] = states[i].v2;
    }
    return { SimdSupport::load<B> (v1), SimdSupport::load<B> (v2) };
}

// One lane's state.
template <typename B>
inline BiquadState<typename B::value_type> laneOf (const BiquadState<B>& state, size_t lane) noexcept
{
    return { SimdSupport::lane (state.v1, lane), SimdSupport::lane (state.v2, lane) };
}

// Lane by lane: a where the mask is set, b elsewhere.
template <typename B>
inline BiquadCoefficients<B> selectLanes (const SimdSupport::Mask<B>& mask, const BiquadCoefficients<B>& a,
                                          const BiquadCoefficients<B>& b) noexcept
{
    const auto pick = [&mask] (const B& x, const B& y) { return SimdSupport::select (mask, x, y); };
    return { pick (a.b0, b.b0), pick (a.k1, b.k1), pick (a.k2, b.k2), pick (a.a1, b.a1), pick (a.a2, b.a2) };
}

template <typename B>
inline BiquadState<B> selectLanes (const SimdSupport::Mask<B>& mask, const BiquadState<B>& a,
                                   const BiquadState<B>& b) noexcept
{
    return { SimdSupport::select (mask, a.v1, b.v1), SimdSupport::select (mask, a.v2, b.v2) };
}
