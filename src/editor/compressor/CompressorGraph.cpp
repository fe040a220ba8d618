/*
 * Draws a compressor's static curve on a square whose side is the smaller of the component's
 * sides. updateCurve and resized both call computeGeometry, which caches the curve points and the
 * label columns so paint only reads them. setLevel stores the shaded input level and repaints only
 * when the level moves to another pixel column. paint fills the shading up to the level's column,
 * covers everything above the curve in background colour, then draws the grid and the curve.
 */
#include "editor/compressor/CompressorGraph.h"

#include "dsp/dynamics/GainComputer.h"
#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"

#include <cmath>

namespace
{
constexpr juce::uint8 shadingAlpha = 0x7f;
} // namespace

CompressorGraph::CompressorGraph() : backgroundColour (Palette::background), curveColour (Palette::blue) {}

//==============================================================================
void CompressorGraph::updateCurve (float thresholdParameter, float newRatio, float kneeWidth)
{
    // A positive parameter value becomes a negative dB threshold (20 gives -20); zero or a
    // negative value puts the threshold at 0 dB.
    threshold = thresholdParameter > 0.0f ? -thresholdParameter : 0.0f;
    ratio = newRatio;
    knee = kneeWidth;
    computeGeometry();
}

void CompressorGraph::setLevel (float dB)
{
    previousLevel = level;
    level = dB;

    // Skips repaints for level changes too small to move the shading by a pixel.
    if (positionOf (level) != positionOf (previousLevel) && isShowing())
        repaint();
}

int CompressorGraph::positionOf (float dB) const noexcept
{
    // pixelsPerDb is negative because range is, hence the absolute value. With size 226, -20 dB is
    // about 64.6 px from 0 dB, giving column 226 - 64 = 162, and -70 dB gives 0.
    const auto distance = std::abs (dB * pixelsPerDb);

    // Also catches NaN and infinite levels before they reach an int.
    if (!(distance < (float)size))
        return 0;

    return size - (int)std::trunc (distance);
}

float CompressorGraph::curveYAt (float inputDb) const noexcept
{
    // The compressor's own curve, in decibels.
    const auto curve = GainComputer::Curve<float>::from (threshold, ratio, knee);
    const auto outputDb = inputDb + GainComputer::gainAt (inputDb, curve);
    return outputDb * pixelsPerDb;
}

void CompressorGraph::computeGeometry()
{
    thresholdX = positionOf (threshold);
    kneeStartX = positionOf (threshold - knee * 0.5f);
    kneeEndX = positionOf (threshold + knee * 0.5f);

    // The curve is drawn from the gain computer itself, a point per column, so what the graph
    // shows is what the compressor does, knee included.
    curvePoints.clear();
    if (size > 0)
    {
        curvePoints.reserve ((size_t)size + 1);
        for (int x = 0; x <= size; ++x)
        {
            // Column 0 maps to range (-70 dB) and column size to 0 dB, because pixelsPerDb is size
            // / range.
            const auto inputDb = range - (float)x / pixelsPerDb;
            // With a negative pixelsPerDb, a -70 dB output lands at the bottom edge and a 0 dB
            // output at the top.
            curvePoints.push_back ({ (float)x, curveYAt (inputDb) });
        }
    }

    for (size_t k = 0; k < labelValues.size(); ++k)
        labelPositions[k] = positionOf ((float)-labelValues[k]);
}

juce::Path CompressorGraph::curvePath() const
{
    juce::Path path;
    if (curvePoints.empty())
        return path;

    path.startNewSubPath (curvePoints.front());
    for (size_t i = 1; i < curvePoints.size(); ++i)
        path.lineTo (curvePoints[i]);
    return path;
}

//==============================================================================
void CompressorGraph::resized()
{
    // The graph stays square, so the same scale serves input and output.
    size = juce::jmin (getWidth(), getHeight());
    // Negative, since range is negative; positionOf and curveYAt rely on that sign.
    pixelsPerDb = (float)size / range;
    computeGeometry();
}

void CompressorGraph::paint (juce::Graphics& g)
{
    const auto s = (float)size;

    g.setColour (backgroundColour);
    g.fillRect (0, 0, size, size);

    g.setColour (colourScaleText);
    g.setFont (makeCondensedFont (11.0f));

    for (size_t k = 0; k < labelValues.size(); ++k)
        g.drawText ("-" + juce::String (labelValues[k]), labelPositions[k] - 17, size - 18, 30, 20,
                    juce::Justification::centred);

    g.setColour (curveColour.withAlpha (shadingAlpha));
    // The shaded area runs from the left edge to the level's column at full height; the covering
    // step below trims it to the part under the curve.
    g.fillRect (1, 1, positionOf (level), size);

    // Cover everything above the curve, so the shading remains only below it.
    auto above = curvePath();
    // Closing along the top edge turns the curve into the boundary of the area above it.
    above.lineTo (s, 0.0f);
    above.lineTo (0.0f, 0.0f);
    above.closeSubPath();
    g.setColour (backgroundColour);
    g.fillPath (above);

    // The label positions are symmetric around the middle, so one set serves both axes.
    g.setColour (colourGridLine);

    for (auto p : labelPositions)
    {
        const auto position = (float)p;
        g.drawLine (position, 0.0f, position, s, 1.0f);
        g.drawLine (0.0f, position, s, position, 1.0f);
    }

    g.setColour (juce::Colours::white);
    g.strokePath (curvePath(), juce::PathStrokeType (1.0f));
}
