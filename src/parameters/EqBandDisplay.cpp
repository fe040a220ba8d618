/*
 * Builds the eight default band records. Mid and then Side each get the same four colour, type,
 * frequency and Q settings, and each record is named from its channel and band number.
 */
#include "parameters/EqBandDisplay.h"

#include "editor/look/Palette.h"

namespace EqBands
{
std::vector<EqBandDisplay> makeDefaultBands()
{
    struct BandDefaults
    {
        juce::uint32 colour;
        EqBands::Type type;
        float frequency;
        float q;
    };

    // Bands 1 to 4 are red, purple, blue and green on both channels.
    static constexpr BandDefaults defaults[bandsPerChannel] = {
        { Palette::red, Type::lowShelf, 100.0f, 3.28f },
        { Palette::purple, Type::peak, 500.0f, 0.8f },
        { Palette::blue, Type::peak, 5000.0f, 0.8f },
        { Palette::green, Type::highShelf, 12000.0f, 3.28f },
    };

    std::vector<EqBandDisplay> bands;
    bands.reserve (numBands);

    // Mid comes first, so records 0-3 are channel 0 and 4-7 are channel 1, matching how
    // ParameterHandles::build picks record c * 4 + b.
    for (auto channelName : { "Mid", "Side" })
    {
        for (int i = 0; i < bandsPerChannel; ++i)
        {
            EqBandDisplay band;
            // For example, channel "Side" with i = 1 gives "SideEQBand2". Parameter identifiers
            // are built from these names.
            band.name = juce::String (channelName) + "EQBand" + juce::String (i + 1);
            band.colour = juce::Colour (defaults[i].colour);
            band.type = defaults[i].type;
            band.frequency = defaults[i].frequency;
            band.q = defaults[i].q;
            band.gain = 1.0f;
            bands.push_back (std::move (band));
        }
    }

    return bands;
}
} // namespace EqBands
