#include "dsp/core/BiquadDesign.h"

#include "support/TextbookBiquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Kind = TextbookBiquad::Kind;

BiquadDesign designOf (Kind kind, double rate, double frequency, double q, double gainDb)
{
    const auto gainFactor = std::pow (10.0, gainDb / 20.0);
    switch (kind)
    {
        case Kind::highPass:
            return BiquadDesign::highPass (rate, frequency, q);
        case Kind::lowPass:
            return BiquadDesign::lowPass (rate, frequency, q);
        case Kind::lowShelf:
            return BiquadDesign::lowShelf (rate, frequency, q, gainFactor);
        case Kind::highShelf:
            return BiquadDesign::highShelf (rate, frequency, q, gainFactor);
        case Kind::peak:
            break;
    }
    return BiquadDesign::peak (rate, frequency, q, gainFactor);
}

double designDb (const BiquadDesign& d, double rate, double frequency)
{
    return TextbookBiquad::magnitudeDb (d.b0, d.b1, d.b2, d.a1, d.a2, rate, frequency);
}

// Frequencies around a section's own, on both sides, below half the rate.
std::vector<double> probesAround (double frequency, double rate)
{
    std::vector<double> probes;
    for (const double ratio : { 0.125, 0.5, 0.9, 0.97, 1.0, 1.03, 1.1, 2.0, 8.0 })
        if (frequency * ratio < 0.5 * rate)
            probes.push_back (frequency * ratio);
    return probes;
}
} // namespace

// Every type, from the lowest band at the highest rate to a band just below half the lowest rate:
// the design's response (evaluated in long double) and its own magnitudeAt are the textbook
// section's to a millionth of a decibel. Rounded to float, the same low sections miss by decibels.
TEST (BiquadDesign, EveryTypeIsTheTextbookSectionAtEveryRate)
{
    struct Case
    {
        double rate, frequency;
    };
    const Case placements[] = { { 384000.0, 20.0 },  { 384000.0, 25.0 },   { 192000.0, 20.0 },
                                { 96000.0, 1000.0 }, { 48000.0, 20.0 },    { 48000.0, 20000.0 },
                                { 44100.0, 100.0 },  { 22050.0, 10000.0 }, { 22050.0, 10804.5 } };

    for (const auto kind : { Kind::highPass, Kind::lowShelf, Kind::peak, Kind::highShelf, Kind::lowPass })
        for (const auto& p : placements)
            for (const double q : { 0.2, 0.707, 12.0 })
                for (const double gainDb : { -12.0, 12.0 })
                {
                    SCOPED_TRACE (testing::Message() << "type " << (int)kind << ", " << p.frequency << " Hz at "
                                                     << p.rate << ", Q " << q << ", " << gainDb << " dB");
                    const auto design = designOf (kind, p.rate, p.frequency, q, gainDb);
                    const auto textbook = TextbookBiquad::design (kind, p.rate, p.frequency, q, gainDb);

                    for (const auto f : probesAround (p.frequency, p.rate))
                    {
                        const auto expected = TextbookBiquad::magnitudeDb (textbook, p.rate, f);
                        if (expected < -60.0)
                            continue; // deep in a pass filter's stop band, where nobody listens

                        EXPECT_NEAR (designDb (design, p.rate, f), expected, 1.0e-6) << f << " Hz";
                        EXPECT_NEAR (20.0 * std::log10 (design.magnitudeAt (f, p.rate)), expected, 1.0e-6)
                            << f << " Hz";
                    }
                }

    // What single precision did to the worst band: a 25 Hz Q 8 +12 dB peak at 384 kHz.
    const auto design = designOf (Kind::peak, 384000.0, 25.0, 8.0, 12.0);
    const auto rounded = [] (double c) { return (double)(float)c; };
    const BiquadDesign inFloat{ rounded (design.b0), rounded (design.b1), rounded (design.b2), rounded (design.a1),
                                rounded (design.a2) };
    EXPECT_GT (std::abs (designDb (inFloat, 384000.0, 25.0) - 12.0), 1.0);
    EXPECT_NEAR (designDb (design, 384000.0, 25.0), 12.0, 1.0e-6);
}

// A peak or a shelf at 0 dB is exactly the identity section, which a filter at rest may skip
// without changing a bit; at any other gain it is not.
TEST (BiquadDesign, PeaksAndShelvesAtZeroDecibelsAreExactlyTheIdentity)
{
    for (const auto kind : { Kind::lowShelf, Kind::peak, Kind::highShelf })
        for (const double rate : { 22050.0, 44100.0, 48000.0, 192000.0, 384000.0 })
            for (const double frequency : { 20.0, 632.456, 10000.0 })
                for (const double q : { 0.2, 0.8003, 3.28, 12.0 })
                {
                    SCOPED_TRACE (testing::Message()
                                  << "type " << (int)kind << ", " << frequency << " Hz at " << rate << ", Q " << q);
                    EXPECT_TRUE (designOf (kind, rate, frequency, q, 0.0).isIdentity());
                    EXPECT_FALSE (designOf (kind, rate, frequency, q, 0.01).isIdentity());
                }

    EXPECT_TRUE (BiquadDesign::identity().isIdentity());
    EXPECT_EQ (BiquadDesign::identity().magnitudeAt (1000.0, 48000.0), 1.0);
}

// The clamps: shelves and peaks hold their frequency at 2 Hz or above (the pass filters have no
// floor); limitBelowNyquist keeps a section just below half the rate, where its poles stay inside
// the unit circle.
TEST (BiquadDesign, ShelvesAndPeaksStopAtTwoHertzAndNothingPassesHalfTheRate)
{
    EXPECT_EQ (BiquadDesign::peak (48000.0, 0.5, 1.0, 2.0), BiquadDesign::peak (48000.0, 2.0, 1.0, 2.0));
    EXPECT_EQ (BiquadDesign::lowShelf (48000.0, 1.0, 1.0, 2.0), BiquadDesign::lowShelf (48000.0, 2.0, 1.0, 2.0));
    EXPECT_EQ (BiquadDesign::highShelf (48000.0, 0.0, 1.0, 2.0), BiquadDesign::highShelf (48000.0, 2.0, 1.0, 2.0));
    EXPECT_NE (BiquadDesign::highPass (48000.0, 1.0, 1.0), BiquadDesign::highPass (48000.0, 2.0, 1.0));

    EXPECT_EQ (BiquadDesign::limitBelowNyquist (20000.0, 48000.0), 20000.0);
    EXPECT_DOUBLE_EQ (BiquadDesign::limitBelowNyquist (20000.0, 32000.0), 15680.0);

    for (const double rate : { 8000.0, 22050.0, 32000.0 })
    {
        const auto corner = BiquadDesign::limitBelowNyquist (20000.0, rate);
        for (const auto& d : { BiquadDesign::lowPass (rate, corner, 12.0), BiquadDesign::highPass (rate, corner, 12.0),
                               BiquadDesign::highShelf (rate, corner, 2.5, 4.0) })
        {
            // Both poles of 1 + a1 z^-1 + a2 z^-2 inside the unit circle (the stability triangle).
            EXPECT_LT (std::abs (d.a2), 1.0) << rate;
            EXPECT_LT (std::abs (d.a1), 1.0 + d.a2) << rate;
        }
    }
}
