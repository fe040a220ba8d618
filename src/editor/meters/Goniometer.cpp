#include "editor/meters/Goniometer.h"

#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
// The half disc: radius 151.5 around (152.5, 152.5), the geometry of the 305-pixel-wide
// goniometer of the meters panel.
constexpr float discCentre = 152.5f;
constexpr float discRadius = 151.5f;
constexpr float arcStart = 4.71238899f;
constexpr float arcEnd = 7.85398149f;
constexpr float arcStep = 0.05f;

// Directions in the (right, left) plane: k = round (angle / 5 degrees). Directions from 137.5 to
// 312.5 degrees (k 28 to 62), the lower half, have no bin.
constexpr double quarterTurn = 1.57079633;
constexpr double threeQuarterTurn = 4.71238898;
constexpr double halfTurn = 3.14159265;
constexpr double fullTurn = 6.2831853;
constexpr int firstUnbinnedStep = 28;
constexpr int firstWrappedStep = 63;
constexpr int binOffset = 9;

constexpr double binSmoothing = 5.0;
constexpr double collapseBelow = (double)1e-5f;
constexpr float shapeRadiusFactor = 0.95f;
constexpr float correlationSmoothing = 0.125f;

const juce::Colour scaleTextColour{ 0xff6e6e6e };

std::vector<juce::Point<float>> arcPoints()
{
    std::vector<juce::Point<float>> points;

    for (auto a = arcStart; a < arcEnd; a += arcStep)
        points.emplace_back (discCentre + discRadius * std::sin (a), discCentre - discRadius * std::cos (a));

    return points;
}

double directionOf (double l, double r) noexcept
{
    if (r == 0.0)
        return l > 0.0 ? quarterTurn : threeQuarterTurn;

    if (l == 0.0)
        return r > 0.0 ? 0.0 : halfTurn;

    const auto theta = std::atan (l / r);

    if (r < 0.0)
        return theta + halfTurn;

    return l < 0.0 ? theta + fullTurn : theta;
}

int binOf (double theta) noexcept
{
    const auto k = (int)std::round (theta / Goniometer::binWidth);

    if (k < firstUnbinnedStep)
        return k + binOffset;

    return k >= firstWrappedStep ? k - firstWrappedStep : -1;
}
} // namespace

Goniometer::Goniometer() :
    outlineColour (Palette::blue), fillColour (colourBlue.interpolatedWith (colourBackground, 0.5f)),
    backgroundColour (Palette::background), bins ((size_t)numBins, 0.0), displayedBins ((size_t)numBins, 0.0)
{
    const auto arc = arcPoints();

    outlinePath.startNewSubPath (1.0f, 151.5f);
    for (auto point : arc)
        outlinePath.lineTo (point);
    outlinePath.lineTo (304.0f, 152.499985f);
    outlinePath.lineTo (1.0f, 151.5f);

    // Everything above the diameter and outside the arc, with a 2-pixel margin.
    maskPath.startNewSubPath (-1.0f, 151.5f);
    maskPath.lineTo (1.0f, 151.5f);
    for (auto point : arc)
        maskPath.lineTo (point);
    maskPath.lineTo (304.0f, 152.499985f);
    maskPath.lineTo (306.0f, 151.5f);
    maskPath.lineTo (306.0f, -1.0f);
    maskPath.lineTo (-1.0f, -1.0f);
    maskPath.lineTo (-1.0f, 151.5f);
}

//==============================================================================
void Goniometer::renderSnapshot()
{
    const auto numPairs = juce::jmin (samplePairs.size(), (size_t)juce::jmax (0, maxPairs));

    double correlationSum = 0.0;
    collectBins (numPairs, correlationSum);
    smoothBins();

    const auto redraw = updateShape() || !shapeDrawn;

    if (redraw)
        drawShape();

    // An empty snapshot (a block of no samples) has no correlation of its own: keep the last one.
    if (numPairs > 0)
        correlation = (float)(correlationSum / (double)numPairs);

    if (!redraw && correlationMarkerSettled())
    {
        // The picture on screen is already this one: no paint will come, so ask for the next.
        needsData = true;
        return;
    }

    // Hidden: no paint will come either, and none is needed; snapshots pause until one does.
    if (isShowing())
        repaint();
}

void Goniometer::collectBins (size_t numPairs, double& correlationSum)
{
    std::fill (bins.begin(), bins.end(), 0.0);

    for (size_t i = 0; i < numPairs; ++i)
    {
        const auto [l, r] = samplePairs[i];
        const auto radius = std::sqrt (l * l + r * r);

        if (!std::isfinite (radius))
            continue;

        const auto bin = binOf (directionOf (l, r));

        if (bin >= 0)
            bins[(size_t)bin] = juce::jmax (bins[(size_t)bin], radius);

        if (l != 0.0 && r != 0.0)
            correlationSum += (l > 0.0) == (r > 0.0) ? 1.0 : -1.0;
    }
}

void Goniometer::smoothBins()
{
    double largest = 0.0;

    for (size_t i = 0; i < displayedBins.size(); ++i)
    {
        auto& shown = displayedBins[i];
        shown = bins[i] > shown ? bins[i] : shown - (shown - bins[i]) / binSmoothing;
        largest = juce::jmax (largest, shown);
    }

    // Full size for the loudest direction above 1; below that its fourth root, which expands quiet
    // signals, until it is too small to show at all.
    if (largest > 1.0)
        radiusScale = (float)(1.0 / largest);
    else if (largest <= collapseBelow)
        radiusScale = 0.0f;
    else
        radiusScale = (float)(std::exp (0.25 * std::log (largest)) / largest);
}

bool Goniometer::updateShape()
{
    // Bin i is drawn i * 5 degrees counter-clockwise from the right-hand horizontal, so equal left
    // and right samples point straight up and opposite ones lie on the horizontal.
    const auto c = (float)(getWidth() / 2);
    bool changed = false;

    for (size_t i = 0; i < shapePoints.size(); ++i)
    {
        const auto phi = (double)i * binWidth;
        const auto rho = (double)radiusScale * displayedBins[i];
        const auto reach = (float)rho * c * shapeRadiusFactor;
        const juce::Point<float> point (c + (float)std::cos (phi) * reach, c - (float)std::sin (phi) * reach);

        changed = changed || point != shapePoints[i];
        shapePoints[i] = point;
    }

    return changed;
}

void Goniometer::drawShape()
{
    if (!scopeImage.isValid())
        return;

    const auto w = (float)getWidth();

    juce::Path shape;
    shape.startNewSubPath (w * 0.5f, w * 0.5f);
    for (auto point : shapePoints)
        shape.lineTo (point);
    shape.closeSubPath();

    juce::Graphics g (scopeImage);
    g.setColour (backgroundColour);
    g.fillRect (0, 0, getWidth(), getHeight());
    g.setColour (fillColour);
    g.fillPath (shape);
    g.setColour (outlineColour);
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    shapeDrawn = true;
}

bool Goniometer::correlationMarkerSettled() const noexcept { return displayedCorrelation == correlation; }

//==============================================================================
void Goniometer::resized()
{
    const auto w = getWidth();
    shapeDrawn = false;

    if (w < 2)
    {
        scopeImage = {};
        return;
    }

    scopeImage = juce::Image (juce::Image::ARGB, w, w / 2, true);
    juce::Graphics g (scopeImage);
    g.fillAll (colourBackground);
}

void Goniometer::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto cx = (float)w * 0.5f;

    g.fillAll (colourBackground);

    if (scopeImage.isValid())
        g.drawImageAt (scopeImage, 0, 0);

    // The mid axis and the two channel axes.
    g.setColour (colourGridLine);
    g.drawLine (cx, 0.0f, cx, cx, 1.0f);
    g.drawLine (45.0f, 45.0f, cx, cx, 1.0f);
    g.drawLine ((float)w - 45.0f, 45.0f, cx, cx, 1.0f);

    g.setColour (colourDisplayFrame);
    g.fillRect (0, h - 28, w, 1);

    displayedCorrelation += (correlation - displayedCorrelation) * correlationSmoothing;

    // Within 1/256 of a pixel the marker draws the same as at its target; settle there, so a still
    // picture stops asking for paints.
    if (std::abs ((correlation - displayedCorrelation) * cx) < 1.0f / 256.0f)
        displayedCorrelation = correlation;

    const auto u = displayedCorrelation * cx + cx;
    g.setColour (colourTextBright);
    g.fillRect (juce::Rectangle<float> (juce::jmin (u, cx), (float)(h - 28), std::abs (u - cx), 1.0f));

    g.setFont (makeMainFont (12.0f));
    g.drawText ("Stereo", 0, w / 2 + 11, w, 20, juce::Justification::centred);
    g.drawText ("Phase", 0, h - 14, w, 20, juce::Justification::centred);

    g.setColour (scaleTextColour);
    g.setFont (makeMainFont (11.0f));
    g.drawText ("-1", 0, h - 25, 20, 20, juce::Justification::left);
    g.drawText ("+1", w - 20, h - 25, 20, 20, juce::Justification::right);

    // The mask cuts the axis lines and anything else outside the half disc.
    g.setColour (colourBackground);
    g.fillPath (maskPath);
    g.setColour (colourDisplayFrame);
    g.strokePath (outlinePath, juce::PathStrokeType (1.0f));

    needsData = true;
}
