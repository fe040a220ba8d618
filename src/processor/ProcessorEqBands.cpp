// The eight EQ bands: audio coefficients from the smoothed values, display coefficients from the
// raw values.

#include "processor/MoxduovexAudioProcessor.h"

#include "dsp/EqBandDesign.h"
#include "dsp/FrequencyAxis.h"
#include "processor/ParameterIds.h"

namespace
{
// Maps a band and field to its flat parameter index; for example, band 1's Q is
// firstEqParameterIndex + parametersPerBand + bandQ.
int bandIndex (int band, int field)
{
    return ParameterLayout::firstEqParameterIndex + band * ParameterLayout::parametersPerBand + field;
}

float frequencyOf (float position) { return (float)FrequencyAxis::positionToFrequency ((double)position); }
} // namespace

void MoxduovexAudioProcessor::updateBandAudio (int band)
{
    using namespace ParameterIds;
    const auto rate = sampleRate.load (std::memory_order_relaxed);
    // No rate is known before preparation; prepareSignalChain stores the rate and then redesigns
    // every band.
    if (rate <= 0.0)
        return;

    // Type is read raw because it has no smoother, while frequency, Q and gain use their smoothed
    // values.
    const auto coefficients = EqBandDesign::makeAudioCoefficients (
        (int)raw (bandIndex (band, bandType)), frequencyOf (smoothed (bandIndex (band, bandFreq))),
        smoothed (bandIndex (band, bandQ)), smoothed (bandIndex (band, bandGain)), rate);

    // The filter keeps its state; only the coefficients change.
    eqFilters[(size_t)band].setCoefficients (coefficients);
}

void MoxduovexAudioProcessor::requestBandAudioUpdate (int band) noexcept
{
    // This release store pairs with the acq_rel exchange in controlTick, which performs the
    // redesign on the audio thread.
    bandAudioUpdateRequested[(size_t)band].store (true, std::memory_order_release);
}

// Only frequency, Q and gain are compared; type changes arrive through requestBandAudioUpdate
// instead.
void MoxduovexAudioProcessor::checkEqChanges()
{
    using namespace ParameterIds;

    for (int band = 0; band < EqBands::numBands; ++band)
    {
        bool changed = false;

        for (auto field : { bandFreq, bandQ, bandGain })
        {
            const auto index = bandIndex (band, field);
            changed = changed || smoothed (index) != appliedEqValues.getUnchecked (index);
        }

        if (changed)
        {
            // The values are recorded before the redesign, so the next tick does not redo this
            // band unless they move again.
            for (auto field : { bandFreq, bandQ, bandGain })
                appliedEqValues.setUnchecked (bandIndex (band, field), smoothed (bandIndex (band, field)));

            updateBandAudio (band);
        }
    }
}

void MoxduovexAudioProcessor::updateBandDisplay (int band)
{
    // The display is only ever read on the message thread, so it is only ever written there.
    if (!broadcastRelay.isMessageThread())
    {
        // Off the message thread the band is only marked, and getBandDisplay redesigns it on its
        // next read.
        bandDisplayOutdated[(size_t)band].store (true, std::memory_order_release);
        return;
    }

    // The flag is cleared before the design, so a change that marks it during the design still
    // triggers another redesign.
    bandDisplayOutdated[(size_t)band].store (false, std::memory_order_relaxed);

    using namespace ParameterIds;
    // Raw values are used, so the display shows the target curve at once rather than the smoothed
    // one.
    const auto coefficients = EqBandDesign::makeCoefficients (
        (int)raw (bandIndex (band, bandType)), frequencyOf (raw (bandIndex (band, bandFreq))),
        raw (bandIndex (band, bandQ)), raw (bandIndex (band, bandGain)), getDisplaySampleRate());

    const auto values = EqBandDesign::toDisplayCoefficients (coefficients);
    eqBandDisplays[(size_t)band].coefficients.assign (values.begin(), values.end());
}

const EqBandDisplay& MoxduovexAudioProcessor::getBandDisplay (int band)
{
    if (bandDisplayOutdated[(size_t)band].load (std::memory_order_acquire))
        updateBandDisplay (band);

    return eqBandDisplays[(size_t)band];
}
