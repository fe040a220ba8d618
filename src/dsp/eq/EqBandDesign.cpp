#include "dsp/eq/EqBandDesign.h"

namespace EqBandDesign
{
float shelfQ (float q) noexcept { return (q - 0.2f) * 2.3f / 11.8f + 0.2f; }

double designFrequency (float frequencyHz, double sampleRate) noexcept
{
    return juce::jmin ((double)frequencyHz, maximumDesignFrequencyRatio * sampleRate);
}

juce::IIRCoefficients makeCoefficients (EqBands::Type type, float frequencyHz, float q, float gainDb,
                                        double sampleRate) noexcept
{
    const auto gainFactor = juce::Decibels::decibelsToGain (gainDb);
    const double frequency = designFrequency (frequencyHz, sampleRate);

    switch (type)
    {
        case EqBands::Type::highPass:
            return juce::IIRCoefficients::makeHighPass (sampleRate, frequency, q);
        case EqBands::Type::lowShelf:
            return juce::IIRCoefficients::makeLowShelf (sampleRate, frequency, shelfQ (q), gainFactor);
        case EqBands::Type::highShelf:
            return juce::IIRCoefficients::makeHighShelf (sampleRate, frequency, shelfQ (q), gainFactor);
        case EqBands::Type::lowPass:
            return juce::IIRCoefficients::makeLowPass (sampleRate, frequency, q);
        case EqBands::Type::peak:
            break;
    }
    return juce::IIRCoefficients::makePeakFilter (sampleRate, frequency, q, gainFactor);
}

juce::IIRCoefficients makeAudioCoefficients (EqBands::Type type, float frequencyHz, float q, float gainDb,
                                             double sampleRate) noexcept
{
    return makeCoefficients (type, frequencyHz, juce::jmax (q, minimumAudioQ), gainDb, sampleRate);
}

std::array<double, 5> toDisplayCoefficients (const juce::IIRCoefficients& coefficients) noexcept
{
    std::array<double, 5> widened{};

    for (size_t i = 0; i < widened.size(); ++i)
        widened[i] = coefficients.coefficients[i];

    return widened;
}
} // namespace EqBandDesign
