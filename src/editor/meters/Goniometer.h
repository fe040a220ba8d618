#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <utility>
#include <vector>

// A stereo vectorscope drawn as a half disc, with a phase-correlation strip under it. For every
// 5-degree direction of the (right, left) plane it shows the largest distance from the origin the
// samples of a snapshot reached, smoothed from snapshot to snapshot.
//
// The goniometer has no timer of its own. The meters panel fills samplePairs, clears needsData
// and calls renderSnapshot; paint sets needsData again, so a new snapshot is taken only after the
// previous one has been painted. The shape is rendered into scopeImage once per snapshot; paint
// only draws the image and the fixed decorations.
class Goniometer : public juce::Component
{
public:
    Goniometer();

    // Renders the first maxPairs of samplePairs into the scope image and takes their correlation.
    // Repaints only when the picture changed; otherwise the picture on screen is already current
    // and needsData is set again at once.
    void renderSnapshot();

    void resized() override;
    void paint (juce::Graphics&) override;

    // The rendered shape, for inspection.
    const juce::Image& getScopeImage() const noexcept { return scopeImage; }

    static constexpr int numBins = 38;
    static constexpr double binWidth = 0.08726646; // 5 degrees in radians

    // The corners of the last rendered shape, bin by bin, in image coordinates.
    const std::array<juce::Point<float>, numBins>& getShapePoints() const noexcept { return shapePoints; }

    //==============================================================================
    bool needsData = true;
    std::vector<std::pair<double, double>> samplePairs; // (left, right) output samples
    int maxPairs = 1000;

    juce::Colour outlineColour, fillColour, backgroundColour;

    float correlation = 1.0f;          // of the last snapshot with samples
    float displayedCorrelation = 1.0f; // smoothed by paint

    float radiusScale = 1.0f;
    std::vector<double> bins, displayedBins;

private:
    void collectBins (size_t numPairs, double& correlationSum);
    void smoothBins();
    bool updateShape();
    void drawShape();
    bool correlationMarkerSettled() const noexcept;

    juce::Image scopeImage;
    juce::Path outlinePath, maskPath;
    std::array<juce::Point<float>, numBins> shapePoints{};
    bool shapeDrawn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Goniometer)
};
