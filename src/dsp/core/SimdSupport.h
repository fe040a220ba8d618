#pragma once

// The one place that knows what a SIMD register is. The signal path works on the types and the
// functions declared here, so one kernel runs on a plain float or double and on a register of
// lanes, and no instruction set is named anywhere else.
//
// The lane count is part of each type: Floats4 has four lanes whatever the compiler was told
// (-mavx2, -march=native, a distribution's x86-64-v3 flags), so code that lays channels and frames
// side by side in a register holds in every build. The registers are xsimd's, of its 128-bit
// instruction sets (SSE2 to SSE4.2 on x86, NEON on ARM). Where the build defines MOXDUOVEX_SIMD as
// 0, or the instruction set has no register of that type, they are plain arrays with the same
// interface, worked a lane at a time with the same arithmetic in the same order: every build gives
// the same samples (the build forbids fused multiply-adds, which would round once where the code
// rounds twice).

#ifndef MOXDUOVEX_SIMD
#define MOXDUOVEX_SIMD 1
#endif

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace SimdSupport
{
// A comparison's result in a register of N lanes worked one lane at a time.
template <typename T, size_t N>
struct ScalarMask
{
    bool lanes[N];

    friend ScalarMask operator|| (const ScalarMask& a, const ScalarMask& b) noexcept
    {
        ScalarMask r;
        for (size_t i = 0; i < N; ++i)
            r.lanes[i] = a.lanes[i] || b.lanes[i];
        return r;
    }
};

// N lanes of T in a plain array, with the operations a register has.
template <typename T, size_t N>
class ScalarBatch
{
public:
    using value_type = T;
    static constexpr size_t size = N;

    ScalarBatch() = default;
    ScalarBatch (T value) noexcept
    {
        for (auto& lane : lanes)
            lane = value;
    }
    ScalarBatch (std::initializer_list<T> values) noexcept
    {
        size_t i = 0;
        for (auto value : values)
            lanes[i++] = value;
    }
    // 1 where the mask is set, 0 elsewhere.
    explicit ScalarBatch (const ScalarMask<T, N>& mask) noexcept
    {
        for (size_t i = 0; i < N; ++i)
            lanes[i] = mask.lanes[i] ? T (1) : T (0);
    }

    static ScalarBatch load_unaligned (const T* source) noexcept
    {
        ScalarBatch b;
        std::memcpy (b.lanes, source, sizeof (b.lanes));
        return b;
    }
    void store_unaligned (T* destination) const noexcept { std::memcpy (destination, lanes, sizeof (lanes)); }
    T get (size_t lane) const noexcept { return lanes[lane]; }

    template <typename Op>
    static ScalarBatch map (const ScalarBatch& a, const ScalarBatch& b, Op op) noexcept
    {
        ScalarBatch r;
        for (size_t i = 0; i < N; ++i)
            r.lanes[i] = op (a.lanes[i], b.lanes[i]);
        return r;
    }
    template <typename Op>
    static ScalarMask<T, N> compare (const ScalarBatch& a, const ScalarBatch& b, Op op) noexcept
    {
        ScalarMask<T, N> r;
        for (size_t i = 0; i < N; ++i)
            r.lanes[i] = op (a.lanes[i], b.lanes[i]);
        return r;
    }

    // clang-format off
    friend ScalarBatch operator+ (const ScalarBatch& a, const ScalarBatch& b) noexcept { return map (a, b, [] (T x, T y) { return T (x + y); }); }
    friend ScalarBatch operator- (const ScalarBatch& a, const ScalarBatch& b) noexcept { return map (a, b, [] (T x, T y) { return T (x - y); }); }
    friend ScalarBatch operator* (const ScalarBatch& a, const ScalarBatch& b) noexcept { return map (a, b, [] (T x, T y) { return T (x * y); }); }
    friend ScalarBatch operator/ (const ScalarBatch& a, const ScalarBatch& b) noexcept { return map (a, b, [] (T x, T y) { return T (x / y); }); }
    friend ScalarBatch operator- (const ScalarBatch& a) noexcept { return map (a, a, [] (T x, T) { return T (-x); }); }
    friend ScalarMask<T, N> operator< (const ScalarBatch& a, const ScalarBatch& b) noexcept { return compare (a, b, [] (T x, T y) { return x < y; }); }
    friend ScalarMask<T, N> operator> (const ScalarBatch& a, const ScalarBatch& b) noexcept { return compare (a, b, [] (T x, T y) { return x > y; }); }
    friend ScalarMask<T, N> operator>= (const ScalarBatch& a, const ScalarBatch& b) noexcept { return compare (a, b, [] (T x, T y) { return x >= y; }); }
    // clang-format on

    // Bitwise operations and shifts of integer lanes, as the instruction sets do them.
    friend ScalarBatch operator& (const ScalarBatch& a, const ScalarBatch& b) noexcept
    {
        return map (a, b, [] (T x, T y) { return T (x & y); });
    }
    friend ScalarBatch operator| (const ScalarBatch& a, const ScalarBatch& b) noexcept
    {
        return map (a, b, [] (T x, T y) { return T (x | y); });
    }
    friend ScalarBatch operator>> (const ScalarBatch& a, int bits) noexcept
    {
        return map (a, a, [bits] (T x, T) { return T (x >> bits); });
    }
    friend ScalarBatch operator<< (const ScalarBatch& a, int bits) noexcept
    {
        return map (a, a, [bits] (T x, T) { return T ((std::make_unsigned_t<T>)x << bits); });
    }

    T lanes[N];
};

//==============================================================================
// What the plain types do where a register has an instruction; the registers' own versions follow
// in the one block that knows about them, and the operations further down are written once over
// both.

template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
inline T select (bool condition, T whereSet, T elsewhere) noexcept
{
    return condition ? whereSet : elsewhere;
}
template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
inline T min (T a, T b) noexcept
{
    return a < b ? a : b;
}
template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
inline T max (T a, T b) noexcept
{
    return a > b ? a : b;
}
template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
inline T abs (T x) noexcept
{
    return std::abs (x);
}
inline bool any (bool condition) noexcept { return condition; }

template <typename T, size_t N>
inline ScalarBatch<T, N> select (const ScalarMask<T, N>& mask, const ScalarBatch<T, N>& whereSet,
                                 const ScalarBatch<T, N>& elsewhere) noexcept
{
    ScalarBatch<T, N> r;
    for (size_t i = 0; i < N; ++i)
        r.lanes[i] = mask.lanes[i] ? whereSet.lanes[i] : elsewhere.lanes[i];
    return r;
}
template <typename T, size_t N>
inline ScalarBatch<T, N> min (const ScalarBatch<T, N>& a, const ScalarBatch<T, N>& b) noexcept
{
    return ScalarBatch<T, N>::map (a, b, [] (T x, T y) { return SimdSupport::min (x, y); });
}
template <typename T, size_t N>
inline ScalarBatch<T, N> max (const ScalarBatch<T, N>& a, const ScalarBatch<T, N>& b) noexcept
{
    return ScalarBatch<T, N>::map (a, b, [] (T x, T y) { return SimdSupport::max (x, y); });
}
template <typename T, size_t N>
inline ScalarBatch<T, N> abs (const ScalarBatch<T, N>& x) noexcept
{
    return ScalarBatch<T, N>::map (x, x, [] (T v, T) { return std::abs (v); });
}
template <typename T, size_t N>
inline bool any (const ScalarMask<T, N>& mask) noexcept
{
    for (auto set : mask.lanes)
        if (set)
            return true;
    return false;
}

namespace detail
{
    // N lanes of T: a register where the build has one of exactly that width, an array elsewhere.
    template <typename T, size_t N, typename = void>
    struct Register
    {
        using type = ScalarBatch<T, N>;
    };

    // The low halves of a and b taken lane by lane in turn, and the high halves.
    template <typename T, size_t N>
    inline ScalarBatch<T, N> zipLow (const ScalarBatch<T, N>& a, const ScalarBatch<T, N>& b) noexcept
    {
        ScalarBatch<T, N> r;
        for (size_t i = 0; i < N / 2; ++i)
        {
            r.lanes[2 * i] = a.lanes[i];
            r.lanes[2 * i + 1] = b.lanes[i];
        }
        return r;
    }
    template <typename T, size_t N>
    inline ScalarBatch<T, N> zipHigh (const ScalarBatch<T, N>& a, const ScalarBatch<T, N>& b) noexcept
    {
        ScalarBatch<T, N> r;
        for (size_t i = 0; i < N / 2; ++i)
        {
            r.lanes[2 * i] = a.lanes[N / 2 + i];
            r.lanes[2 * i + 1] = b.lanes[N / 2 + i];
        }
        return r;
    }

    template <typename To, typename T, size_t N>
    inline To bitCast (const ScalarBatch<T, N>& x) noexcept
    {
        static_assert (sizeof (To::lanes) == sizeof (x.lanes), "the same bits in another lane type");
        To r;
        std::memcpy (r.lanes, x.lanes, sizeof (r.lanes));
        return r;
    }

    template <size_t N>
    inline ScalarBatch<float, N> toFloats (const ScalarBatch<std::int32_t, N>& x) noexcept
    {
        ScalarBatch<float, N> r;
        for (size_t i = 0; i < N; ++i)
            r.lanes[i] = (float)x.lanes[i];
        return r;
    }
    template <size_t N>
    inline ScalarBatch<std::int32_t, N> roundToInts (const ScalarBatch<float, N>& x) noexcept
    {
        ScalarBatch<std::int32_t, N> r;
        for (size_t i = 0; i < N; ++i)
            r.lanes[i] = (std::int32_t)std::lrint (x.lanes[i]);
        return r;
    }

    // Lanes 0 and 1 widened, and two lanes narrowed into lanes 0 and 1 of four; any lane types,
    // for the builds whose instruction set has no conversion between the two.
    template <typename Doubles, typename Floats>
    inline Doubles widenLow (const Floats& x) noexcept
    {
        return { (double)x.get (0), (double)x.get (1) };
    }
    template <typename Floats, typename Doubles>
    inline Floats narrow (const Doubles& x) noexcept
    {
        return { (float)x.get (0), (float)x.get (1), 0.0f, 0.0f };
    }
} // namespace detail
} // namespace SimdSupport

//==============================================================================
// The registers: xsimd's, of exactly the lane counts asked for (so 128 bits wide whatever the
// compiler was told), with the same operations as the plain types above. The one place that
// branches on the build.
#if MOXDUOVEX_SIMD
#include <xsimd/xsimd.hpp>

namespace SimdSupport
{
namespace detail
{
    template <typename T, size_t N>
    struct Register<T, N, std::enable_if_t<!std::is_void_v<xsimd::make_sized_batch_t<T, N>>>>
    {
        using type = xsimd::make_sized_batch_t<T, N>;
    };
} // namespace detail

template <typename T, typename A>
inline xsimd::batch<T, A> select (const xsimd::batch_bool<T, A>& mask, const xsimd::batch<T, A>& whereSet,
                                  const xsimd::batch<T, A>& elsewhere) noexcept
{
    return xsimd::select (mask, whereSet, elsewhere);
}
template <typename T, typename A>
inline xsimd::batch<T, A> min (const xsimd::batch<T, A>& a, const xsimd::batch<T, A>& b) noexcept
{
    return xsimd::min (a, b);
}
template <typename T, typename A>
inline xsimd::batch<T, A> max (const xsimd::batch<T, A>& a, const xsimd::batch<T, A>& b) noexcept
{
    return xsimd::max (a, b);
}
template <typename T, typename A>
inline xsimd::batch<T, A> abs (const xsimd::batch<T, A>& x) noexcept
{
    return xsimd::abs (x);
}
template <typename T, typename A>
inline bool any (const xsimd::batch_bool<T, A>& mask) noexcept
{
    return xsimd::any (mask);
}

namespace detail
{
    template <typename T, typename A>
    inline xsimd::batch<T, A> zipLow (const xsimd::batch<T, A>& a, const xsimd::batch<T, A>& b) noexcept
    {
        return xsimd::zip_lo (a, b);
    }
    template <typename T, typename A>
    inline xsimd::batch<T, A> zipHigh (const xsimd::batch<T, A>& a, const xsimd::batch<T, A>& b) noexcept
    {
        return xsimd::zip_hi (a, b);
    }
    template <typename To, typename T, typename A>
    inline To bitCast (const xsimd::batch<T, A>& x) noexcept
    {
        return xsimd::bitwise_cast<To> (x);
    }
    template <typename A>
    inline xsimd::batch<float, A> toFloats (const xsimd::batch<std::int32_t, A>& x) noexcept
    {
        return xsimd::to_float (x);
    }
    template <typename A>
    inline xsimd::batch<std::int32_t, A> roundToInts (const xsimd::batch<float, A>& x) noexcept
    {
        return xsimd::nearbyint_as_int (x);
    }

    // xsimd has no conversion between registers of different lane counts, so these name the
    // instructions.
#if XSIMD_WITH_SSE2
    template <typename Doubles, typename A>
    inline Doubles widenLow (const xsimd::batch<float, A>& x) noexcept
    {
        return _mm_cvtps_pd (x);
    }
    template <typename Floats, typename A>
    inline Floats narrow (const xsimd::batch<double, A>& x) noexcept
    {
        return _mm_cvtpd_ps (x);
    }
#elif XSIMD_WITH_NEON64
    template <typename Doubles, typename A>
    inline Doubles widenLow (const xsimd::batch<float, A>& x) noexcept
    {
        return vcvt_f64_f32 (vget_low_f32 (x));
    }
    template <typename Floats, typename A>
    inline Floats narrow (const xsimd::batch<double, A>& x) noexcept
    {
        return vcombine_f32 (vcvt_f32_f64 (x), vdup_n_f32 (0.0f));
    }
#endif
} // namespace detail
} // namespace SimdSupport
#endif

namespace SimdSupport
{
template <typename T, size_t N>
using Batch = typename detail::Register<T, N>::type;

using Floats4 = Batch<float, 4>;
using Doubles2 = Batch<double, 2>;
using Ints4 = Batch<std::int32_t, 4>;

static_assert (Floats4::size == 4 && Doubles2::size == 2 && Ints4::size == 4, "each type holds its lane count");

// What a comparison of two B gives: bool for a plain number, a mask for a register.
template <typename B>
using Mask = decltype (std::declval<B>() < std::declval<B>());

//==============================================================================
// Memory: loads and stores of a whole register at any address.

template <typename B>
inline B load (const typename B::value_type* source) noexcept
{
    return B::load_unaligned (source);
}

template <typename B>
inline void store (const B& value, typename B::value_type* destination) noexcept
{
    value.store_unaligned (destination);
}

template <typename B>
inline typename B::value_type lane (const B& value, size_t index) noexcept
{
    return value.get (index);
}

template <typename B>
inline typename B::value_type maxOfLanes (const B& value) noexcept
{
    auto largest = value.get (0);
    for (size_t i = 1; i < B::size; ++i)
        largest = SimdSupport::max (largest, value.get (i));
    return largest;
}

template <typename B>
inline typename B::value_type sumOfLanes (const B& value) noexcept
{
    auto sum = value.get (0);
    for (size_t i = 1; i < B::size; ++i)
        sum += value.get (i);
    return sum;
}

// 1 where the mask is set, 0 elsewhere.
template <typename B>
inline B ones (const Mask<B>& mask) noexcept
{
    return B (mask);
}

//==============================================================================
// The bits of floats as integers, and conversions between the two.

inline Ints4 bitsOf (const Floats4& x) noexcept { return detail::bitCast<Ints4> (x); }

inline Floats4 floatsFromBits (const Ints4& bits) noexcept { return detail::bitCast<Floats4> (bits); }

inline Floats4 toFloats (const Ints4& x) noexcept { return detail::toFloats (x); }

// Rounded to the nearest whole number, halves to even.
inline Ints4 roundToInts (const Floats4& x) noexcept { return detail::roundToInts (x); }

//==============================================================================
// Moving lanes of four floats, for channels and frames laid side by side.

inline Floats4 interleaveLow (const Floats4& a, const Floats4& b) noexcept // a0 b0 a1 b1
{
    return detail::zipLow (a, b);
}

inline Floats4 interleaveHigh (const Floats4& a, const Floats4& b) noexcept // a2 b2 a3 b3
{
    return detail::zipHigh (a, b);
}

namespace detail
{
    // Two floats side by side as one lane, moved whole: a register of doubles where there is one
    // (the moves stay among the float instructions), else 64-bit integers, so that a plain array
    // never reads the bits of two floats as a number.
    using FloatPairs =
        std::conditional_t<std::is_same_v<Doubles2, ScalarBatch<double, 2>>, Batch<std::int64_t, 2>, Doubles2>;
} // namespace detail

inline Floats4 lowHalves (const Floats4& a, const Floats4& b) noexcept // a0 a1 b0 b1
{
    using detail::FloatPairs;
    return detail::bitCast<Floats4> (detail::zipLow (detail::bitCast<FloatPairs> (a), detail::bitCast<FloatPairs> (b)));
}

inline Floats4 highHalves (const Floats4& a, const Floats4& b) noexcept // a2 a3 b2 b3
{
    using detail::FloatPairs;
    return detail::bitCast<Floats4> (
        detail::zipHigh (detail::bitCast<FloatPairs> (a), detail::bitCast<FloatPairs> (b)));
}

// Four samples of each of two channels as frames, two to a register ([a0 b0 a1 b1] and
// [a2 b2 a3 b3]), and back.
inline void toFrames (const Floats4& a, const Floats4& b, Floats4& early, Floats4& late) noexcept
{
    early = interleaveLow (a, b);
    late = interleaveHigh (a, b);
}

inline void fromFrames (const Floats4& early, const Floats4& late, Floats4& a, Floats4& b) noexcept
{
    const auto even = interleaveLow (early, late); // a0 a2 b0 b2
    const auto odd = interleaveHigh (early, late); // a1 a3 b1 b3
    a = interleaveLow (even, odd);
    b = interleaveHigh (even, odd);
}

// Lanes 0 and 1 of four floats as two doubles, and two doubles into lanes 0 and 1 of four floats
// (lanes 2 and 3 hold 0).
inline Doubles2 widenLow (const Floats4& x) noexcept { return detail::widenLow<Doubles2> (x); }

inline Floats4 narrow (const Doubles2& x) noexcept { return detail::narrow<Floats4> (x); }

//==============================================================================
// Base-2 logarithm of positive, normal values, to within a few units in the last place: the
// exponent from the bits, the mantissa folded into [sqrt 1/2, sqrt 2) and its logarithm from the
// atanh series, which converges fast there.
inline Floats4 log2 (const Floats4& x) noexcept
{
    const auto bits = bitsOf (x);
    const auto exponent = toFloats ((bits >> 23) - Ints4 (127));
    const auto unfolded = floatsFromBits ((bits & Ints4 (0x007fffff)) | Ints4 (0x3f800000));

    const auto above = unfolded > Floats4 (1.41421356f);
    const auto mantissa = SimdSupport::select (above, unfolded * Floats4 (0.5f), unfolded);

    const auto z = (mantissa - Floats4 (1.0f)) / (mantissa + Floats4 (1.0f));
    // The series to z^6: what follows is below 5e-8 of the result, under a float's own rounding.
    const auto z2 = z * z;
    const auto s01 = Floats4 (1.0f) + z2 * Floats4 (1.0f / 3.0f);
    const auto s23 = Floats4 (1.0f / 5.0f) + z2 * Floats4 (1.0f / 7.0f);
    const auto series = s01 + (z2 * z2) * s23;
    // 2 z series is the natural logarithm; 2 / ln 2 turns it into base 2.
    const auto logMantissa = (z * series) * Floats4 (2.88539008f);
    return (exponent + ones<Floats4> (above)) + logMantissa;
}

// 2 to the power of x for x from -125 up to a little above 0 (larger ones are not asked for), to
// within a few units in the last place: 2^round(x) from the bits times a polynomial for the rest.
inline Floats4 exp2 (const Floats4& x) noexcept
{
    const auto t = SimdSupport::max (x, Floats4 (-125.0f));
    const auto whole = roundToInts (t);
    const auto y = (t - toFloats (whole)) * Floats4 (0.693147181f);
    // e^y for |y| <= ln 2 / 2, Taylor to the seventh power, in pairs of terms (Estrin's scheme)
    // so the steps do not all wait for each other.
    const auto y2 = y * y;
    const auto y4 = y2 * y2;
    const auto p01 = Floats4 (1.0f) + y;
    const auto p23 = Floats4 (0.5f) + y * Floats4 (1.0f / 6.0f);
    const auto p45 = Floats4 (1.0f / 24.0f) + y * Floats4 (1.0f / 120.0f);
    const auto p67 = Floats4 (1.0f / 720.0f) + y * Floats4 (1.0f / 5040.0f);
    const auto low = p01 + y2 * p23;
    const auto high = p45 + y2 * p67;
    const auto p = low + y4 * high;
    return floatsFromBits (bitsOf (p) + (whole << 23));
}
} // namespace SimdSupport
