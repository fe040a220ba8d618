/*
 * Checks the EQ band designer against an independent cookbook biquad reference, reading each
 * design's magnitude from its five coefficients or comparing designs exactly. Tests build
 * coefficients through makeCoefficients (the plain design) or makeAudioCoefficients (which floors
 * Q first), then check gains at chosen frequencies, a sweep against the textbook section, exact
 * identities, the shelf Q mapping and the index round trip. The last test also checks pole
 * stability near half the rate and runs noise through a DoublePrecisionBiquad.
 */
#include "dsp/eq/EqBandDesign.h"

#include "dsp/core/DoublePrecisionBiquad.h"
#include "support/TextbookBiquad.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{
// Every helper and test uses 48 kHz unless it passes its own rate.
constexpr double sampleRate = 48000.0;

// The design's response, evaluated in long double from its five coefficients.
double magnitudeDb (const BiquadDesign& d, double frequency, double rate = sampleRate)
{
    return TextbookBiquad::magnitudeDb (d.b0, d.b1, d.b2, d.a1, d.a2, rate, frequency);
}

// The cast does no checking, so if the setting order and the Kind order ever differ,
// expectTextbook compares against the wrong section.
TextbookBiquad::Kind kindOf (EqBands::Type type)
{
    // The setting's numbers name the cookbook's sections in the same order.
    return static_cast<TextbookBiquad::Kind> (EqBands::indexOf (type));
}

// The design against the textbook section of the given Q, over the whole audible range.
void expectTextbook (const BiquadDesign& design, EqBands::Type type, double frequency, double textbookQ, double gainDb,
                     double rate = sampleRate)
{
    const auto textbook = TextbookBiquad::design (kindOf (type), rate, frequency, textbookQ, gainDb);
    // Geometric sweep: 10, 12.5, 15.6 Hz and so on up to half the rate, which gives 35 points at
    // 48 kHz.
    for (double f = 10.0; f < 0.5 * rate; f *= 1.25)
    {
        const auto expected = TextbookBiquad::magnitudeDb (textbook, rate, f);
        // Only points where the textbook response is above -60 dB are compared, so the deep
        // stopband skirts of the pass filters are not held to the tight tolerance.
        if (expected > -60.0)
        {
            // A tolerance of 1e-6 dB means the coefficients must match the cookbook's, not just
            // the broad shape of the curve.
            EXPECT_NEAR (magnitudeDb (design, f, rate), expected, 1.0e-6) << f << " Hz";
        }
    }
}
} // namespace

TEST (EqBandDesign, PeakReachesItsGainAtTheCentreAndLeavesFarFrequenciesAlone)
{
    for (float frequency : { 100.0f, 1000.0f, 10000.0f })
    {
        for (float gainDb : { -12.0f, -6.0f, 3.0f, 12.0f })
        {
            // Q 0.8 for every case; the centre must hit the gain within 0.01 dB, and a fiftieth of
            // the frequency (2 Hz for the 100 Hz band) must be flat within 0.1 dB.
            const auto c = EqBandDesign::makeCoefficients (EqBands::Type::peak, frequency, 0.8f, gainDb, sampleRate);
            SCOPED_TRACE (testing::Message() << frequency << " Hz, " << gainDb << " dB");
            EXPECT_NEAR (magnitudeDb (c, frequency), gainDb, 0.01);
            EXPECT_NEAR (magnitudeDb (c, frequency / 50.0), 0.0, 0.1);
        }
    }
}

TEST (EqBandDesign, ShelvesReachTheirGainOnTheirSideAndHalfOfItAtTheFrequency)
{
    // Q 3.28 maps to a shelf Q of about 0.8 through shelfQ, so the shelves reach their full gain
    // well away from the corner.
    const auto low = EqBandDesign::makeCoefficients (EqBands::Type::lowShelf, 200.0f, 3.28f, 12.0f, sampleRate);
    EXPECT_NEAR (magnitudeDb (low, 5.0), 12.0, 0.05);
    EXPECT_NEAR (magnitudeDb (low, 200.0), 6.0, 0.05);
    EXPECT_NEAR (magnitudeDb (low, 20000.0), 0.0, 0.05);

    const auto high = EqBandDesign::makeCoefficients (EqBands::Type::highShelf, 5000.0f, 3.28f, -9.0f, sampleRate);
    // At 48 kHz, 23.9 kHz lies just under half the rate, the furthest point on the shelf's boosted
    // or cut side.
    EXPECT_NEAR (magnitudeDb (high, 23900.0), -9.0, 0.05);
    EXPECT_NEAR (magnitudeDb (high, 5000.0), -4.5, 0.05);
    EXPECT_NEAR (magnitudeDb (high, 20.0), 0.0, 0.05);
}

// Every type is the cookbook's section at the band's own frequency, gain and Q, except that the
// shelves read the 0.2-12 Q range as 0.2-2.5.
TEST (EqBandDesign, EveryTypeIsTheTextbookSectionAndShelvesMapTheQRangeOntoPointTwoToTwoPointFive)
{
    // The mapping is linear, (q - 0.2) * 2.3 / 11.8 + 0.2. For Q 3.28 this gives 3.08 * 2.3 / 11.8
    // + 0.2 = 0.8003, and the ends map to 0.2 and 2.5.
    EXPECT_FLOAT_EQ (EqBandDesign::shelfQ (12.0f), 2.5f);
    EXPECT_NEAR (EqBandDesign::shelfQ (3.28f), 0.8003f, 0.0001f);
    EXPECT_FLOAT_EQ (EqBandDesign::shelfQ (0.2f), 0.2f);

    struct Case
    {
        EqBands::Type type;
        float frequency, q, gainDb;
        double textbookQ;
    };
    // Only shelf cases give textbookQ as the mapped value; peaks and pass filters expect the
    // band's Q unchanged.
    const Case cases[] = {
        { EqBands::Type::lowShelf, 100.0f, 12.0f, 6.0f, 2.5 },
        { EqBands::Type::lowShelf, 100.0f, 3.28f, -9.0f, (3.28 - 0.2) * 2.3 / 11.8 + 0.2 },
        { EqBands::Type::highShelf, 12000.0f, 3.28f, 6.0f, (3.28 - 0.2) * 2.3 / 11.8 + 0.2 },
        { EqBands::Type::highShelf, 5000.0f, 0.2f, -12.0f, 0.2 },
        { EqBands::Type::peak, 500.0f, 12.0f, 6.0f, 12.0 },
        { EqBands::Type::peak, 632.456f, 0.8f, -7.5f, 0.8 },
        { EqBands::Type::highPass, 30.0f, 0.707f, 12.0f, 0.707 },
        { EqBands::Type::lowPass, 15000.0f, 4.0f, -12.0f, 4.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << EqBands::indexOf (c.type) << ", " << c.frequency << " Hz, Q "
                                         << c.q << ", " << c.gainDb << " dB");
        expectTextbook (EqBandDesign::makeCoefficients (c.type, c.frequency, c.q, c.gainDb, sampleRate), c.type,
                        (double)c.frequency, c.textbookQ, (double)c.gainDb);
    }
}

TEST (EqBandDesign, ZeroGainPeakAndShelvesAreIdentity)
{
    for (auto type : { EqBands::Type::lowShelf, EqBands::Type::peak, EqBands::Type::highShelf })
    {
        for (float frequency : { 20.0f, 632.456f, 20000.0f })
        {
            for (float q : { 0.2f, 0.8f, 12.0f })
            {
                SCOPED_TRACE (testing::Message()
                              << "type " << EqBands::indexOf (type) << ", " << frequency << " Hz, Q " << q);
                const auto c = EqBandDesign::makeCoefficients (type, frequency, q, 0.0f, sampleRate);
                // These are exact comparisons: with b0 = 1 and a numerator equal to the
                // denominator, H(z) is exactly 1 at every frequency.
                EXPECT_EQ (c.b0, 1.0);
                EXPECT_EQ (c.b1, c.a1);
                EXPECT_EQ (c.b2, c.a2);
            }
        }
    }
}

TEST (EqBandDesign, PassFiltersAreThreeDecibelsDownAtTheirFrequencyAndIgnoreGain)
{
    for (float frequency : { 100.0f, 1000.0f, 10000.0f })
    {
        SCOPED_TRACE (testing::Message() << frequency << " Hz");
        const auto highPass =
            EqBandDesign::makeCoefficients (EqBands::Type::highPass, frequency, 0.707f, 0.0f, sampleRate);
        const auto lowPass =
            EqBandDesign::makeCoefficients (EqBands::Type::lowPass, frequency, 0.707f, 0.0f, sampleRate);

        // Q 0.707 gives about -3.01 dB at the corner. A decade below, the second-order high pass
        // falls by roughly 40 dB, hence the -39 dB bound.
        EXPECT_NEAR (magnitudeDb (highPass, frequency), -3.01, 0.02);
        EXPECT_NEAR (magnitudeDb (lowPass, frequency), -3.01, 0.02);
        EXPECT_LT (magnitudeDb (highPass, frequency / 10.0), -39.0);
        EXPECT_NEAR (magnitudeDb (lowPass, frequency / 10.0), 0.0, 0.01);

        // The whole design must be bit-identical whatever the gain, so the pass types read no part
        // of the gain.
        EXPECT_EQ (EqBandDesign::makeCoefficients (EqBands::Type::highPass, frequency, 0.707f, 12.0f, sampleRate),
                   highPass);
        EXPECT_EQ (EqBandDesign::makeCoefficients (EqBands::Type::lowPass, frequency, 0.707f, -12.0f, sampleRate),
                   lowPass);
    }
}

TEST (EqBandDesign, SettingNumbersNameTheirTypesAndUnknownOnesArePeaks)
{
    // The numbers are those the type parameter's choices and the saved states hold.
    const std::pair<int, EqBands::Type> named[] = { { 0, EqBands::Type::highPass }, { 1, EqBands::Type::lowShelf },
                                                    { 2, EqBands::Type::peak },     { 3, EqBands::Type::highShelf },
                                                    { 4, EqBands::Type::lowPass },  { -1, EqBands::Type::peak },
                                                    { 5, EqBands::Type::peak },     { 99, EqBands::Type::peak } };
    for (const auto& [index, type] : named)
    {
        EXPECT_EQ (EqBands::typeFromIndex (index), type) << index;
        // The reverse check is limited to valid indices, because typeFromIndex (-1) yields peak,
        // whose own index is 2.
        if (index >= 0 && index < EqBands::numTypes)
        {
            EXPECT_EQ (EqBands::indexOf (type), index);
        }
    }
}

TEST (EqBandDesign, OnlyTheAudioDesignFloorsQ)
{
    // The floor applies before the shelf mapping: a shelf asked for Q 0.05 uses shelfQ (0.2) = 0.2.
    for (auto type : { EqBands::Type::highPass, EqBands::Type::lowShelf, EqBands::Type::peak, EqBands::Type::highShelf,
                       EqBands::Type::lowPass })
    {
        SCOPED_TRACE (testing::Message() << "type " << EqBands::indexOf (type));
        // Q 0.05 in the audio design must equal the plain design at Q 0.2, while Q 4 passes
        // through unchanged.
        EXPECT_EQ (EqBandDesign::makeAudioCoefficients (type, 1000.0f, 0.05f, 6.0f, sampleRate),
                   EqBandDesign::makeCoefficients (type, 1000.0f, 0.2f, 6.0f, sampleRate));
        EXPECT_EQ (EqBandDesign::makeAudioCoefficients (type, 1000.0f, 4.0f, 6.0f, sampleRate),
                   EqBandDesign::makeCoefficients (type, 1000.0f, 4.0f, 6.0f, sampleRate));
    }

    // The display draws Q 0.1 as it is: the textbook peak of Q 0.1.
    expectTextbook (EqBandDesign::makeCoefficients (EqBands::Type::peak, 1000.0f, 0.1f, 6.0f, sampleRate),
                    EqBands::Type::peak, 1000.0, 0.1, 6.0);

    // Q 0, after the floor, must still give finite coefficients for the high pass.
    const auto zeroQ = EqBandDesign::makeAudioCoefficients (EqBands::Type::highPass, 1000.0f, 0.0f, 0.0f, sampleRate);
    for (const auto coefficient : zeroQ.toArray())
        EXPECT_TRUE (std::isfinite (coefficient));
}

TEST (EqBandDesign, BandsAboveHalfTheRateStayStableAndNothingChangesFrom44kHzUp)
{
    // A 20 kHz band at 32 kHz or 22.05 kHz lies above half the rate, where the designs put a pole
    // outside the unit circle: noise came out a million times louder. The design frequency stops
    // just below half the rate instead.
    const auto stable = [] (const BiquadDesign& c)
    {
        // Both poles of 1 + a1 z^-1 + a2 z^-2 inside the unit circle (the stability triangle).
        return std::abs (c.a2) < 1.0 && std::abs (c.a1) < 1.0 + c.a2;
    };

    // The sweep covers 5 rates, every type, and 3 values each of frequency, gain and Q. It checks
    // the audio and display designs alike.
    for (const double rate : { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0 })
        for (int index = 0; index < EqBands::numTypes; ++index)
            for (const float frequency : { 10000.0f, 15000.0f, 20000.0f })
                for (const float gain : { -12.0f, 6.0f, 12.0f })
                    for (const float q : { 0.2f, 0.8f, 12.0f })
                    {
                        SCOPED_TRACE (testing::Message() << rate << " Hz, type " << index << ", " << frequency
                                                         << " Hz, " << gain << " dB, Q " << q);
                        const auto type = EqBands::typeFromIndex (index);
                        const auto audio = EqBandDesign::makeAudioCoefficients (type, frequency, q, gain, rate);
                        const auto display = EqBandDesign::makeCoefficients (type, frequency, q, gain, rate);
                        EXPECT_TRUE (stable (audio));
                        EXPECT_TRUE (stable (display));

                        // All tested frequencies are at most 20 kHz, which lies below 22.05 kHz.
                        // From 44.1 kHz up, designFrequency must therefore return them unchanged.
                        if (rate >= 44100.0)
                        {
                            // Below the limit the band is designed at its own frequency, as ever.
                            EXPECT_EQ (EqBandDesign::designFrequency (frequency, rate), (double)frequency);
                        }
                    }

    // Noise through a 20 kHz Low Pass at 32 kHz keeps its level.
    const auto c = EqBandDesign::makeAudioCoefficients (EqBands::Type::lowPass, 20000.0f, 0.8f, 0.0f, 32000.0);
    // A filter with a pole outside the unit circle would grow without bound here, so an energy
    // check is enough to tell stable from unstable.
    DoublePrecisionBiquad filter;
    filter.setCoefficients (c);
    // The fixed seed makes the noise, and so the energies, the same on every run.
    juce::Random random (7);
    double inputEnergy = 0.0, outputEnergy = 0.0;
    for (int i = 0; i < 32000; ++i)
    {
        // Uniform noise in [-0.5, 0.5), filtered one sample at a time in place.
        auto x = random.nextFloat() - 0.5f;
        auto y = x;
        filter.processSamples (&y, 1);
        inputEnergy += (double)x * x;
        outputEnergy += (double)y * y;
    }
    // Allowing up to twice the input energy leaves room for a resonant bump near the corner, while
    // still catching the unstable growth.
    EXPECT_LT (outputEnergy, 2.0 * inputEnergy);
}
