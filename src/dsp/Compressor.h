#pragma once

#include "dsp/DetectorHighPass.h"
#include "dsp/EnvelopeDetector.h"
#include "dsp/SnapshotExchange.h"

#include <atomic>

// Feed-forward compressor, one sample at a time: envelope detector, gain computer with a soft
// knee, makeup gain and a dry/wet mix. It knows nothing of parameters: callers pass converted
// values (threshold in dB at or below 0, linear makeup gain, mix from 0 to 1).
class Compressor
{
public:
    struct Settings
    {
        float thresholdDb = 0.0f;
        float ratio = 1.0f;
        float attackMs = 0.0f;
        float releaseMs = 0.0f;
        float kneeWidthDb = 0.0f;
        float makeupGain = 1.0f;
        float mix = 1.0f;
    };

    Compressor();

    // Not concurrent with processSample. Applies the settings at once and empties the envelope.
    void prepare (double sampleRate, float thresholdDb, float ratio, float attackMs, float releaseMs, float kneeWidthDb,
                  float makeupGain, float mix) noexcept;

    // Any thread, the audio thread too (host automation), without waiting. The audio thread picks
    // the complete set up at its next sample, so no sample ever runs with half old and half new
    // settings.
    void setParameters (float thresholdDb, float ratio, float attackMs, float releaseMs, float kneeWidthDb,
                        float makeupGain, float mix) noexcept;

    // Audio thread, before processSample: the smoothed makeup and mix of the signal chain. They
    // take precedence over the raw values of a settings change picked up at the same sample.
    void setMakeupGain (float newMakeupGain) noexcept;
    void setMix (float newMix) noexcept;

    // Audio thread.
    void processSample (float& sample) noexcept;

    // Audio thread: a stretch of samples of each of two channels, over which the makeup gain and the
    // mix hold still; a channel that does not run is left as it is, its detector too. The detectors
    // run side by side in one register; the gain computer runs over whole registers of samples and
    // takes its logarithm and power only where the envelope reaches the knee. Settings published
    // meanwhile apply from the start of the stretch. scratch holds 3 * numSamples floats.
    static void processPair (Compressor& first, float* channel0, Compressor& second, float* channel1, int numSamples,
                             const float (&makeupGains)[2], const float (&mixes)[2], const bool (&running)[2],
                             float* scratch) noexcept;

    // Any thread: the corner of the high pass on what the detector hears (DetectorHighPass::offHz
    // and below: off). Taken up at the next stretch, like the other settings.
    void setDetectorHighPassHz (float hertz) noexcept { detectorHighPass.setCutoffHz (hertz); }
    float getDetectorHighPassHz() const noexcept { return detectorHighPass.getCutoffHz(); }

    // Audio thread: empties the envelope, as after a block that was not finite.
    void reset() noexcept
    {
        detector.reset();
        detectorHighPass.reset();
    }

    // Any thread: the detector level (dB) and the gain computer's linear gain (1 = no reduction,
    // before makeup) of the last processed sample.
    float getDetectorLevel() const noexcept { return detectorLevel.load (std::memory_order_relaxed); }
    float getGainReduction() const noexcept { return gainReduction.load (std::memory_order_relaxed); }

    // Gain computer: the gain in dB (0 or below) for a detector level, a threshold and a knee in dB.
    // A knee of width W softens the corner over threshold - W/2 to threshold + W/2. The compressor
    // graph draws its curve with this very function.
    static float computeGainDb (float levelDb, float thresholdDb, float ratio, float kneeWidthDb) noexcept;

private:
    static Settings sanitised (Settings settings) noexcept;
    void applyNewSettings() noexcept;
    // Takes up newly published settings, keeping a makeup and mix set for the next sample over theirs.
    void takeNewSettings() noexcept;
    // Both detectors over what they hear (their envelopes interleaved into envelopes, sample i of the
    // second at 2 i + 1) and the gains applied to the inputs with the given makeup and mix, into
    // the outputs.
    static void detectAndApply (Compressor& first, Compressor& second, const float* const (&inputs)[2],
                                const float* const (&heard)[2], float* const (&outputs)[2], float* envelopes,
                                int numSamples, const float (&makeupGains)[2], const float (&mixes)[2]) noexcept;
    // One sample's output, the gain computed exactly.
    float gainFor (float envelope, float makeupFactor, float mixAmount, float sample) const noexcept;

    double sampleRate = 0.0;
    SnapshotExchange<Settings> publishedSettings;
    EnvelopeDetector detector;
    DetectorHighPass detectorHighPass;

    // Audio-thread copies; makeup and mix change per sample through their own setters.
    float makeupGain = 1.0f;
    float mix = 1.0f;
    bool makeupGainSetForNextSample = false;
    bool mixSetForNextSample = false;

    // The envelope below which the gain is exactly 0 dB: the knee's start, as a linear level.
    float kneeStartEnvelope = 1.0f;

    std::atomic<float> detectorLevel{ EnvelopeDetector::levelFloorDb };
    std::atomic<float> gainReduction{ 1.0f };
};
