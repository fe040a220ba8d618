#pragma once

#include "dsp/core/Crossfade.h"
#include "dsp/strip/ControlGrid.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The end of the chain for both processing channels: output gain and solo gain, the level taps,
// pan, the channel bypass and decode into the output pair. A bypassed channel crossfades to its
// input as it was before the input gain (kept here, and carried through the oversampling filters
// by the drive stage so that it stays in step), faded by the same solo gain as the processed one.
class OutputStage
{
public:
    // What the meters read: the largest sample of Mid and Side (in both modes, scaled as the M-S
    // matrix scales them) after the solo gain, and of the outputs.
    struct Levels
    {
        float mid = 0.0f, side = 0.0f, left = 0.0f, right = 0.0f;
    };

    // The crossfades, as they stand.
    struct Fades
    {
        std::array<Crossfade, 2> bypass, solo;
    };

    // Not concurrent with the others.
    void prepare (double sampleRate, int maximumBlockSize);
    // Channel bypass targets (1 bypassed) and solo gain targets (1 heard).
    void setTargets (float bypass0, float bypass1, float solo0, float solo1) noexcept;
    void jumpToTargets (float bypass0, float bypass1, float solo0, float solo1) noexcept;

    // Per portion: whether the channels' inputs are kept for the channel bypass. They are while it
    // is engaged or fading, and when the drive stage oversamples, so that they ride through its
    // filters and stay in step for it.
    bool beginPortion (bool stereo, bool oversampled) noexcept;
    bool isKeepingInputs() const noexcept { return keepingInputs; }
    // The kept inputs of a portion.
    float* getInput (int channel) noexcept { return inputs.getWritePointer (channel); }

    // One stretch of a portion, which starts start samples into it and holds one tick's values.
    // channel1 null on a mono bus: gain, solo gain and level taps only.
    void process (float* channel0, float* channel1, int start, int n, const TickValues&, bool midSide,
                  Levels&) noexcept;

    Fades getFades() const noexcept { return fades; }
    void setFades (const Fades& newFades) noexcept { fades = newFades; }

    // A channel's bypass fade moves only while its channel is heard: while a solo has the channel
    // silent, a bypass switched meanwhile waits, and fades in full once the channel is heard again,
    // instead of having run out unheard.
    static bool bypassFadeMoves (float soloGain) noexcept { return soloGain != 0.0f; }

private:
    void gainAndSolo (float* const (&channels)[2], int start, int n, const TickValues&, Levels&) noexcept;
    // Level taps, pan and decode, whole registers at a time, while both channel bypasses rest at
    // 0; returns how many samples it took.
    static int panAndDecodeUnbypassed (float* x0, float* x1, int n, const TickValues&, bool midSide, Levels&) noexcept;
    void panBypassAndDecode (float* x0, float* x1, int from, int start, int n, const TickValues&, bool midSide,
                             Levels&) noexcept;

    Fades fades;
    // inputs: the channels before the input gain; soloGains: a moving solo gain, sample by sample.
    juce::AudioBuffer<float> inputs, soloGains;
    std::array<bool, 2> soloMoving{};
    bool keepingInputs = false;
};
