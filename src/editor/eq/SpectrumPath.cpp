/*
 * Turns an analyser's magnitudes into a juce::Path. frequencyToX places frequencies on a log
 * scale, ten octaves across the width. fill plots each bin's level between -100 dB at the bottom
 * and 0 dB at the top, thinning points beyond the left third.
 */
#include "editor/eq/SpectrumPath.h"

#include <cmath>

namespace SpectrumPath
{
float frequencyToX (float frequency, float left, float width, float minFrequency) noexcept
{
    if (!(frequency > 0.01f))
        return left;

    // Dividing the natural log by ln 2 gives octaves; e.g. 4 octaves above minFrequency, with
    // width 500, lands 200 right of left.
    return left + (width / 10.0f) * (std::log (frequency / minFrequency) / 0.6931472f);
}

void fill (juce::Path& path, const float* magnitudes, int numBins, float binHertz, juce::Rectangle<float> bounds,
           float minFrequency)
{
    path.clear();
    path.preallocateSpace (8 + numBins * 3);

    const float width = bounds.getWidth();
    const float left = bounds.getX();
    const float top = bounds.getY();
    const float bottom = bounds.getBottom();

    const auto binX = [&] (int bin)
    { return frequencyToX (static_cast<float> (bin) * binHertz, left, width, minFrequency); };
    const auto binY = [&] (int bin)
    { return bottom + (juce::Decibels::gainToDecibels (magnitudes[bin]) + 100.0f) * (top - bottom) / 100.0f; };

    path.startNewSubPath (binX (0), binY (0));
    float lastX = 0.0f;

    for (int bin = 0; bin < numBins; ++bin)
    {
        const float x = binX (bin);

        // Points in the left third are always kept; beyond it, a bin is dropped unless it lies
        // more than one unit right of the last kept point.
        if (x < width / 3.0f || x > lastX + 1.0f)
        {
            path.lineTo (x, binY (bin));
            lastX = x;
        }
    }
}
} // namespace SpectrumPath
