#include "editor/eq/FilterTypeButton.h"
#include "editor/look/Icons.h"
#include "editor/look/Palette.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// The filter-type icons' view box: -288 387 34 19, the size of the button.
const juce::Point<float> viewBoxOrigin{ -288.0f, 387.0f };
} // namespace

// Each icon is drawn where its view box puts it in the button's 34 x 19 box. Its shape leaves
// margins in that box (about 1 px across, 2 px over a pass or peak, 4 px over a shelf); an icon
// placed by the outline of its shape loses them, hugs the top-left and jumps as the type changes.
TEST (FilterTypeButton, DrawsEachIconWhereItsViewBoxPlacesIt)
{
    FilterTypeButton button ("filterTypeButtonBand1", juce::Colour (Palette::red));
    button.setBounds (0, 0, FilterTypeButton::iconWidth, FilterTypeButton::iconHeight);

    for (const auto type : EqBands::allTypes)
    {
        SCOPED_TRACE (EqBands::indexOf (type));
        button.setFilterType (type);
        const auto ink = RenderTest::inkBounds (RenderTest::render (button)).toFloat();

        // The shape's own outline, in view-box coordinates, moved to the button's origin.
        const auto shape = Icons::create (Icons::forFilterType (type))->getDrawableBounds() - viewBoxOrigin;
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_NEAR (ink.getX(), shape.getX(), 1.0f);
        EXPECT_NEAR (ink.getY(), shape.getY(), 1.0f);
        EXPECT_NEAR (ink.getRight(), shape.getRight(), 1.0f);
        EXPECT_NEAR (ink.getBottom(), shape.getBottom(), 1.0f);

        // The artwork is centred in its box, so every type's icon sits in the middle of the button.
        EXPECT_NEAR (ink.getCentreX(), 17.0f, 1.0f);
        EXPECT_NEAR (ink.getCentreY(), 9.5f, 1.0f);
    }

    button.setFilterType (std::nullopt);
    EXPECT_TRUE (RenderTest::inkBounds (RenderTest::render (button)).isEmpty()) << "no icon without a type";
}
