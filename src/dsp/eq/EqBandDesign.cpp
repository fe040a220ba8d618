/*
 * Maps a band's type and settings to one BiquadDesign. The frequency is held below Nyquist, the
 * gain is converted from dB to a linear factor, and the shelves get a compressed Q. The audio
 * variant floors Q and then hands off to the same mapping.
 */
#include "dsp/eq/EqBandDesign.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace EqBandDesign
{
// A linear map of 0.2-12 onto 0.2-2.5: 0.2 stays 0.2, 12 gives 2.5, and 1 gives about 0.36.
float shelfQ (float q) noexcept { return (q - 0.2f) * 2.3f / 11.8f + 0.2f; }

double designFrequency (float frequencyHz, double sampleRate) noexcept
{
    return BiquadDesign::limitBelowNyquist ((double)frequencyHz, sampleRate);
}

BiquadDesign makeCoefficients (EqBands::Type type, float frequencyHz, float q, float gainDb, double sampleRate) noexcept
{
    const auto gainFactor = juce::Decibels::decibelsToGain ((double)gainDb);
    const double frequency = designFrequency (frequencyHz, sampleRate);

    switch (type)
    {
        case EqBands::Type::highPass:
            return BiquadDesign::highPass (sampleRate, frequency, q);
        case EqBands::Type::lowShelf:
            return BiquadDesign::lowShelf (sampleRate, frequency, shelfQ (q), gainFactor);
        case EqBands::Type::highShelf:
            return BiquadDesign::highShelf (sampleRate, frequency, shelfQ (q), gainFactor);
        case EqBands::Type::lowPass:
            return BiquadDesign::lowPass (sampleRate, frequency, q);
        // Peak leaves the switch, as does any value outside the listed types, so every path
        // returns a design.
        case EqBands::Type::peak:
            break;
    }
    return BiquadDesign::peak (sampleRate, frequency, q, gainFactor);
}

BiquadDesign makeAudioCoefficients (EqBands::Type type, float frequencyHz, float q, float gainDb,
                                    double sampleRate) noexcept
{
    // Only q is floored; a q already at or above 0.2 passes unchanged.
    return makeCoefficients (type, frequencyHz, juce::jmax (q, minimumAudioQ), gainDb, sampleRate);
}
} // namespace EqBandDesign
