#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>

#if JUCE_USE_SIMD && (defined(__SSE2__) || defined(_M_X64)) && !defined(__AVX__)
#include <immintrin.h>
#define MOXDUOVEX_SSE_REGISTERS 1
#else
#define MOXDUOVEX_SSE_REGISTERS 0
#endif

// What the framework's SIMD register leaves out: division, and loads and stores at addresses that
// are not aligned to the register. Native instructions where the register is SSE's, otherwise
// lane by lane; either way each lane gets the IEEE result.
namespace SimdSupport
{
using Lanes = juce::dsp::SIMDRegister<float>;

inline Lanes divide (Lanes numerator, Lanes denominator) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    return Lanes::fromNative (_mm_div_ps (numerator.value, denominator.value));
#else
    Lanes quotient;
    for (size_t lane = 0; lane < Lanes::size(); ++lane)
        quotient.set (lane, numerator.get (lane) / denominator.get (lane));
    return quotient;
#endif
}

inline Lanes load (const float* source) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    return Lanes::fromNative (_mm_loadu_ps (source));
#else
    alignas (sizeof (Lanes)) float aligned[Lanes::size()];
    std::memcpy (aligned, source, sizeof (aligned));
    return Lanes::fromRawArray (aligned);
#endif
}

inline void store (Lanes value, float* destination) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    _mm_storeu_ps (destination, value.value);
#else
    alignas (sizeof (Lanes)) float aligned[Lanes::size()];
    value.copyToRawArray (aligned);
    std::memcpy (destination, aligned, sizeof (aligned));
#endif
}

using Pair = juce::dsp::SIMDRegister<double>;

// Two channels' samples at an index into lanes 0 and 1 (the other lanes hold 0), and back.
inline Lanes loadPair (const float* channel0, const float* channel1, int index) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    return Lanes::fromNative (_mm_unpacklo_ps (_mm_load_ss (channel0 + index), _mm_load_ss (channel1 + index)));
#else
    Lanes lanes = Lanes::expand (0.0f);
    lanes.set (0, channel0[index]);
    lanes.set (1, channel1[index]);
    return lanes;
#endif
}

inline void storePair (Lanes lanes, float* channel0, float* channel1, int index) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    _mm_store_ss (channel0 + index, lanes.value);
    _mm_store_ss (channel1 + index, _mm_shuffle_ps (lanes.value, lanes.value, _MM_SHUFFLE (1, 1, 1, 1)));
#else
    channel0[index] = lanes.get (0);
    channel1[index] = lanes.get (1);
#endif
}

// Two channels' samples at an index into lanes 0 and 1, and two interleaved values into lanes 2
// and 3.
inline Lanes loadPairAndInterleaved (const float* channel0, const float* channel1, int index,
                                     const float* interleaved) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    const auto low = _mm_unpacklo_ps (_mm_load_ss (channel0 + index), _mm_load_ss (channel1 + index));
    return Lanes::fromNative (_mm_loadh_pi (low, reinterpret_cast<const __m64*> (interleaved)));
#else
    auto lanes = loadPair (channel0, channel1, index);
    lanes.set (2, interleaved[0]);
    lanes.set (3, interleaved[1]);
    return lanes;
#endif
}

// Lanes 2 and 3 widened to double precision.
inline Pair widenUpper (Lanes lanes) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    return Pair::fromNative (_mm_cvtps_pd (_mm_movehl_ps (lanes.value, lanes.value)));
#else
    Pair pair;
    pair.set (0, (double)lanes.get (2));
    pair.set (1, (double)lanes.get (3));
    return pair;
#endif
}

// Lanes 0 and 1 next to each other at destination.
inline void storeInterleaved (Lanes lanes, float* destination) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    _mm_storel_pi (reinterpret_cast<__m64*> (destination), lanes.value);
#else
    destination[0] = lanes.get (0);
    destination[1] = lanes.get (1);
#endif
}

// The magnitude of every lane (the sign bit cleared).
inline Lanes absolute (Lanes lanes) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    return Lanes::fromNative (_mm_andnot_ps (_mm_set1_ps (-0.0f), lanes.value));
#else
    return Lanes::abs (lanes);
#endif
}

// Whether any lane of a comparison's mask is set.
inline bool anySet (Lanes::vMaskType mask) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    return _mm_movemask_ps (_mm_castsi128_ps (mask.value)) != 0;
#else
    for (size_t lane = 0; lane < Lanes::size(); ++lane)
        if (mask.get (lane) != 0)
            return true;
    return false;
#endif
}

// Lanes 0 and 1 widened to double precision, and back.
inline Pair widen (Lanes lanes) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    return Pair::fromNative (_mm_cvtps_pd (lanes.value));
#else
    Pair pair;
    pair.set (0, (double)lanes.get (0));
    pair.set (1, (double)lanes.get (1));
    return pair;
#endif
}

inline Lanes narrow (Pair pair) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    return Lanes::fromNative (_mm_cvtpd_ps (pair.value));
#else
    Lanes lanes = Lanes::expand (0.0f);
    lanes.set (0, (float)pair.get (0));
    lanes.set (1, (float)pair.get (1));
    return lanes;
#endif
}

// Lane by lane: whereSet where the mask is set, elsewhere where it is not.
inline Lanes select (Lanes::vMaskType mask, Lanes whereSet, Lanes elsewhere) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    const auto bits = _mm_castsi128_ps (mask.value);
    return Lanes::fromNative (_mm_or_ps (_mm_and_ps (bits, whereSet.value), _mm_andnot_ps (bits, elsewhere.value)));
#else
    Lanes result;
    for (size_t lane = 0; lane < Lanes::size(); ++lane)
        result.set (lane, mask.get (lane) != 0 ? whereSet.get (lane) : elsewhere.get (lane));
    return result;
#endif
}

// Base-2 logarithm of positive, normal values, to within a few units in the last place: the
// exponent from the bits, the mantissa folded into [sqrt 1/2, sqrt 2) and its logarithm from the
// atanh series, which converges fast there.
inline Lanes log2 (Lanes x) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    const auto bits = _mm_castps_si128 (x.value);
    auto exponent = _mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (127));
    auto mantissa = _mm_castsi128_ps (
        _mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)), _mm_set1_epi32 (0x3f800000)));

    const auto above = _mm_cmpgt_ps (mantissa, _mm_set1_ps (1.41421356f));
    mantissa =
        _mm_or_ps (_mm_and_ps (above, _mm_mul_ps (mantissa, _mm_set1_ps (0.5f))), _mm_andnot_ps (above, mantissa));
    exponent = _mm_sub_epi32 (exponent, _mm_castps_si128 (above)); // the mask is -1 where set

    const auto z = _mm_div_ps (_mm_sub_ps (mantissa, _mm_set1_ps (1.0f)), _mm_add_ps (mantissa, _mm_set1_ps (1.0f)));
    // The series to z^6: what follows is below 5e-8 of the result, under a float's own rounding.
    const auto z2 = _mm_mul_ps (z, z);
    const auto s01 = _mm_add_ps (_mm_set1_ps (1.0f), _mm_mul_ps (z2, _mm_set1_ps (1.0f / 3.0f)));
    const auto s23 = _mm_add_ps (_mm_set1_ps (1.0f / 5.0f), _mm_mul_ps (z2, _mm_set1_ps (1.0f / 7.0f)));
    const auto series = _mm_add_ps (s01, _mm_mul_ps (_mm_mul_ps (z2, z2), s23));
    // 2 z series is the natural logarithm; 2 / ln 2 turns it into base 2.
    const auto logMantissa = _mm_mul_ps (_mm_mul_ps (z, series), _mm_set1_ps (2.88539008f));
    return Lanes::fromNative (_mm_add_ps (_mm_cvtepi32_ps (exponent), logMantissa));
#else
    Lanes result;
    for (size_t lane = 0; lane < Lanes::size(); ++lane)
        result.set (lane, std::log2 (x.get (lane)));
    return result;
#endif
}

// 2 to the power of x for x from -125 up to a little above 0 (larger ones are not asked for), to
// within a few units in the last place: 2^round(x) from the bits times a polynomial for the rest.
inline Lanes exp2 (Lanes x) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    const auto t = _mm_max_ps (x.value, _mm_set1_ps (-125.0f));
    const auto whole = _mm_cvtps_epi32 (t);
    const auto y = _mm_mul_ps (_mm_sub_ps (t, _mm_cvtepi32_ps (whole)), _mm_set1_ps (0.693147181f));
    // e^y for |y| <= ln 2 / 2, Taylor to the seventh power, in pairs of terms (Estrin's scheme)
    // so the steps do not all wait for each other.
    const auto y2 = _mm_mul_ps (y, y);
    const auto y4 = _mm_mul_ps (y2, y2);
    const auto p01 = _mm_add_ps (_mm_set1_ps (1.0f), y);
    const auto p23 = _mm_add_ps (_mm_set1_ps (0.5f), _mm_mul_ps (y, _mm_set1_ps (1.0f / 6.0f)));
    const auto p45 = _mm_add_ps (_mm_set1_ps (1.0f / 24.0f), _mm_mul_ps (y, _mm_set1_ps (1.0f / 120.0f)));
    const auto p67 = _mm_add_ps (_mm_set1_ps (1.0f / 720.0f), _mm_mul_ps (y, _mm_set1_ps (1.0f / 5040.0f)));
    const auto low = _mm_add_ps (p01, _mm_mul_ps (y2, p23));
    const auto high = _mm_add_ps (p45, _mm_mul_ps (y2, p67));
    const auto p = _mm_add_ps (low, _mm_mul_ps (y4, high));
    return Lanes::fromNative (_mm_castsi128_ps (_mm_add_epi32 (_mm_castps_si128 (p), _mm_slli_epi32 (whole, 23))));
#else
    Lanes result;
    for (size_t lane = 0; lane < Lanes::size(); ++lane)
        result.set (lane, std::exp2 (x.get (lane)));
    return result;
#endif
}
} // namespace SimdSupport
