#pragma once

#include "dsp/eq/StereoEq.h"
#include "dsp/strip/SettingsMailbox.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>

// Values that hold for one control interval, worked out at its tick.
struct TickValues
{
    float inputGain[2] = { 1.0f, 1.0f };
    float makeupGain[2] = { 1.0f, 1.0f };
    float mix[2] = { 1.0f, 1.0f };
    float outputGain[2] = { 1.0f, 1.0f };
    // Shares of channel 0 and channel 1 in the left and right outputs, from the pans.
    float toLeft[2] = { 1.0f, 1.0f }, toRight[2] = { 1.0f, 1.0f };
};

// The grid of control ticks and the glides that move on it. A tick falls before sample t exactly
// when t, counted from the preparation, is a multiple of the interval (about 1.16 ms): the grid
// runs on across blocks whatever their lengths, so what happens at a tick happens at the same
// sample however a host cuts the signal into blocks. At a tick the glides take up the mailbox's
// new targets and move one step (about 100 ms from end to end), and the EQ bands whose settings
// moved are designed again; the values they give hold until the next tick.
class ControlGrid
{
public:
    // Not concurrent with the others; the grid starts at a tick.
    void prepare (double sampleRate) noexcept;
    int getInterval() const noexcept { return interval; }

    bool isAtTick() const noexcept { return phase == 0; }
    // Of the available samples, how many come before the next tick.
    int lengthToNextTick (int available) const noexcept { return juce::jmin (interval - phase, available); }
    // Counts samples on, at most up to the next tick; true when they end at one.
    bool advance (int length) noexcept;

    // Every glide at its target, every band designed afresh.
    void jumpToTargets (const SettingsMailbox&, StereoEq&) noexcept;
    // While something glides, or has a new target to glide to, every tick has to be evaluated;
    // otherwise every tick would hand back the same values.
    bool isGliding (const SettingsMailbox& mailbox) const noexcept
    {
        return anyGliding || mailbox.glideVersion() != versionTakenUp;
    }
    // At a tick: new targets taken up, one step of every glide, changed bands designed again; then
    // the values of the interval it starts, as valuesNow.
    void tick (const SettingsMailbox&, StereoEq&, bool midSide, TickValues&) noexcept;
    // The values the glides give where they stand.
    void valuesNow (bool midSide, TickValues&) noexcept;

    float getInputGainDb (int channel) const noexcept { return inputGain[(size_t)channel].getCurrentValue(); }

private:
    using Glide = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    struct Band
    {
        Glide position, q, gainDb;
        EqBands::Type type = EqBands::Type::peak;
        // What the audio design was last made from.
        std::optional<EqBands::Type> designedType;
        float designedPosition = 0.0f, designedQ = 0.0f, designedGainDb = 0.0f;

        bool movedSinceDesign() const noexcept;
    };

    // Every glide but the bands'.
    template <typename Function>
    void forEachGainAndPan (Function&& function);
    void takeUpTargets (const SettingsMailbox&) noexcept;
    // One step of every glide; true while one still moves.
    bool stepGlides (StereoEq&) noexcept;
    void designBand (StereoEq&, int channel, int band) noexcept;

    double sampleRate = 44100.0;
    int interval = 1;
    // Samples since the last tick.
    int phase = 0;
    unsigned int versionTakenUp = 0;

    std::array<Glide, 2> inputGain, makeup, mix, outputGain, midSidePan;
    Glide leftInputPan, rightInputPan;
    std::array<std::array<Band, SettingsMailbox::bandsPerChannel>, 2> bands;
    bool anyGliding = false;

    // The values last worked out, which stand while nothing glides.
    TickValues lastValues;
    bool lastValuesValid = false, lastMidSide = true;
};
