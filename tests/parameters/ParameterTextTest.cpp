/*
 * Tests ParameterText's conversions between plain values and display text for each TextFamily, in
 * both directions. It then runs the same conversions through the processor's real parameters: the
 * detector high-pass range and a round trip of random values for every parameter. The case tables
 * fix the edge rules: switch thresholds, case sensitivity, texts without units, pan sides, and
 * frequency positions on the 20 Hz to 20 kHz log scale.
 */
#include "parameters/ParameterText.h"
#include "plugin/MoxduovexAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One family and plain value with the exact text expected from valueToText.
struct TextCase
{
    TextFamily family;
    float value;
    const char* text;
};

// One family and typed text with the plain value expected from textToValue.
struct ParseCase
{
    TextFamily family;
    const char* text;
    float value;
};

// Maps hertz onto the 0 to 1 log position the Freq parameters use. For example, 0.5 corresponds to
// sqrt(20 × 20000), about 632.5 Hz, the "632.5Hz" case below.
double position (double hertz) { return (std::log (hertz) - std::log (20.0)) / (std::log (20000.0) - std::log (20.0)); }
} // namespace

TEST (ParameterText, ValueToText)
{
    // Switch families turn over at 0.5. Threshold is stored positive and shown negative. panCentre
    // shows -100 to 100 directly, while panLeft and panRight stretch their half range over the
    // whole span: panLeft -50 shows the centre, 0.0%, and panLeft 0 shows 100.0%R. A detector high
    // pass of 20.04 already shows hertz, not Off.
    const TextCase cases[] = {
        { TextFamily::bypassSwitch, 0.0f, "Active" },
        { TextFamily::bypassSwitch, 0.49f, "Active" },
        { TextFamily::bypassSwitch, 0.5f, "Bypassed" },
        { TextFamily::onOffSwitch, 0.0f, "Off" },
        { TextFamily::onOffSwitch, 1.0f, "On" },
        { TextFamily::offlineQuality, 0.0f, "Same" },
        { TextFamily::offlineQuality, 1.0f, "Best" },
        { TextFamily::mode, 0.0f, "M-S" },
        { TextFamily::mode, 1.0f, "L-R" },
        { TextFamily::oversamplingFactor, 0.0f, "1x" },
        { TextFamily::oversamplingFactor, 1.0f, "2x" },
        { TextFamily::oversamplingFactor, 2.0f, "4x" },
        { TextFamily::oversamplingFactor, 3.0f, "8x" },
        { TextFamily::oversamplingFactor, 4.0f, "16x" },
        { TextFamily::oversamplingFactor, 1.5f, "16x" }, // only exact values name the smaller factors
        { TextFamily::filterType, 0.0f, "High Pass" },
        { TextFamily::filterType, 1.0f, "Low Shelf" },
        { TextFamily::filterType, 2.7f, "Peak" }, // truncated toward zero
        { TextFamily::filterType, -0.5f, "High Pass" },
        { TextFamily::filterType, 3.0f, "High Shelf" },
        { TextFamily::filterType, 4.0f, "Low Pass" },
        { TextFamily::filterType, -1.0f, "unknown" },
        { TextFamily::filterType, 5.0f, "unknown" },
        { TextFamily::decibels1, -3.5f, "-3.5dB" },
        { TextFamily::decibels1, 0.0f, "0.0dB" },
        { TextFamily::decibels2, -3.5f, "-3.50dB" },
        { TextFamily::threshold, 12.0f, "-12.0dB" },
        { TextFamily::threshold, 0.0f, "0.0dB" },
        { TextFamily::ratio, 4.0f, "4.0:1" },
        { TextFamily::milliseconds, 10.0f, "10.0ms" },
        { TextFamily::percent, 100.0f, "100.0%" },
        { TextFamily::plain2, 0.8f, "0.80" },
        { TextFamily::plain1, 10.0f, "10.0" },
        { TextFamily::plain1, 2.5f, "2.5" },
        { TextFamily::panCentre, 0.0f, "0.0%" },
        { TextFamily::panCentre, -30.0f, "30.0%L" },
        { TextFamily::panCentre, 100.0f, "100.0%R" },
        { TextFamily::panLeft, -100.0f, "100.0%L" },
        { TextFamily::panLeft, -50.0f, "0.0%" },
        { TextFamily::panLeft, 0.0f, "100.0%R" },
        { TextFamily::panRight, 100.0f, "100.0%R" },
        { TextFamily::panRight, 50.0f, "0.0%" },
        { TextFamily::panRight, 0.0f, "100.0%L" },
        { TextFamily::frequency, 0.0f, "20.0Hz" },
        { TextFamily::frequency, 1.0f, "20.0kHz" },
        { TextFamily::frequency, (float)position (100.0), "100.0Hz" },
        { TextFamily::frequency, (float)position (5000.0), "5.0kHz" },
        { TextFamily::frequency, (float)position (12000.0), "12.0kHz" },
        { TextFamily::frequency, 0.5f, "632.5Hz" },
        { TextFamily::detectorHighPass, 20.0f, "Off" }, // the lowest value switches the filter off
        { TextFamily::detectorHighPass, 20.04f, "20.0Hz" },
        { TextFamily::detectorHighPass, 150.0f, "150.0Hz" },
        { TextFamily::detectorHighPass, 500.0f, "500.0Hz" },
    };

    // The value is streamed on failure because many cases share a family.
    for (const auto& c : cases)
        EXPECT_EQ (ParameterText::valueToText (c.family, c.value), c.text) << "value " << c.value;
}

TEST (ParameterText, TextToValue)
{
    // Texts other than the off word read as 1 for the on/off and bypass switches. An unmatched
    // oversampling text reads as 4, the 16x choice. The threshold sign is dropped either way. For
    // panCentre an L suffix makes the value negative. Frequency positions clamp to 0 to 1, so 0Hz
    // and 25kHz land at the ends. The kHz suffix is read case-insensitively, as "2.5KHZ" shows.
    const ParseCase cases[] = {
        { TextFamily::bypassSwitch, "ACTIVE", 0.0f }, // case-insensitive
        { TextFamily::bypassSwitch, "Enabled", 1.0f },
        { TextFamily::onOffSwitch, "off", 0.0f },
        { TextFamily::onOffSwitch, "anything", 1.0f },
        { TextFamily::offlineQuality, "Same", 0.0f },
        { TextFamily::offlineQuality, "Best", 1.0f },
        { TextFamily::mode, "m-s", 0.0f },
        { TextFamily::mode, "L-R", 1.0f },
        { TextFamily::oversamplingFactor, "1x", 0.0f },
        { TextFamily::oversamplingFactor, "8x", 3.0f },
        { TextFamily::oversamplingFactor, "2X", 4.0f }, // exact comparison
        { TextFamily::oversamplingFactor, "32x", 4.0f },
        { TextFamily::filterType, "Low Pass", 4.0f },
        { TextFamily::filterType, "low pass", 2.0f }, // case matters; unknown texts are a Peak
        { TextFamily::decibels1, "-3.5dB", -3.5f },
        // A bare number is read in the parameter's unit, as a host's generic editor sends it; the
        // unit is dropped only when the text ends with it.
        { TextFamily::decibels1, "-12", -12.0f },
        { TextFamily::decibels1, " -3.5 db ", -3.5f },
        { TextFamily::decibels2, "6.25dB", 6.25f },
        { TextFamily::threshold, "-12.0dB", 12.0f },
        { TextFamily::threshold, "12dB", 12.0f },
        { TextFamily::threshold, "-75dB", 75.0f }, // the range clamps it to 60 later
        { TextFamily::threshold, "-12", 12.0f },
        { TextFamily::threshold, "12", 12.0f },
        { TextFamily::ratio, "4.0:1", 4.0f },
        { TextFamily::ratio, "4", 4.0f },
        { TextFamily::milliseconds, "250.0ms", 250.0f },
        { TextFamily::milliseconds, "250", 250.0f },
        { TextFamily::percent, "50.0%", 50.0f },
        { TextFamily::percent, "100", 100.0f },
        { TextFamily::plain2, "  1.5abc", 1.5f },
        { TextFamily::plain1, "x", 0.0f },
        { TextFamily::panCentre, "30.0%L", -30.0f },
        { TextFamily::panCentre, "30.0%R", 30.0f },
        { TextFamily::panCentre, "-30abc", -30.0f }, // what the knob's typed-value path produces for "30%L"
        { TextFamily::panCentre, "0.0%", 0.0f },
        { TextFamily::panCentre, "-30", -30.0f },
        { TextFamily::panCentre, "30", 30.0f },
        { TextFamily::panLeft, "0.0%", -50.0f },
        { TextFamily::panLeft, "100.0%L", -100.0f },
        { TextFamily::panRight, "0.0%", 50.0f },
        { TextFamily::panRight, "100.0%L", 0.0f },
        { TextFamily::frequency, "0Hz", 0.0f },
        { TextFamily::frequency, "20.0Hz", 0.0f },
        { TextFamily::frequency, "25kHz", 1.0f },
        { TextFamily::frequency, "20.0kHz", 1.0f },
        { TextFamily::frequency, "2.5KHZ", (float)position (2500.0) },
        { TextFamily::frequency, "1000", (float)position (1000.0) },
        { TextFamily::frequency, "500abc", (float)position (500.0) }, // what the knob hands over
        { TextFamily::detectorHighPass, "Off", 20.0f },
        { TextFamily::detectorHighPass, " OFF ", 20.0f },
        { TextFamily::detectorHighPass, "150.0Hz", 150.0f },
        { TextFamily::detectorHighPass, "150", 150.0f }, // a bare number is hertz
        { TextFamily::detectorHighPass, "0.2kHz", 200.0f },
        { TextFamily::detectorHighPass, "150abc", 150.0f }, // what the knob hands over
        { TextFamily::detectorHighPass, "offabc", 0.0f },   // the range then clamps it to 20: off
    };

    // The text is streamed on failure so a failing case can be found among similar inputs.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ParameterText::textToValue (c.family, c.text), c.value) << "text \"" << c.text << "\"";
}

TEST (ParameterText, FrequencyTextsAroundOneKilohertz)
{
    // Reading 1.0kHz and 1000.0Hz to the same position, and 999.9Hz to a lower one, shows the
    // kilohertz scaling is applied before the log mapping.
    const auto kHz = ParameterText::textToValue (TextFamily::frequency, "1.0kHz");
    EXPECT_FLOAT_EQ (kHz, ParameterText::textToValue (TextFamily::frequency, "1000.0Hz"));
    EXPECT_LT (ParameterText::textToValue (TextFamily::frequency, "999.9Hz"), kHz);
    EXPECT_NEAR (kHz, position (1000.0), 1.0e-6);
}

// The detector high pass as a host sees it: its knob travels through 20 to 500 Hz in equal ratios,
// its lowest position is exactly 20 Hz ("Off"), and typed texts land where they say.
TEST (ParameterText, DetectorHighPassIsLogarithmicAndOffAtItsLowestPosition)
{
    // A real processor is needed here, because the range and text functions come from the
    // parameters it creates.
    MoxduovexAudioProcessor processor;

    for (const auto* id : { "paramMidCompressorHighPass", "paramSideCompressorHighPass" })
    {
        SCOPED_TRACE (id);
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr);
        const auto& range = parameter->getNormalisableRange();

        // An exact comparison, since only the range's true lowest value shows as Off.
        EXPECT_EQ (range.convertFrom0to1 (0.0f), 20.0f);
        // A linear range would give the arithmetic midpoint, 260 Hz, instead.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.5f), 100.0f); // the geometric middle of 20 and 500
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (1.0f), 500.0f);
        EXPECT_EQ (parameter->getText (0.0f, 100), "Off");
        EXPECT_EQ (parameter->getText (0.5f, 100), "100.0Hz");

        // 1kHz asks for 1000 and clamps to 500. 5 clamps up to 20, which is Off.
        const std::pair<const char*, float> typed[] = {
            { "150", 150.0f },  { "150Hz", 150.0f }, { "Off", 20.0f },
            { "1kHz", 500.0f }, { "5", 20.0f },      { "100.0Hz", 100.0f }
        };
        for (const auto& [text, hertz] : typed)
            EXPECT_NEAR (range.convertFrom0to1 (parameter->getValueForText (text)), hertz, 1.0e-3f) << text;
    }
}

TEST (ParameterText, EveryProducedTextReadsBackToItsValue)
{
    MoxduovexAudioProcessor processor;
    // A fixed seed makes the random values the same on every run.
    juce::Random random (1234);

    for (auto* parameter : processor.getParameters())
    {
        // Every parameter must be ranged so its text can be compared in plain units.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        SCOPED_TRACE (ranged->getParameterID().toStdString());

        for (int i = 0; i < 50; ++i)
        {
            // Mapping the random value through the range and back snaps it to the interval, so the
            // text shows a value the parameter can actually hold.
            const auto normalised = ranged->convertTo0to1 (ranged->convertFrom0to1 (random.nextFloat()));
            const auto text = ranged->getText (normalised, 100);
            const auto readBack = ranged->getValueForText (text);

            // Texts carry one or two decimals, so a value comes back to within the text's resolution.
            const auto valueBack = ranged->convertFrom0to1 (readBack);
            const auto value = ranged->convertFrom0to1 (normalised);
            const auto& range = ranged->getNormalisableRange();
            // The tolerance is the largest of three values: 0.051, just over half a one-decimal
            // step; a thousandth of the span; and one interval. For Release, 20 to 5000, that is
            // 4.98.
            const auto tolerance = juce::jmax (0.051f, 0.001f * (range.end - range.start), range.interval);
            // A Freq position cannot be recovered exactly from hertz rounded to 0.1, so these
            // parameters must instead reproduce the same text from the value read back.
            if (ranged->getParameterID().endsWith ("Freq"))
                EXPECT_EQ (ranged->getText (readBack, 100), text); // positions are shown as rounded hertz
            else
                EXPECT_NEAR (valueBack, value, tolerance) << text;
        }
    }
}
