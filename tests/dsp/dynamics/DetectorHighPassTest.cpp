#include "dsp/dynamics/DetectorHighPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

std::vector<float> sine (double frequency, double rate, int numSamples)
{
    std::vector<float> samples ((size_t)numSamples);
    for (int i = 0; i < numSamples; ++i)
        samples[(size_t)i] = (float)std::sin (2.0 * pi * frequency * i / rate);
    return samples;
}

double rmsDb (const std::vector<float>& samples, size_t from)
{
    double sum = 0.0;
    for (auto i = from; i < samples.size(); ++i)
        sum += (double)samples[i] * samples[i];
    return 10.0 * std::log10 (sum / (double)(samples.size() - from));
}

// Filters a whole signal, cut into blocks of the given sizes in turn.
std::vector<float> filtered (DetectorHighPass& filter, const std::vector<float>& input, std::vector<int> blockSizes)
{
    std::vector<float> output (input.size());
    size_t start = 0;
    for (size_t k = 0; start < input.size(); ++k)
    {
        const auto length = std::min ((size_t)blockSizes[k % blockSizes.size()], input.size() - start);
        filter.process (input.data() + start, output.data() + start, (int)length);
        start += length;
    }
    return output;
}
} // namespace

TEST (DetectorHighPass, TwelveDecibelsPerOctaveBelowTheCornerAndFlatAbove)
{
    // The Butterworth high pass, |H| = r^2 / sqrt (1 + r^4), with r = f / corner on the bilinear
    // transform's warped axis (exact at the corner).
    struct Case
    {
        double rate, corner, frequency;
    };
    const Case cases[] = {
        { 48000.0, 150.0, 150.0 },  { 48000.0, 150.0, 50.0 }, { 48000.0, 150.0, 37.5 },
        { 48000.0, 150.0, 1000.0 }, { 44100.0, 20.5, 10.0 },  { 44100.0, 500.0, 125.0 },
        { 8000.0, 500.0, 250.0 },   { 384000.0, 30.0, 15.0 }, { 384000.0, 500.0, 5000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, corner " << c.corner << ", at " << c.frequency);
        DetectorHighPass filter;
        filter.prepare (c.rate);
        filter.setCutoffHz ((float)c.corner);
        ASSERT_TRUE (filter.takeUpCutoff());

        // Long enough for the slowest corner to settle, then whole periods of the tone measured.
        const auto settle = (int)(c.rate * 0.5);
        const auto periods = (int)std::ceil (c.frequency * 0.5);
        const auto length = settle + (int)std::round (periods * c.rate / c.frequency);
        const auto input = sine (c.frequency, c.rate, length);
        const auto output = filtered (filter, input, { 512 });

        const auto r = std::tan (pi * c.frequency / c.rate) / std::tan (pi * c.corner / c.rate);
        const auto expectedDb = 20.0 * std::log10 (r * r / std::sqrt (1.0 + r * r * r * r));
        EXPECT_NEAR (rmsDb (output, (size_t)settle) - rmsDb (input, (size_t)settle), expectedDb, 0.1);
    }
}

TEST (DetectorHighPass, OffAtItsLowestSettingAndStartingFromRestWhenTurnedOnAgain)
{
    DetectorHighPass filter;
    filter.prepare (48000.0);
    EXPECT_FALSE (filter.takeUpCutoff()) << "off until set";

    for (const float off : { 20.0f, 19.0f, 0.0f })
    {
        filter.setCutoffHz (off);
        EXPECT_FALSE (filter.takeUpCutoff()) << off;
    }

    // A step leaves the state charged; off and on again, the same step gives the same response.
    const std::vector<float> step (300, 1.0f);
    filter.setCutoffHz (200.0f);
    ASSERT_TRUE (filter.takeUpCutoff());
    const auto first = filtered (filter, step, { 300 });
    filter.setCutoffHz (20.0f);
    EXPECT_FALSE (filter.takeUpCutoff());
    filter.setCutoffHz (200.0f);
    ASSERT_TRUE (filter.takeUpCutoff());
    EXPECT_EQ (filtered (filter, step, { 300 }), first);
}

TEST (DetectorHighPass, TheSameOutputWhateverTheBlocksAndAtRestAfterSilence)
{
    // Decayed states are set to zero at samples counted from the reset, not at the ends of blocks:
    // a tone followed by a long silence comes out bit for bit the same in any blocks, and ends
    // exactly at 0 (the state at rest, so nothing decays into denormals).
    auto input = sine (60.0, 48000.0, 4800);
    input.resize (4800 + 48000, 0.0f);

    std::vector<float> reference;
    for (const auto& blocks : std::vector<std::vector<int>>{ { 4096 }, { 1 }, { 7, 64, 63, 65, 500 }, { 128 } })
    {
        DetectorHighPass filter;
        filter.prepare (48000.0);
        filter.setCutoffHz (150.0f);
        ASSERT_TRUE (filter.takeUpCutoff());
        const auto output = filtered (filter, input, blocks);

        if (reference.empty())
            reference = output;
        else
            EXPECT_EQ (output, reference) << "blocks starting with " << blocks.front();
    }

    EXPECT_EQ (reference.back(), 0.0f);
    EXPECT_NE (reference[5000], 0.0f) << "the tail rings on after the tone";
}

TEST (DetectorHighPass, APairGivesWhatEachFilterGivesOnItsOwn)
{
    // Two corners, and snaps out of step (the second started 37 samples later), in odd blocks: the
    // pair's lanes come out bit for bit as each filter's own process, and leave the same state.
    auto input0 = sine (55.0, 48000.0, 6000), input1 = sine (130.0, 48000.0, 6000);
    input0.resize (20000, 0.0f);
    input1.resize (20000, 0.0f);

    DetectorHighPass pair0, pair1, alone0, alone1;
    for (auto* filter : { &pair0, &pair1, &alone0, &alone1 })
        filter->prepare (48000.0);
    for (auto* filter : { &pair0, &alone0 })
        filter->setCutoffHz (150.0f);
    for (auto* filter : { &pair1, &alone1 })
        filter->setCutoffHz (420.0f);
    for (auto* filter : { &pair0, &pair1, &alone0, &alone1 })
        ASSERT_TRUE (filter->takeUpCutoff());

    std::vector<float> warmUp (37), output0 (input0.size()), output1 (input1.size());
    pair0.process (input0.data(), warmUp.data(), 37);
    alone0.process (input0.data(), warmUp.data(), 37);

    size_t start = 0;
    for (size_t k = 0; start < input0.size(); ++k)
    {
        const auto length = std::min ((size_t)(k % 2 == 0 ? 101 : 7), input0.size() - start);
        DetectorHighPass::processPair (pair0, input0.data() + start, output0.data() + start, pair1,
                                       input1.data() + start, output1.data() + start, (int)length);
        start += length;
    }

    std::vector<float> expected0 (input0.size()), expected1 (input1.size());
    alone0.process (input0.data(), expected0.data(), (int)input0.size());
    alone1.process (input1.data(), expected1.data(), (int)input1.size());
    EXPECT_EQ (output0, expected0);
    EXPECT_EQ (output1, expected1);
    EXPECT_EQ (output0.back(), 0.0f);
    EXPECT_EQ (output1.back(), 0.0f);
}
