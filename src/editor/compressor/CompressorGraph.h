#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// A compressor's static transfer curve (input across, output up, both -70 dB to 0 dB) with the
// current input level shaded under it and a 10 dB grid. It does no signal processing: the
// compressor panel hands it the raw parameter values and a smoothed detector level.
class CompressorGraph : public juce::Component
{
public:
    CompressorGraph();

    // The raw Threshold (dB below full scale), Ratio and Knee parameter values. The caller repaints.
    void updateCurve (float thresholdParameter, float newRatio, float kneeWidth);

    // Stores the (already smoothed) level in dB; repaints only when the shading moved.
    void setLevel (float dB);

    // Distance from the left edge at which a level lies: -70 dB at 0, 0 dB at size. Levels above
    // 0 dB count by their distance from 0 dB, as those below it.
    int positionOf (float dB) const noexcept;

    void resized() override;
    void paint (juce::Graphics&) override;

    //==============================================================================
    float level = -70.0f;
    float previousLevel = -70.0f;
    float range = -70.0f;
    int size = 0;
    float pixelsPerDb = 0.0f;

    juce::Colour backgroundColour, curveColour;

    float threshold = 0.0f; // dB, 0 or below
    float ratio = 1.0f;
    float knee = 0.0f;
    int thresholdX = 0, kneeStartX = 0, kneeEndX = 0;

    static constexpr int numLabels = 6;
    std::array<int, numLabels> labelValues{ 10, 20, 30, 40, 50, 60 };
    std::array<int, numLabels> labelPositions{};

    // The static curve, one point per pixel column from the left edge (-70 dB in) to the right
    // edge (0 dB in), each worked out by the compressor's own gain computer.
    std::vector<juce::Point<float>> curvePoints;

    // Where an input level's output lies on the vertical axis, in pixels from the top.
    float curveYAt (float inputDb) const noexcept;

private:
    void computeGeometry();
    juce::Path curvePath() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorGraph)
};
