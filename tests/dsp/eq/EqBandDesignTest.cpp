#include "dsp/eq/EqBandDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <utility>

namespace
{
constexpr double sampleRate = 48000.0;

// Evaluates |H(e^jw)| straight from the five coefficients, independently of the framework.
double magnitudeDb (const juce::IIRCoefficients& c, double frequency)
{
    const auto* k = c.coefficients;
    const auto zInverse = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
    const auto numerator = double (k[0]) + double (k[1]) * zInverse + double (k[2]) * zInverse * zInverse;
    const auto denominator = 1.0 + double (k[3]) * zInverse + double (k[4]) * zInverse * zInverse;
    return 20.0 * std::log10 (std::abs (numerator / denominator));
}

void expectSameCoefficients (const juce::IIRCoefficients& actual, const juce::IIRCoefficients& expected)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (actual.coefficients[i], expected.coefficients[i]) << "coefficient " << i;
}
} // namespace

TEST (EqBandDesign, PeakReachesItsGainAtTheCentreAndLeavesFarFrequenciesAlone)
{
    for (float frequency : { 100.0f, 1000.0f, 10000.0f })
    {
        for (float gainDb : { -12.0f, -6.0f, 3.0f, 12.0f })
        {
            const auto c = EqBandDesign::makeCoefficients (EqBands::Type::peak, frequency, 0.8f, gainDb, sampleRate);
            SCOPED_TRACE (testing::Message() << frequency << " Hz, " << gainDb << " dB");
            EXPECT_NEAR (magnitudeDb (c, frequency), gainDb, 0.01);
            EXPECT_NEAR (magnitudeDb (c, frequency / 50.0), 0.0, 0.1);
        }
    }
}

TEST (EqBandDesign, ShelvesReachTheirGainOnTheirSideAndHalfOfItAtTheFrequency)
{
    const auto low = EqBandDesign::makeCoefficients (EqBands::Type::lowShelf, 200.0f, 3.28f, 12.0f, sampleRate);
    EXPECT_NEAR (magnitudeDb (low, 5.0), 12.0, 0.05);
    EXPECT_NEAR (magnitudeDb (low, 200.0), 6.0, 0.05);
    EXPECT_NEAR (magnitudeDb (low, 20000.0), 0.0, 0.05);

    const auto high = EqBandDesign::makeCoefficients (EqBands::Type::highShelf, 5000.0f, 3.28f, -9.0f, sampleRate);
    EXPECT_NEAR (magnitudeDb (high, 23900.0), -9.0, 0.05);
    EXPECT_NEAR (magnitudeDb (high, 5000.0), -4.5, 0.05);
    EXPECT_NEAR (magnitudeDb (high, 20.0), 0.0, 0.05);
}

TEST (EqBandDesign, ShelvesMapTheQRangeOntoPointTwoToTwoPointFive)
{
    EXPECT_FLOAT_EQ (EqBandDesign::shelfQ (12.0f), 2.5f);
    EXPECT_NEAR (EqBandDesign::shelfQ (3.28f), 0.8003f, 0.0001f);
    EXPECT_FLOAT_EQ (EqBandDesign::shelfQ (0.2f), 0.2f);

    const auto gain = juce::Decibels::decibelsToGain (6.0f);
    expectSameCoefficients (EqBandDesign::makeCoefficients (EqBands::Type::lowShelf, 100.0f, 12.0f, 6.0f, sampleRate),
                            juce::IIRCoefficients::makeLowShelf (sampleRate, 100.0, 2.5, gain));
    expectSameCoefficients (
        EqBandDesign::makeCoefficients (EqBands::Type::highShelf, 12000.0f, 3.28f, 6.0f, sampleRate),
        juce::IIRCoefficients::makeHighShelf (sampleRate, 12000.0, EqBandDesign::shelfQ (3.28f), gain));

    // The peak and the pass filters take Q as it is.
    expectSameCoefficients (EqBandDesign::makeCoefficients (EqBands::Type::peak, 500.0f, 12.0f, 6.0f, sampleRate),
                            juce::IIRCoefficients::makePeakFilter (sampleRate, 500.0, 12.0, gain));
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
                EXPECT_FLOAT_EQ (c.coefficients[0], 1.0f);
                EXPECT_FLOAT_EQ (c.coefficients[1], c.coefficients[3]);
                EXPECT_FLOAT_EQ (c.coefficients[2], c.coefficients[4]);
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

        EXPECT_NEAR (magnitudeDb (highPass, frequency), -3.01, 0.02);
        EXPECT_NEAR (magnitudeDb (lowPass, frequency), -3.01, 0.02);
        EXPECT_LT (magnitudeDb (highPass, frequency / 10.0), -39.0);
        EXPECT_NEAR (magnitudeDb (lowPass, frequency / 10.0), 0.0, 0.01);

        expectSameCoefficients (
            EqBandDesign::makeCoefficients (EqBands::Type::highPass, frequency, 0.707f, 12.0f, sampleRate), highPass);
        expectSameCoefficients (
            EqBandDesign::makeCoefficients (EqBands::Type::lowPass, frequency, 0.707f, -12.0f, sampleRate), lowPass);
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
        expectSameCoefficients (EqBandDesign::makeAudioCoefficients (type, 1000.0f, 0.05f, 6.0f, sampleRate),
                                EqBandDesign::makeCoefficients (type, 1000.0f, 0.2f, 6.0f, sampleRate));
        expectSameCoefficients (EqBandDesign::makeAudioCoefficients (type, 1000.0f, 4.0f, 6.0f, sampleRate),
                                EqBandDesign::makeCoefficients (type, 1000.0f, 4.0f, 6.0f, sampleRate));
    }

    const auto display = EqBandDesign::makeCoefficients (EqBands::Type::peak, 1000.0f, 0.1f, 6.0f, sampleRate);
    const auto floored = EqBandDesign::makeCoefficients (EqBands::Type::peak, 1000.0f, 0.2f, 6.0f, sampleRate);
    EXPECT_NE (display.coefficients[0], floored.coefficients[0]);

    const auto zeroQ = EqBandDesign::makeAudioCoefficients (EqBands::Type::highPass, 1000.0f, 0.0f, 0.0f, sampleRate);
    for (float coefficient : zeroQ.coefficients)
        EXPECT_TRUE (std::isfinite (coefficient));
}

TEST (EqBandDesign, DisplayCoefficientsAreTheWidenedAudioOnes)
{
    const auto c = EqBandDesign::makeCoefficients (EqBands::Type::peak, 632.456f, 0.8f, 7.5f, sampleRate);
    const auto widened = EqBandDesign::toDisplayCoefficients (c);

    for (size_t i = 0; i < widened.size(); ++i)
        EXPECT_EQ (widened[i], double (c.coefficients[i]));
}

TEST (EqBandDesign, BandsAboveHalfTheRateStayStableAndNothingChangesFrom44kHzUp)
{
    // A 20 kHz band at 32 kHz or 22.05 kHz lies above half the rate, where the designs put a pole
    // outside the unit circle: noise came out a million times louder. The design frequency stops
    // just below half the rate instead.
    const auto stable = [] (const juce::IIRCoefficients& c)
    {
        // Both poles of 1 + a1 z^-1 + a2 z^-2 inside the unit circle (the stability triangle).
        const auto a1 = (double)c.coefficients[3];
        const auto a2 = (double)c.coefficients[4];
        return std::abs (a2) < 1.0 && std::abs (a1) < 1.0 + a2;
    };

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

                        if (rate >= 44100.0)
                        {
                            // Below the limit the band is designed at its own frequency, as ever.
                            EXPECT_EQ (EqBandDesign::designFrequency (frequency, rate), (double)frequency);
                        }
                    }

    // Noise through a 20 kHz Low Pass at 32 kHz keeps its level.
    const auto c = EqBandDesign::makeAudioCoefficients (EqBands::Type::lowPass, 20000.0f, 0.8f, 0.0f, 32000.0);
    juce::SingleThreadedIIRFilter filter;
    filter.setCoefficients (c);
    juce::Random random (7);
    double inputEnergy = 0.0, outputEnergy = 0.0;
    for (int i = 0; i < 32000; ++i)
    {
        const auto x = random.nextFloat() - 0.5f;
        const auto y = filter.processSingleSampleRaw (x);
        inputEnergy += (double)x * x;
        outputEnergy += (double)y * y;
    }
    EXPECT_LT (outputEnergy, 2.0 * inputEnergy);
}
