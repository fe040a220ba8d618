/*
 * Turns linear values, one per owner tick, into a falling bar, a held peak and a clip light.
 * setLevel advances the state through advanceNormal or advanceInverted, which both pass the peak
 * to advancePeak. It compares drawnState before and after, so a tick that moves nothing on screen
 * asks for no paint. Offsets mean nothing until resized has set meterHeight and pixelsPerDb.
 */
#include "editor/meters/LevelMeter.h"

#include "editor/look/Palette.h"

#include <cmath>

namespace
{
constexpr float silenceDb = -100.0f;
const juce::Colour clipLitColour{ Palette::red };
const juce::Colour clipDarkColour{ Palette::red & 0x33ffffffu };
} // namespace

LevelMeter::LevelMeter() { setOpaque (true); }

//==============================================================================
void LevelMeter::setLevel (float value)
{
    const auto before = drawnState();

    // A NaN would make every later comparison false and freeze the meter.
    const auto x = std::isnan (value) ? 0.0f : std::abs (value);

    if (inverted)
        advanceInverted (x);
    else
        advanceNormal (x);

    if (!(drawnState() == before) && isShowing())
        repaint();
}

void LevelMeter::advanceNormal (float x) noexcept
{
    // The bar rises at once and falls by fallFactor per tick.
    previousLevel = level;
    // Example: from 0.5 with input 0.1 the bar shows 0.1 + (0.5 - 0.1) * 0.8 = 0.42.
    level = previousLevel > x ? x + (previousLevel - x) * fallFactor : x;

    if (showPeak)
        advancePeak (level > peak, juce::jmax (fallFactor * peak, level));

    // Lit for as long as a held peak above full scale lasts.
    if (level > 1.0f || peak > 1.0f)
        clipped = true;
}

void LevelMeter::advancePeak (bool levelIsBeyondPeak, float decayedPeak) noexcept
{
    if (levelIsBeyondPeak)
    {
        peak = level;
        holdCount = 1;
        peakDecaying = false;
        return;
    }

    ++holdCount;

    if (holdCount % holdTicks == 0)
        peakDecaying = true;

    if (peakDecaying)
    {
        peak = decayedPeak;
        // advanceNormal runs its clip check after this, so the light is set again while the
        // decaying peak is still above 1.
        clipped = false;
    }
}

void LevelMeter::advanceInverted (float x) noexcept
{
    // Reduction shows at once and recovers slowly.
    previousLevel = level;
    // A rising gain is recovery: the bar moves 20 percent of the way toward x per tick.
    level = x > previousLevel ? x - (x - previousLevel) * fallFactor : x;

    // Here the peak holds the deepest reduction, the smallest gain. It decays by rising 20 percent
    // per tick, never past the current level.
    if (showPeak)
        advancePeak (peak > level, juce::jmin (reductionPeakRiseFactor * peak, level));
}

//==============================================================================
int LevelMeter::pixelOffsetFor (float linearValue) const noexcept
{
    const auto v = std::isnan (linearValue) ? 0.0f : juce::jlimit (0.0f, 1.0f, linearValue);
    const auto dB = v > 0.0f ? juce::jmax (silenceDb, 20.0f * std::log10 (v)) : silenceDb;
    return pixelOffsetForDb (dB);
}

int LevelMeter::pixelOffsetForDb (float dB) const noexcept
{
    // pixelsPerDb is negative because minDb is, so the product is positive below 0 dB. Example: a
    // height of 208 with a 7-pixel clip strip gives 201 pixels over 65 dB. Then -6 dB gives 18.5,
    // truncated to 18, plus 7 is 25.
    const auto offset = juce::jmin ((float)meterHeight, std::trunc (std::abs (dB * pixelsPerDb)));
    return (int)offset + (inverted ? 0 : clipAreaHeight);
}

LevelMeter::DrawnState LevelMeter::drawnState() const noexcept
{
    return { pixelOffsetFor (level), showPeak ? pixelOffsetFor (peak) : -1, !inverted && clipped };
}

//==============================================================================
void LevelMeter::resized()
{
    meterHeight = getHeight() - (inverted ? 0 : clipAreaHeight);
    pixelsPerDb = (float)meterHeight / minDb;
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (backgroundColour);
    g.fillRect (0, 0, w, h);

    const auto y = pixelOffsetFor (level);
    g.setColour (barColour);

    if (inverted)
        g.fillRect (0, 0, w, y);
    else
        g.fillRect (0, y, w, h - y);

    if (showPeak)
    {
        const auto yp = (float)pixelOffsetFor (peak);
        g.drawLine (0.0f, yp, (float)w, yp, 1.0f);
    }

    if (!inverted)
    {
        g.setColour (clipAreaColour);
        g.fillRect (0, 0, w, clipAreaHeight + 1);
        g.setColour (clipped ? clipLitColour : clipDarkColour);
        g.fillRect (0, 0, w, clipHeight);
    }
}
