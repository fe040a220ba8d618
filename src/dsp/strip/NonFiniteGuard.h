#pragma once

#include "dsp/strip/GlobalBypass.h"
#include "dsp/strip/OutputStage.h"

// Keeps a block of NaN or infinity from the host, or a blow-up inside, from staying in every
// recursive state and silencing the track for good, without silencing the bypasses: what they
// pass on is the input whatever happened to the processing. Before the output passes it notes
// where their crossfades and the meters stand; when the output of a portion is not finite, the
// outputs are mixed once more from those crossfades, a silent processed signal and the dry copies
// (their samples that are not finite as silence). The strip then starts its processing afresh.
class NonFiniteGuard
{
public:
    static bool isFinite (const float* channel0, const float* channel1, int n) noexcept;

    // Before the output passes.
    void noteOutputState (const OutputStage&, const GlobalBypass&, const OutputStage::Levels&) noexcept;

    // After output passes whose result was not finite: the crossfades and meters back where they
    // were, the processed signal silent, the dry copies finite; ready to mix the outputs again.
    void rewind (OutputStage&, GlobalBypass&, OutputStage::Levels&, float* channel0, float* channel1, int n) noexcept;
    // Dry copies near the largest float can still add up to infinity: then the portion is silent.
    void silence (OutputStage::Levels&, float* channel0, float* channel1, int n) noexcept;

private:
    OutputStage::Fades outputFades;
    Crossfade globalBypassFade;
    OutputStage::Levels levels;
};
