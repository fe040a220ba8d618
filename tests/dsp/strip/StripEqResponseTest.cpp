#include "dsp/strip/StereoStrip.h"

#include "support/TextbookBiquad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <vector>

// What a band does to the sound, measured as a mastering engineer measures it: an impulse through
// the whole strip with the band, divided by the same impulse through the strip without it, against
// the band's design evaluated from the textbook formulas in long double.
namespace
{
struct Band
{
    EqBands::Type type;
    float hertz, q, gainDb;
};

struct RateCases
{
    double rate;
    std::vector<Band> bands; // two at a time, one on each channel
};

// The band as the strip is documented to design it: the shelves read the Q range 0.2-12 as
// 0.2-2.5, and a band above 0.49 of the rate is designed there.
TextbookBiquad::Section textbookOf (const Band& band, double rate)
{
    const auto shelf = band.type == EqBands::Type::lowShelf || band.type == EqBands::Type::highShelf;
    const auto q = shelf ? ((long double)band.q - 0.2L) * 2.3L / 11.8L + 0.2L : (long double)band.q;
    const auto frequency = std::min ((long double)band.hertz, 0.49L * (long double)rate);
    return TextbookBiquad::design (static_cast<TextbookBiquad::Kind> (EqBands::indexOf (band.type)), rate, frequency, q,
                                   band.gainDb);
}

// The strip's impulse response on both channels (Left/Right, so the two are independent), with
// one band on each channel or none, run until it has died away. Everything else the strip does to
// the impulse (the drive stage's fixed shelves) is in both runs and divides out.
void measureImpulse (double rate, const std::optional<Band> (&bands)[2], std::vector<float> (&responses)[2])
{
    constexpr int blockSize = 8192;
    constexpr int bandUnderTest = 1;
    StereoStrip strip;
    strip.setMidSideMode (false);
    strip.setOversamplingFactor (1);
    for (int c = 0; c < 2; ++c)
    {
        strip.setCompressorBypassed (c, true);
        strip.setDriveAmount (c, 0.0f);
        for (int b = 0; b < StereoStrip::bandsPerChannel; ++b)
            strip.setEqBandBypassed (c, b, b != bandUnderTest || !bands[c].has_value());

        if (const auto& band = bands[c])
        {
            strip.setEqBandType (c, bandUnderTest, band->type);
            strip.setEqBandFrequencyHz (c, bandUnderTest, band->hertz);
            strip.setEqBandQ (c, bandUnderTest, band->q);
            strip.setEqBandGainDb (c, bandUnderTest, band->gainDb);
        }
    }
    strip.prepare (rate, blockSize);

    for (auto& r : responses)
        r.clear();

    juce::AudioBuffer<float> block (2, blockSize);
    constexpr int longest = 1 << 22;
    for (int start = 0; start < longest; start += blockSize)
    {
        block.clear();
        if (start == 0)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, 0, 1.0f);

        StereoStrip::Levels levels;
        strip.process (block.getArrayOfWritePointers(), 2, blockSize, false, levels);

        float loudest = 0.0f;
        for (int c = 0; c < 2; ++c)
        {
            responses[c].insert (responses[c].end(), block.getReadPointer (c), block.getReadPointer (c) + blockSize);
            loudest = std::max (loudest, block.getMagnitude (c, 0, blockSize));
        }
        if (loudest < 1.0e-11f)
            break;
    }
}

// The spectrum of a response at the given frequencies, summed in double with a phasor that is
// set afresh every few thousand samples.
std::vector<std::complex<double>> spectrumAt (const std::vector<float>& response, const std::vector<double>& hertz,
                                              double rate)
{
    const auto count = hertz.size();
    // The phasor e^-jwn in (pr, pi), its step e^-jw in (re, im), the sums in (sr, si).
    std::vector<double> omega (count), re (count), im (count), pr (count), pi (count), sr (count, 0.0), si (count, 0.0);
    for (size_t k = 0; k < count; ++k)
    {
        omega[k] = 2.0 * 3.14159265358979323846 * hertz[k] / rate;
        re[k] = std::cos (omega[k]);
        im[k] = -std::sin (omega[k]);
    }

    constexpr size_t anchorEvery = 4096;
    for (size_t start = 0; start < response.size(); start += anchorEvery)
    {
        for (size_t k = 0; k < count; ++k)
        {
            pr[k] = std::cos (omega[k] * (double)start);
            pi[k] = -std::sin (omega[k] * (double)start);
        }
        const auto end = std::min (response.size(), start + anchorEvery);
        for (size_t n = start; n < end; ++n)
        {
            const auto y = (double)response[n];
            for (size_t k = 0; k < count; ++k)
            {
                sr[k] += y * pr[k];
                si[k] += y * pi[k];
                const auto r = pr[k] * re[k] - pi[k] * im[k];
                pi[k] = pr[k] * im[k] + pi[k] * re[k];
                pr[k] = r;
            }
        }
    }

    std::vector<std::complex<double>> spectrum (count);
    for (size_t k = 0; k < count; ++k)
        spectrum[k] = { sr[k], si[k] };
    return spectrum;
}

// Sixth-octave steps four octaves either side of the band, and the band's own frequency, from
// 5 Hz to just below half the rate.
std::vector<double> probesFor (const Band& band, double rate)
{
    const auto centre = std::min ((double)band.hertz, 0.49 * rate);
    std::vector<double> probes{ centre };
    for (int step = -24; step <= 24; ++step)
    {
        const auto f = centre * std::pow (2.0, step / 6.0);
        if (f >= 5.0 && f <= 0.48 * rate)
            probes.push_back (f);
    }
    return probes;
}

const char* nameOf (EqBands::Type type)
{
    constexpr const char* names[] = { "High Pass", "Low Shelf", "Peak", "High Shelf", "Low Pass" };
    return names[EqBands::indexOf (type)];
}
} // namespace

// Rates from 22.05 to 384 kHz, bands from 20 Hz to 20 kHz, Q from 0.2 to 12, gains of +-12 dB,
// every type: each band as heard is its design to 0.01 dB wherever the design is above -40 dB. The
// low bands at high rates are the hard ones: with single-precision coefficients a 25 Hz Q 8 +12 dB
// peak at 384 kHz was off by 16 dB, and a 20 Hz Q 12 +12 dB peak at 192 kHz peaked at 14 dB at
// 19.75 Hz.
TEST (StripEqResponse, EveryBandAtEveryRateIsItsDesignAsHeard)
{
    using T = EqBands::Type;
    const RateCases table[] = {
        { 384000.0,
          { { T::peak, 25.0f, 8.0f, 12.0f },
            { T::peak, 20.0f, 12.0f, 12.0f },
            { T::peak, 40.0f, 0.7f, 6.0f },
            { T::peak, 30.0f, 2.0f, 9.0f },
            { T::peak, 100.0f, 4.0f, -9.0f },
            { T::highPass, 20.0f, 12.0f, 0.0f },
            { T::lowShelf, 20.0f, 12.0f, -12.0f },
            { T::lowPass, 20.0f, 0.2f, 0.0f },
            { T::highShelf, 20000.0f, 0.2f, 12.0f },
            { T::peak, 20000.0f, 12.0f, -12.0f } } },
        { 192000.0,
          { { T::peak, 20.0f, 12.0f, 12.0f },
            { T::peak, 25.0f, 8.0f, 12.0f },
            { T::lowShelf, 30.0f, 3.28f, 12.0f },
            { T::highPass, 40.0f, 0.2f, 0.0f } } },
        { 96000.0, { { T::lowPass, 20000.0f, 12.0f, 0.0f }, { T::highShelf, 100.0f, 12.0f, -12.0f } } },
        { 88200.0, { { T::peak, 1000.0f, 12.0f, -12.0f }, { T::peak, 20.0f, 0.2f, 12.0f } } },
        { 48000.0,
          { { T::peak, 20.0f, 12.0f, -12.0f },
            { T::lowShelf, 20.0f, 0.2f, 12.0f },
            { T::highPass, 20000.0f, 0.7f, 0.0f },
            { T::highShelf, 12000.0f, 3.28f, 6.0f } } },
        { 44100.0, { { T::peak, 632.456f, 0.8f, 12.0f }, { T::lowPass, 20.0f, 12.0f, 0.0f } } },
        { 22050.0,
          { { T::peak, 20000.0f, 12.0f, 12.0f },
            { T::lowPass, 20000.0f, 0.7f, 0.0f },
            { T::highPass, 20.0f, 0.2f, 0.0f },
            { T::lowShelf, 5000.0f, 12.0f, -12.0f } } },
    };

    for (const auto& row : table)
    {
        std::vector<float> flat[2], banded[2];
        const std::optional<Band> none[2] = {};
        measureImpulse (row.rate, none, flat);

        for (size_t i = 0; i < row.bands.size(); i += 2)
        {
            const std::optional<Band> bands[2] = { row.bands[i], i + 1 < row.bands.size()
                                                                     ? std::optional<Band> (row.bands[i + 1])
                                                                     : std::nullopt };
            measureImpulse (row.rate, bands, banded);

            for (int c = 0; c < 2; ++c)
            {
                if (!bands[c])
                    continue;

                const auto& band = *bands[c];
                SCOPED_TRACE (testing::Message() << nameOf (band.type) << " " << band.hertz << " Hz, Q " << band.q
                                                 << ", " << band.gainDb << " dB at " << row.rate << " Hz");
                const auto probes = probesFor (band, row.rate);
                const auto withBand = spectrumAt (banded[c], probes, row.rate);
                const auto without = spectrumAt (flat[c], probes, row.rate);
                const auto textbook = textbookOf (band, row.rate);

                for (size_t k = 0; k < probes.size(); ++k)
                {
                    const auto expected = TextbookBiquad::magnitudeDb (textbook, row.rate, probes[k]);
                    if (expected < -40.0)
                        continue;

                    const auto measured = 20.0 * std::log10 (std::abs (withBand[k] / without[k]));
                    EXPECT_NEAR (measured, expected, 0.01) << "at " << probes[k] << " Hz";
                }
            }
        }
    }
}
