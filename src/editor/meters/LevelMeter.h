#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A vertical bar meter on a dB scale with a held peak marker and, above the scale, a clip
// indicator. As a gain-reduction meter (inverted) the bar grows down from the top instead.
//
// The meter has no timer of its own: its owner calls setLevel once per tick of the owner's timer,
// and the fall of the bar and the hold and fall of the peak advance with those calls. The owner
// sets the public fields after construction (see the two configurations in MetersPanel and
// CompressorPanel).
class LevelMeter : public juce::Component
{
public:
    LevelMeter();

    // A linear value: a sample peak for a normal meter, a gain of at most 1 (1 = no reduction)
    // for an inverted one. Repaints only when the drawn bar, peak line or clip light moved.
    void setLevel (float value);

    // Pixel offset from the meter's top of a linear value, and of a level in dB; the owners place
    // their scale labels with the dB form.
    int pixelOffsetFor (float linearValue) const noexcept;
    int pixelOffsetForDb (float dB) const noexcept;

    void resized() override;
    void paint (juce::Graphics&) override;

    //==============================================================================
    float level = 0.0f;         // displayed value, linear
    float previousLevel = 0.0f; // level before the last setLevel
    float peak = 0.0f;          // held peak, linear
    juce::uint8 holdCount = 0;  // ticks since the peak was last set; wraps from 255 to 0
    bool peakDecaying = false;
    bool clipped = false;

    float minDb = -65.0f; // dB at the bottom of the scale
    bool showPeak = true;
    bool inverted = false;

    int meterHeight = 0;    // height of the scale area
    int clipHeight = 0;     // height of the clip light
    int clipAreaHeight = 0; // strip above the scale area, normal meters only
    float pixelsPerDb = 0.0f;

    juce::Colour clipAreaColour, backgroundColour, barColour;

    // Ticks a held peak stays before it starts to fall, and the fall per tick.
    static constexpr int holdTicks = 30;
    static constexpr float fallFactor = 0.8f;
    static constexpr float reductionPeakRiseFactor = 1.2f;

private:
    // Everything that paint draws from the changing fields; equal states paint equal pictures.
    struct DrawnState
    {
        int barY = 0;
        int peakY = 0;
        bool clipLit = false;

        bool operator== (const DrawnState& other) const noexcept
        {
            return barY == other.barY && peakY == other.peakY && clipLit == other.clipLit;
        }
    };

    DrawnState drawnState() const noexcept;
    void advanceNormal (float x) noexcept;
    void advanceInverted (float x) noexcept;
    // The held peak jumps to a level beyond it, holds for holdTicks calls, then moves back to
    // decayedPeak at each call.
    void advancePeak (bool levelIsBeyondPeak, float decayedPeak) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
