#pragma once

#include "dsp/dynamics/DetectorHighPass.h"
#include "dsp/dynamics/EnvelopeDetector.h"
#include "dsp/dynamics/GainComputer.h"

#include <atomic>

// Feed-forward compressor of one processing channel: envelope detector, gain computer with a soft
// knee, makeup gain and a dry/wet mix, the two channels' compressors run side by side. It knows
// nothing of parameters: callers pass converted values (threshold in dB at or below 0, linear
// makeup gain, mix from 0 to 1).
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
    };

    // Not concurrent with processPair. Applies the settings at once and empties the envelope.
    void prepare (double sampleRate, float thresholdDb, float ratio, float attackMs, float releaseMs,
                  float kneeWidthDb) noexcept;

    // Not concurrent with processPair (the strip calls it at the start of a block, with a set
    // that arrived whole through its settings mailbox). Applies from the next processPair on.
    void setParameters (float thresholdDb, float ratio, float attackMs, float releaseMs, float kneeWidthDb) noexcept;

    // Audio thread: a stretch of samples of each of two channels, over which the makeup gain and the
    // mix hold still; a channel that does not run is left as it is, its detector too. The detectors
    // run side by side in one register; the gain computer runs over whole registers of samples and
    // takes its logarithm and power only where the envelope reaches the knee. How the signal is cut
    // into stretches never changes a sample. scratch holds 3 * numSamples floats.
    static void processPair (Compressor& first, float* channel0, Compressor& second, float* channel1, int numSamples,
                             const float (&makeupGains)[2], const float (&mixes)[2], const bool (&running)[2],
                             float* scratch) noexcept;

    // Not concurrent with processPair, as setParameters: the corner of the high pass on what the
    // detector hears (DetectorHighPass::offHz and below: off). Taken up at the next stretch.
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

private:
    // Both compressors' settings in the lanes of a register, for processPair.
    class Lanes;

    static Settings sanitised (Settings settings) noexcept;
    void apply (const Settings& settings) noexcept;
    // The detectors' high passes taken up and, where they are on, run over the inputs a stretch
    // at a time before detectAndApply.
    static void detectHeard (Compressor& first, Compressor& second, const float* const (&inputs)[2],
                             float* const (&outputs)[2], float* envelopes, int numSamples,
                             const float (&makeupGains)[2], const float (&mixes)[2], const bool (&running)[2]) noexcept;
    // Both detectors over what they hear (their envelopes interleaved into envelopes, sample i of the
    // second at 2 i + 1) and the gains applied to the inputs with the given makeup and mix, into
    // the outputs.
    static void detectAndApply (Compressor& first, Compressor& second, const float* const (&inputs)[2],
                                const float* const (&heard)[2], float* const (&outputs)[2], float* envelopes,
                                int numSamples, const float (&makeupGains)[2], const float (&mixes)[2]) noexcept;
    // What the meters show: the level and gain of the last envelope.
    void publishMeters (float envelope) noexcept;

    EnvelopeDetector detector;
    DetectorHighPass detectorHighPass;

    // The gain computer's curve in decibels (for the meters) and in octaves of the envelope (for
    // the audio), and the envelope below which the gain is exactly 0 dB: the knee's start, as a
    // linear level.
    GainComputer::Curve<float> curveInDecibels = GainComputer::Curve<float>::from (0.0f, 1.0f, 0.0f);
    GainComputer::Curve<float> curveInOctaves = curveInDecibels;
    float kneeStartEnvelope = 1.0f;

    std::atomic<float> detectorLevel{ EnvelopeDetector::levelFloorDb };
    std::atomic<float> gainReduction{ 1.0f };
};
