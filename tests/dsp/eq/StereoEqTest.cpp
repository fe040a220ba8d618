#include "dsp/eq/StereoEq.h"
#include "dsp/core/DoublePrecisionBiquad.h"
#include "dsp/eq/EqBandDesign.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

juce::AudioBuffer<float> programme (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (5);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i,
                              0.5f * std::sin (0.02f * (float)(i * (c + 1))) + 0.2f * (random.nextFloat() - 0.5f));
    return buffer;
}

// Different designs on the two channels: a mix bus's low cut, shelves and a peak.
BiquadDesign designOf (int channel, int band)
{
    const EqBands::Type types[2][4] = {
        { EqBands::Type::highPass, EqBands::Type::lowShelf, EqBands::Type::peak, EqBands::Type::highShelf },
        { EqBands::Type::lowShelf, EqBands::Type::peak, EqBands::Type::peak, EqBands::Type::lowPass }
    };
    const float hertz[2][4] = { { 30.0f, 120.0f, 1000.0f, 8000.0f }, { 80.0f, 400.0f, 3000.0f, 15000.0f } };
    return EqBandDesign::makeAudioCoefficients (types[channel][band], hertz[channel][band], 1.2f,
                                                channel == 0 ? 4.0f : -6.0f, sampleRate);
}
} // namespace

TEST (StereoEq, EachChannelIsItsOwnCascadeOfDoublePrecisionSections)
{
    // Both channels run side by side; each must come out as its own four bands in a row would give
    // it, with a band that one channel skips left out of that channel only (and its state kept).
    for (const auto skipped : { -1, 0, 2 })
    {
        SCOPED_TRACE (testing::Message() << "channel 1 skips band " << skipped);
        StereoEq eq;
        std::array<std::array<DoublePrecisionBiquad, 4>, 2> reference;
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < 4; ++b)
            {
                eq.setCoefficients (c, b, designOf (c, b));
                reference[(size_t)c][(size_t)b].setCoefficients (designOf (c, b));
            }

        StereoEq::Running running{ { { true, true, true, true }, { true, true, true, true } } };
        if (skipped >= 0)
            running[1][(size_t)skipped] = false;

        auto buffer = programme (4000);
        auto expected = buffer;
        for (int start = 0; start < 4000; start += 500)
        {
            eq.process (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), 500, running);
            for (int c = 0; c < 2; ++c)
                for (int b = 0; b < 4; ++b)
                    if (running[(size_t)c][(size_t)b])
                        reference[(size_t)c][(size_t)b].processSamples (expected.getWritePointer (c, start), 500);
        }

        // The same steps, up to the order of two additions and one float rounding between bands.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4000; ++i)
                ASSERT_NEAR (buffer.getSample (c, i), expected.getSample (c, i), 1.0e-6f)
                    << "channel " << c << ", " << i;
    }
}

TEST (StereoEq, AnIdentityBandAtRestPassesItsInputExactly)
{
    // A peak and a shelf at 0 dB are identities: at rest they cost nothing and change no bit.
    StereoEq eq;
    for (int c = 0; c < 2; ++c)
    {
        eq.setCoefficients (c, 0,
                            EqBandDesign::makeAudioCoefficients (EqBands::Type::peak, 500.0f, 0.8f, 0.0f, sampleRate));
        eq.setCoefficients (
            c, 1, EqBandDesign::makeAudioCoefficients (EqBands::Type::lowShelf, 90.0f, 3.28f, 0.0f, sampleRate));
    }
    const StereoEq::Running running{ { { true, true, false, false }, { true, true, false, false } } };

    const auto input = programme (1024);
    auto buffer = input;
    eq.process (buffer.getWritePointer (0), buffer.getWritePointer (1), 1024, running);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));
}

TEST (StereoEq, SilenceBringsEveryBandToRestAndMonoLeavesChannelOneAlone)
{
    // Two equalisers through the same stereo burst; one then runs half a second of silence on a
    // mono bus (no channel 1) before both take the same stereo block.
    StereoEq eq, stereoOnly;
    for (auto* e : { &eq, &stereoOnly })
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < 4; ++b)
                e->setCoefficients (c, b, designOf (c, b));
    const StereoEq::Running stereo{ { { true, true, true, true }, { true, true, true, true } } };
    const StereoEq::Running mono{ { { true, true, true, true }, { false, false, false, false } } };

    for (auto* e : { &eq, &stereoOnly })
    {
        auto burst = programme (512);
        e->process (burst.getWritePointer (0), burst.getWritePointer (1), 512, stereo);
    }

    // The states decay and are set to 0 once below 1e-15 wherever the owner snaps them (here at the
    // end of every block), so the output is exactly silent long before it would underflow to 0 on
    // its own (left to decay, it is still some 1e-18 after this half second).
    juce::AudioBuffer<float> silence (1, 512);
    for (int block = 0; block < 47; ++block)
    {
        silence.clear();
        eq.process (silence.getWritePointer (0), nullptr, 512, mono);
        eq.snapDecayedStatesToZero();
    }
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (silence.getSample (0, i), 0.0f) << i;

    // Channel 1 kept the state the burst left: it continues exactly as if the mono stretch had
    // never happened.
    auto after = programme (512), expected = after;
    eq.process (after.getWritePointer (0), after.getWritePointer (1), 512, stereo);
    stereoOnly.process (expected.getWritePointer (0), expected.getWritePointer (1), 512, stereo);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (after.getSample (1, i), expected.getSample (1, i)) << i;
}
