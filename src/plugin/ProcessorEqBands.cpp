// The display side of the eight EQ bands: their coefficients from the raw values, for the response
// display. The audio designs follow the gliding values inside the strip.

#include "plugin/MoxduovexAudioProcessor.h"

#include "dsp/core/FrequencyAxis.h"
#include "dsp/eq/EqBandDesign.h"
#include "parameters/ParameterIds.h"

namespace
{
int bandIndex (int band, int field)
{
    return ParameterLayout::firstEqParameterIndex + band * ParameterLayout::parametersPerBand + field;
}

float frequencyOf (float position) { return (float)FrequencyAxis::positionToFrequency ((double)position); }
} // namespace

void MoxduovexAudioProcessor::updateBandDisplay (int band)
{
    bandDisplayOutdated[(size_t)band].store (true, std::memory_order_release);
}

const EqBandDisplay& MoxduovexAudioProcessor::getBandDisplay (int band)
{
    // Cleared before the values are read: a change that lands meanwhile marks the band again.
    if (bandDisplayOutdated[(size_t)band].exchange (false, std::memory_order_acq_rel))
        designBandDisplay (band);

    return eqBandDisplays[(size_t)band];
}

void MoxduovexAudioProcessor::designBandDisplay (int band)
{
    using namespace ParameterIds;
    const auto design = EqBandDesign::makeCoefficients (
        EqBands::typeFromIndex ((int)raw (bandIndex (band, bandType))), frequencyOf (raw (bandIndex (band, bandFreq))),
        raw (bandIndex (band, bandQ)), raw (bandIndex (band, bandGain)), getDisplaySampleRate());

    // The audio's own double-precision design, so the curve is what is heard at every rate.
    const auto values = design.toArray();
    eqBandDisplays[(size_t)band].coefficients.assign (values.begin(), values.end());
}
