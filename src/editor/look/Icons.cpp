/*
 * Maps each Icon to its SVG bytes compiled into the plug-in, and builds text or drawables from
 * them. getResource is the single lookup, and getSvgText and both create overloads go through it.
 * placeByViewBox fits a created drawable by its SVG view box rather than its shape outline.
 * forFilterType picks the icon shown for an EQ filter type.
 */
#include "editor/look/Icons.h"

#include "MoxDuovexBinaryData.h"

namespace Icons
{
namespace
{
    // A view of embedded bytes; the data is not owned or copied.
    struct Resource
    {
        const char* data;
        int size;
    };

    // Each enumerator returns its own resource. numIcons, or any value outside the enum, ends at
    // the assertion and yields a null pointer with size 0.
    Resource getResource (Icon icon)
    {
        using namespace MoxDuovexBinaryData;

        switch (icon)
        {
            case file:
                return { iconFile_svg, iconFile_svgSize };
            case folder:
                return { iconFolder_svg, iconFolder_svgSize };
            case gear:
                return { iconGear_svg, iconGear_svgSize };
            case highPass:
                return { iconHighPass_svg, iconHighPass_svgSize };
            case lowShelf:
                return { iconLowShelf_svg, iconLowShelf_svgSize };
            case peak:
                return { iconPeak_svg, iconPeak_svgSize };
            case highShelf:
                return { iconHighShelf_svg, iconHighShelf_svgSize };
            case lowPass:
                return { iconLowPass_svg, iconLowPass_svgSize };
            case save:
                return { iconSave_svg, iconSave_svgSize };
            case knobFace:
                return { iconKnobFace_svg, iconKnobFace_svgSize };
            case link:
                return { iconLink_svg, iconLink_svgSize };
            case logo:
                return { iconLogo_svg, iconLogo_svgSize };
            case power:
                return { iconPower_svg, iconPower_svgSize };
            case refresh:
                return { iconRefresh_svg, iconRefresh_svgSize };
            case undo:
                return { iconUndo_svg, iconUndo_svgSize };
            case redo:
                return { iconRedo_svg, iconRedo_svgSize };
            case copy:
                return { iconCopy_svg, iconCopy_svgSize };
            case numIcons:
                break;
        }

        jassertfalse;
        return { nullptr, 0 };
    }
} // namespace

juce::String getSvgText (Icon icon)
{
    const auto resource = getResource (icon);
    return juce::String::fromUTF8 (resource.data, resource.size);
}

std::unique_ptr<juce::Drawable> create (Icon icon)
{
    const auto resource = getResource (icon);
    // The result may be null when the bytes can't be read as an image, which is why the colour
    // overload checks it.
    return juce::Drawable::createFromImageData (resource.data, (size_t)resource.size);
}

std::unique_ptr<juce::Drawable> create (Icon icon, juce::Colour colour)
{
    auto drawable = create (icon);

    // Only pure black is replaced, so shapes with their own fill (the folder, the knob face's
    // gradient) keep their colours.
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, colour);

    return drawable;
}

void placeByViewBox (juce::Drawable& icon, juce::Rectangle<float> area)
{
    // The SVG reader keeps the view box as the content area of the composite it returns.
    const auto* composite = dynamic_cast<const juce::DrawableComposite*> (&icon);
    // A drawable that is not a composite falls back to its shape bounds, and then loses the
    // view-box placement.
    const auto viewBox = composite != nullptr ? composite->getContentArea() : icon.getDrawableBounds();

    // An empty view box or area leaves the transform unchanged, which avoids fitting into or from
    // a zero-sized rectangle.
    if (!viewBox.isEmpty() && !area.isEmpty())
        icon.setTransform (
            juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (viewBox, area));
}

Icon forFilterType (EqBands::Type filterType)
{
    switch (filterType)
    {
        case EqBands::Type::highPass:
            return highPass;
        case EqBands::Type::lowShelf:
            return lowShelf;
        case EqBands::Type::peak:
            return peak;
        case EqBands::Type::highShelf:
            return highShelf;
        case EqBands::Type::lowPass:
            return lowPass;
    }
    // Reached only by a Type value outside the five listed; such a value shows as a peak.
    return peak;
}
} // namespace Icons
