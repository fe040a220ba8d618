#include "dsp/core/SimdSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// The SIMD layer's primitives on their own, on every lane type the kernels use: the registers of
// this build and the plain arrays a build without SIMD uses in their place, which must give the
// same lanes. The kernels' own tests reach these only through whole filters.
namespace
{
using namespace SimdSupport;

template <typename B>
using Values = std::array<typename B::value_type, B::size>;

template <typename B>
B make (const Values<B>& values)
{
    return load<B> (values.data());
}

template <typename B>
Values<B> lanesOf (const B& b)
{
    Values<B> values{};
    store (b, values.data());
    return values;
}

// Lane i of the test inputs: a, b, and the values the operations should give.
template <typename B>
Values<B> ramp (double start, double step)
{
    Values<B> values{};
    for (size_t i = 0; i < B::size; ++i)
        values[i] = (typename B::value_type) (start + step * (double)i);
    return values;
}
} // namespace

template <typename B>
class SimdLanes : public testing::Test
{
};

// Each lane type's test is named by its place in the list (the macro wants a name generator named,
// not left out, in a strict build).
struct ByPlace
{
    template <typename>
    static std::string GetName (int place)
    {
        return std::to_string (place);
    }
};

using LaneTypes = testing::Types<Floats4, Doubles2, ScalarBatch<float, 4>, ScalarBatch<double, 2>>;
TYPED_TEST_SUITE (SimdLanes, LaneTypes, ByPlace);

TYPED_TEST (SimdLanes, ArithmeticComparisonsAndSelectsWorkLaneByLane)
{
    using B = TypeParam;
    using T = typename B::value_type;
    const auto a = ramp<B> (-1.5, 1.25), b = ramp<B> (0.5, -0.75);
    const auto x = make<B> (a), y = make<B> (b);

    const auto sum = lanesOf (x + y), difference = lanesOf (x - y), product = lanesOf (x * y),
               quotient = lanesOf (x / y), negated = lanesOf (-x);
    const auto smaller = lanesOf (SimdSupport::min (x, y)), larger = lanesOf (SimdSupport::max (x, y));
    const auto magnitude = lanesOf (SimdSupport::abs (x));
    const auto chosen = lanesOf (SimdSupport::select (x < y, x, y));
    const auto setWhereGreater = lanesOf (ones<B> (x > y));

    for (size_t i = 0; i < B::size; ++i)
    {
        SCOPED_TRACE (testing::Message() << "lane " << i);
        EXPECT_EQ (sum[i], T (a[i] + b[i]));
        EXPECT_EQ (difference[i], T (a[i] - b[i]));
        EXPECT_EQ (product[i], T (a[i] * b[i]));
        EXPECT_EQ (quotient[i], T (a[i] / b[i]));
        EXPECT_EQ (negated[i], -a[i]);
        EXPECT_EQ (smaller[i], std::min (a[i], b[i]));
        EXPECT_EQ (larger[i], std::max (a[i], b[i]));
        EXPECT_EQ (magnitude[i], std::abs (a[i]));
        EXPECT_EQ (chosen[i], a[i] < b[i] ? a[i] : b[i]);
        EXPECT_EQ (setWhereGreater[i], a[i] > b[i] ? T (1) : T (0));
        EXPECT_EQ (SimdSupport::lane (x, i), a[i]);
    }

    EXPECT_TRUE (SimdSupport::any (x < y));
    EXPECT_FALSE (SimdSupport::any (x < x));
    EXPECT_TRUE (SimdSupport::any ((x < x) || (x >= x)));

    T expectedSum = 0, expectedMax = a[0];
    for (const auto v : a)
    {
        expectedSum += v;
        expectedMax = std::max (expectedMax, v);
    }
    EXPECT_EQ (sumOfLanes (x), expectedSum);
    EXPECT_EQ (maxOfLanes (x), expectedMax);
}

TYPED_TEST (SimdLanes, MinAndMaxTakeTheSecondArgumentWhereTheFirstIsNotANumber)
{
    // As the instruction sets do: a NaN in the first argument gives the second, a NaN in the
    // second gives the NaN.
    using B = TypeParam;
    using T = typename B::value_type;
    const auto nan = std::numeric_limits<T>::quiet_NaN();
    const B notANumber (nan), two (T (2));

    for (const auto v : lanesOf (SimdSupport::min (notANumber, two)))
        EXPECT_EQ (v, T (2));
    for (const auto v : lanesOf (SimdSupport::max (notANumber, two)))
        EXPECT_EQ (v, T (2));
    for (const auto v : lanesOf (SimdSupport::max (two, notANumber)))
        EXPECT_TRUE (std::isnan (v));
}

// The four-float moves, conversions and bit work, on this build's register and on the plain
// array; both must give the lanes written beside each call.
TEST (SimdFloats4, LaneMovesConversionsAndBitsGiveTheDocumentedLanes)
{
    const Floats4 a{ 1.0f, 2.0f, 3.0f, 4.0f }, b{ 5.0f, 6.0f, 7.0f, 8.0f };
    using V = Values<Floats4>;

    EXPECT_EQ (lanesOf (interleaveLow (a, b)), (V{ 1.0f, 5.0f, 2.0f, 6.0f }));
    EXPECT_EQ (lanesOf (interleaveHigh (a, b)), (V{ 3.0f, 7.0f, 4.0f, 8.0f }));
    EXPECT_EQ (lanesOf (lowHalves (a, b)), (V{ 1.0f, 2.0f, 5.0f, 6.0f }));
    EXPECT_EQ (lanesOf (highHalves (a, b)), (V{ 3.0f, 4.0f, 7.0f, 8.0f }));

    Floats4 early, late, backA, backB;
    toFrames (a, b, early, late);
    EXPECT_EQ (lanesOf (early), (V{ 1.0f, 5.0f, 2.0f, 6.0f }));
    EXPECT_EQ (lanesOf (late), (V{ 3.0f, 7.0f, 4.0f, 8.0f }));
    fromFrames (early, late, backA, backB);
    EXPECT_EQ (lanesOf (backA), lanesOf (a));
    EXPECT_EQ (lanesOf (backB), lanesOf (b));

    const auto wide = widenLow (Floats4{ 0.1f, -3.5f, 9.0f, 9.0f });
    EXPECT_EQ (lane (wide, 0), (double)0.1f);
    EXPECT_EQ (lane (wide, 1), -3.5);
    EXPECT_EQ (lanesOf (narrow (Doubles2{ 0.1, -3.5 })), (V{ 0.1f, -3.5f, 0.0f, 0.0f }));

    const Floats4 values{ 1.0f, -2.0f, 0.5f, 1.0e-3f };
    const auto bits = bitsOf (values);
    for (size_t i = 0; i < 4; ++i)
    {
        std::int32_t expected = 0;
        const auto value = lane (values, i);
        std::memcpy (&expected, &value, sizeof (expected));
        EXPECT_EQ (lane (bits, i), expected);
    }
    EXPECT_EQ (lanesOf (floatsFromBits (bits)), lanesOf (values));

    EXPECT_EQ (lanesOf (toFloats (Ints4{ -3, 0, 7, 1 << 24 })), (V{ -3.0f, 0.0f, 7.0f, 16777216.0f }));
    // Halves to even.
    const auto rounded = roundToInts (Floats4{ 0.5f, 1.5f, -2.5f, 2.6f });
    EXPECT_EQ (lane (rounded, 0), 0);
    EXPECT_EQ (lane (rounded, 1), 2);
    EXPECT_EQ (lane (rounded, 2), -2);
    EXPECT_EQ (lane (rounded, 3), 3);
}

// The per-type operations the four-float moves, conversions and bit work are built from, on this
// build's registers and on the plain arrays: each must give the same lanes on both.
template <typename F, typename I, typename P, typename D>
struct LaneFamily
{
    using Floats = F;
    using Ints = I;
    using Pairs = P;
    using Doubles = D;
};

template <typename Family>
class SimdLaneFamilies : public testing::Test
{
};

using LaneFamilies = testing::Types<LaneFamily<Floats4, Ints4, Batch<std::int64_t, 2>, Doubles2>,
                                    LaneFamily<ScalarBatch<float, 4>, ScalarBatch<std::int32_t, 4>,
                                               ScalarBatch<std::int64_t, 2>, ScalarBatch<double, 2>>>;
TYPED_TEST_SUITE (SimdLaneFamilies, LaneFamilies, ByPlace);

TYPED_TEST (SimdLaneFamilies, ZipsBitCastsConversionsAndIntegerBitsGiveTheDocumentedLanes)
{
    using F = typename TypeParam::Floats;
    using I = typename TypeParam::Ints;
    using P = typename TypeParam::Pairs;
    using D = typename TypeParam::Doubles;
    using V = Values<F>;
    using W = Values<I>;
    const auto a = make<F> ({ 1.0f, 2.0f, 3.0f, 4.0f }), b = make<F> ({ 5.0f, 6.0f, 7.0f, 8.0f });

    EXPECT_EQ (lanesOf (detail::zipLow (a, b)), (V{ 1.0f, 5.0f, 2.0f, 6.0f }));
    EXPECT_EQ (lanesOf (detail::zipHigh (a, b)), (V{ 3.0f, 7.0f, 4.0f, 8.0f }));
    // Pairs of floats moved whole, as lowHalves and highHalves do.
    const auto pa = detail::bitCast<P> (a), pb = detail::bitCast<P> (b);
    EXPECT_EQ (lanesOf (detail::bitCast<F> (detail::zipLow (pa, pb))), (V{ 1.0f, 2.0f, 5.0f, 6.0f }));
    EXPECT_EQ (lanesOf (detail::bitCast<F> (detail::zipHigh (pa, pb))), (V{ 3.0f, 4.0f, 7.0f, 8.0f }));

    const auto bits = detail::bitCast<I> (make<F> ({ 1.0f, -2.0f, 0.5f, 1.0e-3f }));
    EXPECT_EQ (lanesOf (bits), (W{ 0x3f800000, (std::int32_t)0xc0000000, 0x3f000000, 0x3a83126f }));
    EXPECT_EQ (lanesOf (detail::bitCast<F> (bits)), (V{ 1.0f, -2.0f, 0.5f, 1.0e-3f }));

    // The integer lanes' bit work, shifts of negative lanes included (arithmetic to the right).
    const auto i = make<I> ({ -8, 0x00ff00ff, 3, 1 << 20 });
    EXPECT_EQ (lanesOf (i >> 2), (W{ -2, 0x003fc03f, 0, 1 << 18 }));
    EXPECT_EQ (lanesOf (i << 3), (W{ -64, 0x07f807f8, 24, 1 << 23 }));
    EXPECT_EQ (lanesOf (i & I (0x0f0f0f0f)), (W{ 0x0f0f0f08, 0x000f000f, 3, 0 }));
    EXPECT_EQ (lanesOf (i | I (1)), (W{ -7, 0x00ff00ff, 3, (1 << 20) | 1 }));
    EXPECT_EQ (lanesOf (i + I (5) - I (2)), (W{ -5, 0x00ff0102, 6, (1 << 20) + 3 }));

    EXPECT_EQ (lanesOf (detail::toFloats (make<I> ({ -3, 0, 7, 1 << 24 }))), (V{ -3.0f, 0.0f, 7.0f, 16777216.0f }));
    // Halves to even.
    EXPECT_EQ (lanesOf (detail::roundToInts (make<F> ({ 0.5f, 1.5f, -2.5f, 2.6f }))), (W{ 0, 2, -2, 3 }));

    const auto wide = detail::widenLow<D> (make<F> ({ 0.1f, -3.5f, 9.0f, 9.0f }));
    EXPECT_EQ (lanesOf (wide), (Values<D>{ (double)0.1f, -3.5 }));
    EXPECT_EQ (lanesOf (detail::narrow<F> (make<D> ({ 0.1, -3.5 }))), (V{ 0.1f, -3.5f, 0.0f, 0.0f }));
}

// log2 of positive normal values and exp2 from -125 to a little above 0, to within a few units in
// the last place of the standard library's.
TEST (SimdFloats4, Log2AndExp2AreWithinAFewUnitsInTheLastPlace)
{
    const auto ulpsApart = [] (float x, float reference)
    { return std::abs (x - reference) / (std::nextafter (std::abs (reference), 1.0e38f) - std::abs (reference)); };

    float worstLog = 0.0f, worstExp = 0.0f;
    for (float x = 1.0e-30f; x < 1.0e30f; x *= 1.0137f)
    {
        const auto result = lane (SimdSupport::log2 (Floats4 (x)), 0);
        const auto reference = std::log2 (x);
        // Near 1 the logarithm is near 0, where units in the last place shrink: hold it to an
        // absolute error there.
        worstLog = std::max (worstLog, std::abs (reference) < 1.0f ? std::abs (result - reference) / 1.2e-7f
                                                                   : ulpsApart (result, reference));
    }
    for (float x = -125.0f; x < 0.1f; x += 0.0173f)
        worstExp = std::max (worstExp, ulpsApart (lane (SimdSupport::exp2 (Floats4 (x)), 0), std::exp2 (x)));

    EXPECT_LT (worstLog, 4.0f);
    EXPECT_LT (worstExp, 4.0f);
}
