#pragma once

#include <juce_dsp/juce_dsp.h>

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
} // namespace SimdSupport
