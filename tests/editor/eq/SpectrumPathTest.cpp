#include "editor/eq/SpectrumPath.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int numBins = 2048;
constexpr float binHertz = 48000.0f / 4096.0f;
const juce::Rectangle<float> displayBounds (0.0f, 0.0f, 1000.0f, 100.0f);
} // namespace

TEST (SpectrumPath, TenOctavesAcrossTheWidth)
{
    EXPECT_FLOAT_EQ (SpectrumPath::frequencyToX (20.0f, 0.0f, 1000.0f, 20.0f), 0.0f);
    EXPECT_FLOAT_EQ (SpectrumPath::frequencyToX (40.0f, 0.0f, 1000.0f, 20.0f), 100.0f);
    EXPECT_FLOAT_EQ (SpectrumPath::frequencyToX (20480.0f, 0.0f, 1000.0f, 20.0f), 1000.0f);
    EXPECT_FLOAT_EQ (SpectrumPath::frequencyToX (40.0f, 10.0f, 1000.0f, 20.0f), 110.0f);
    EXPECT_LT (SpectrumPath::frequencyToX (10.0f, 0.0f, 1000.0f, 20.0f), 0.0f);
    EXPECT_EQ (SpectrumPath::frequencyToX (0.0f, 10.0f, 1000.0f, 20.0f), 10.0f);
}

TEST (SpectrumPath, LevelsFromTheBottomAtMinus100DbToTheTopAt0Db)
{
    // Silence is a flat line along the bottom, running to the last bin (give or take the
    // thinning); a bin at -12 dB stands 12 % of the height below the top, where its frequency is.
    std::vector<float> magnitudes (numBins, 0.0f);
    juce::Path path;
    SpectrumPath::fill (path, magnitudes.data(), numBins, binHertz, displayBounds, 20.0f);
    EXPECT_EQ (path.getBounds().getY(), 100.0f);
    EXPECT_EQ (path.getBounds().getHeight(), 0.0f);
    EXPECT_NEAR (path.getBounds().getRight(), SpectrumPath::frequencyToX (2047.0f * binHertz, 0.0f, 1000.0f, 20.0f),
                 1.0f);

    magnitudes[85] = juce::Decibels::decibelsToGain (-12.0f);
    SpectrumPath::fill (path, magnitudes.data(), numBins, binHertz, displayBounds, 20.0f);
    EXPECT_NEAR (path.getBounds().getY(), 12.0f, 1.0e-3f);
    juce::Point<float> highest (0.0f, 1000.0f);
    for (juce::Path::Iterator it (path); it.next();)
        if (it.y1 < highest.y)
            highest = { it.x1, it.y1 };
    EXPECT_FLOAT_EQ (highest.x, SpectrumPath::frequencyToX (85.0f * binHertz, 0.0f, 1000.0f, 20.0f));
}

TEST (SpectrumPath, KeepsTheLeftThirdAndThinsTheRest)
{
    const std::vector<float> magnitudes (numBins, 0.0f);
    juce::Path path;
    SpectrumPath::fill (path, magnitudes.data(), numBins, binHertz, displayBounds, 20.0f);

    float lastX = -1.0f;
    int numPoints = 0, numInLeftThird = 0;

    for (juce::Path::Iterator it (path); it.next();)
    {
        ++numPoints;

        if (it.x1 < 1000.0f / 3.0f)
            ++numInLeftThird;
        else
            EXPECT_GT (it.x1 - lastX, 1.0f);

        lastX = it.x1;
    }

    // Every bin below about 201.6 Hz (x = 333.3) is kept, plus the starting point; bins 1 to 17
    // lie below 20 Hz or between 20 Hz and 201.6 Hz at 48 kHz.
    EXPECT_EQ (numInLeftThird, 1 + 18);
    EXPECT_LT (numPoints, 19 + 667);
}
