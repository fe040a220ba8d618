/*
 * Draws one channel's EQ response and turns gestures on its dots and Q handles into listener
 * calls. Each Dot and QHandle drags itself with a ComponentDragger held in place by its
 * constrainer. Its moved() turns the new position back into frequency, gain or normalised Q
 * through the display's geometry functions before notifying. positionDot and QHandles::setQ place
 * the same parts from the Filter data, and those moves fire moved() too, so listeners also hear
 * placements made from code. A 33 ms timer repaints when an analyser has new data, and paint
 * rebuilds every curve from the Filter coefficients at one point per pixel column.
 */
#include "editor/eq/FilterVis.h"

#include "dsp/core/BiquadDesign.h"
#include "editor/eq/SpectrumPath.h"
#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"
#include "history/EditHistory.h"
#include "plugin/MoxduovexAudioProcessor.h"

#include <cmath>
#include <type_traits>

namespace
{
// Halves round away from zero, so positions do not depend on the framework's tie-breaking.
int nearest (float value) { return (int)std::lround (value); }

// Half of the 14 px dot, 7 px: the offset between a dot's top-left corner and its centre.
constexpr int dotHalf = FilterVis::Dot::size / 2;

// The Q-handle pair spans 120 px: the left handle moves over 0..40, the right one over 70..110.
constexpr float qTravel = 40.0f;
constexpr float rightHandleStart = 70.0f;
// 5 px; adding it to a handle's x gives the x of its centre, where QHandles::paint joins the line.
constexpr float handleHalf = (float)FilterVis::QHandle::width / 2.0f;

double magnitudeToDb (double magnitude)
{
    // The negated comparison sends zero, negative and NaN magnitudes to the floor instead of into
    // log10.
    if (!(magnitude > 0.0))
        return FilterVis::floorDb;

    // A magnitude of 0.5 gives about -6.02 dB; 1e-6 gives -120 dB, which the floor raises to -100.
    return juce::jmax (FilterVis::floorDb, 20.0 * std::log10 (magnitude));
}

// The response the signal path's own design gives (BiquadDesign::magnitudeAt), which stays exact
// for a low band at a high rate.
double bandMagnitude (const FilterVis::Filter& filter, float frequency)
{
    // Dividing every coefficient by a0 hands the design a normalised biquad, whatever a0 the
    // Filter holds.
    const BiquadDesign design{ filter.b0 / filter.a0, filter.b1 / filter.a0, filter.b2 / filter.a0,
                               filter.a1 / filter.a0, filter.a2 / filter.a0 };
    return design.magnitudeAt ((double)frequency, filter.sampleRate);
}
} // namespace

//==============================================================================
void FilterVis::DotBoundsConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&,
                                                   const juce::Rectangle<int>& limits, bool, bool, bool, bool)
{
    if (bounds.isEmpty())
        return;

    // The dot's centre may reach every edge, so half the dot may hang outside.
    bounds.setX (
        juce::jlimit (limits.getX() - dotHalf, limits.getRight() - bounds.getWidth() + dotHalf, bounds.getX()));

    // With a gain the centre may also reach the top and bottom edges. Without one, y is pinned so
    // the centre sits on the middle line: a 300 px height gives y 143 and a centre at 150.
    if (gainActive)
        bounds.setY (
            juce::jlimit (limits.getY() - dotHalf, limits.getBottom() - bounds.getHeight() + dotHalf, bounds.getY()));
    else
        bounds.setY (limits.getHeight() / 2 - dotHalf);
}

void FilterVis::QBoundsConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&,
                                                 const juce::Rectangle<int>& limits, bool, bool, bool, bool)
{
    if (bounds.isEmpty())
        return;

    bounds.setY (juce::jlimit (limits.getY(), limits.getBottom() - bounds.getHeight(), bounds.getY()));

    // Within the 120 px pair a 10 px handle gets x 0..40 on the left (right edge minus 80) and
    // 70..110 on the right, the ranges that qTravel and rightHandleStart assume.
    if (side == "left")
        bounds.setX (juce::jlimit (limits.getX(), limits.getRight() - 80, bounds.getX()));
    else
        bounds.setX (juce::jlimit (limits.getX() + 80 - bounds.getWidth(), limits.getRight() - bounds.getWidth(),
                                   bounds.getX()));
}

//==============================================================================
FilterVis::Dot::Dot (FilterVis& owner, int bandIndex) : band (bandIndex), display (owner) { setSize (size, size); }

void FilterVis::Dot::mouseDown (const juce::MouseEvent& event)
{
    // Selecting first brings this dot and its handles to the front and outlines its curve before
    // the drag begins.
    display.selectBand (band);
    // The start report carries the frequency and gain of the dot's position before any movement.
    display.notifyListeners ([this] (Listener& l)
                             { l.dotDragStarted (band, display.dotFrequency (*this), display.dotGain (*this)); });
    // The dragger records the grab offset here; mouseDrag then moves the dot, and each move
    // reports through moved().
    dragger.startDraggingComponent (this, event);
}

void FilterVis::Dot::mouseDrag (const juce::MouseEvent& event) { dragger.dragComponent (this, event, &constrainer); }

void FilterVis::Dot::mouseUp (const juce::MouseEvent&)
{
    // No position is sent here; the last one came through moved().
    display.notifyListeners ([this] (Listener& l) { l.dotDragEnded (band); });
}

void FilterVis::Dot::mouseDoubleClick (const juce::MouseEvent&)
{
    display.notifyListeners ([this] (Listener& l) { l.dotDoubleClicked (band); });
    // Deselects after notifying, which hides every band's Q handles.
    display.selectBand (-1);
}

void FilterVis::Dot::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Lives until the method returns, so it spans the qChanged notifications.
    const EditHistory::WheelInput wheelInput;
    // The wheel's deltaY is added straight onto the band's normalised Q and limited to 0..1. For
    // example, 0.5 with a delta of 0.1 reports 0.6, and the raw delta goes along as wheelDelta.
    const auto q = juce::jlimit (0.0f, 1.0f, display.filters[band]->qNormalised + wheel.deltaY);
    display.notifyListeners ([this, q, &wheel] (Listener& l) { l.qChanged (band, q, wheel.deltaY); });
}

void FilterVis::Dot::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (FilterVisColours::handleFill));
    g.fillEllipse (0.0f, 0.0f, (float)size, (float)size);
    g.setColour (colour);
    // The ring is inset 2 px inside the filled disc so its 2 px stroke stays within the component.
    g.drawEllipse (2.0f, 2.0f, (float)getWidth() - 4.0f, (float)getHeight() - 4.0f, 2.0f);
}

void FilterVis::Dot::moved()
{
    // Fires on every position change, whether from dragging or from positionDot, and reports
    // frequency and gain at the dot's centre.
    display.notifyListeners ([this] (Listener& l)
                             { l.dotMoved (band, display.dotFrequency (*this), display.dotGain (*this)); });
}

//==============================================================================
FilterVis::QHandle::QHandle (FilterVis& owner, int bandIndex, const juce::String& handleSide) :
    juce::Component (handleSide), side (handleSide), display (owner), band (bandIndex)
{
    // The constrainer picks its x range by this name: "left" gets the left range, any other name
    // the right one.
    constrainer.side = handleSide;
    setSize (width, height);
}

void FilterVis::QHandle::mouseDown (const juce::MouseEvent& event)
{
    // Dragging starts before the Q is read, so qDragStarted reports the Q of the handle's place at
    // the press.
    dragger.startDraggingComponent (this, event);
    const auto q = getQ();
    display.notifyListeners ([this, q] (Listener& l) { l.qDragStarted (band, q); });
}

void FilterVis::QHandle::mouseDrag (const juce::MouseEvent& event)
{
    dragger.dragComponent (this, event, &constrainer);
}

void FilterVis::QHandle::mouseUp (const juce::MouseEvent&)
{
    display.notifyListeners ([this] (Listener& l) { l.qDragEnded (band); });
}

void FilterVis::QHandle::paint (juce::Graphics& g)
{
    const auto diameter = (float)getWidth() - 2.0f;
    g.setColour (juce::Colour (FilterVisColours::handleFill));
    g.fillEllipse (0.0f, 3.0f, diameter, diameter);
    g.setColour (colour);
    g.drawEllipse (1.0f, 3.0f, diameter, diameter, 1.0f);
}

void FilterVis::QHandle::moved()
{
    const auto q = getQ();
    // Whether dragged or placed by setQ, each move reports the handle's new Q with a wheel delta
    // of 0.
    display.notifyListeners ([this, q] (Listener& l) { l.qChanged (band, q, 0.0f); });
}

float FilterVis::QHandle::getQ() const
{
    const auto x = (float)getX();
    // Distance from the pair's outer edge over the 40 px travel, squared. Left x 20 gives 0.5 and
    // so Q 0.25; right x 90 gives 1 - 20/40 = 0.5 and Q 0.25. The innermost places, x 40 and 70,
    // give 1.
    const auto s = side == "left" ? x / qTravel : 1.0f - (x - rightHandleStart) / qTravel;
    return juce::jlimit (0.0f, 1.0f, s * s);
}

//==============================================================================
FilterVis::QHandles::QHandles (FilterVis& owner, int bandIndex) :
    band (bandIndex), left (owner, bandIndex, "left"), right (owner, bandIndex, "right")
{
    // Only the handles take the mouse; a click between them belongs to the display.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (left);
    addAndMakeVisible (right);
    setSize (width, height);
}

void FilterVis::QHandles::paint (juce::Graphics& g)
{
    g.setColour (colour);
    // The line runs at y 7, half the 14 px height, between the two handle centres.
    g.drawLine (leftX, 7.0f, rightX, 7.0f, 1.0f);
}

void FilterVis::QHandles::resized()
{
    left.setBounds (0, 0, QHandle::width, QHandle::height);
    right.setBounds (width - QHandle::width, 0, QHandle::width, QHandle::height);
}

void FilterVis::QHandles::setQ (float qNormalised)
{
    // The inverse of QHandle::getQ. Q 0.25 gives s 0.5, so the left handle goes to x 20 and the
    // right one to 40 * 0.5 + 70 = 90. Q 1 brings them together at 40 and 70; Q 0 sends them to 0
    // and 110.
    const auto s = std::sqrt (juce::jlimit (0.0f, 1.0f, qNormalised));
    const auto leftPosition = nearest (qTravel * s);
    const auto rightPosition = nearest (qTravel * (1.0f - s) + rightHandleStart);

    left.setTopLeftPosition (leftPosition, 0);
    right.setTopLeftPosition (rightPosition, 0);
    // Kept for paint, which draws the line between these centres.
    leftX = (float)leftPosition + handleHalf;
    rightX = (float)rightPosition + handleHalf;
    repaint();
}

//==============================================================================
FilterVis::FilterVis()
{
    // paint fills the whole plot with the background, so nothing behind it shows through.
    setOpaque (true);
    setSize (500, 300);

    for (int band = 0; band < numBands; ++band)
    {
        filters.add (new Filter());
        addChildComponent (qHandles.add (new QHandles (*this, band)));
        addAndMakeVisible (dots.add (new Dot (*this, band)));
    }

    // Turned on only after every band's parts exist, so nothing is reported while they are built.
    listenersActive = true;
    // About 30 checks a second for new analyser data.
    startTimer (33);
}

FilterVis::~FilterVis() { stopTimer(); }

void FilterVis::addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
void FilterVis::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

// A click on an empty part of the plot deselects every band.
void FilterVis::mouseDown (const juce::MouseEvent&) { selectBand (-1); }

void FilterVis::selectBand (int band)
{
    for (int i = 0; i < numBands; ++i)
    {
        const auto selected = i == band;
        filters[i]->highlighted = selected;
        qHandles[i]->setVisible (selected);
    }

    // Out-of-range values, -1 among them, only clear the selection.
    if (juce::isPositiveAndBelow (band, numBands))
    {
        // Handles first, then the dot, so the dot stays above its own handles and both stay above
        // the other bands.
        qHandles[band]->toFront (false);
        dots[band]->toFront (false);
    }

    repaint();
}

void FilterVis::resized()
{
    plotWidth = getWidth();
    plotHeight = getHeight();
}

void FilterVis::timerCallback()
{
    // Both displays watch the same two flags; a hidden one taking a flag would cost the visible
    // one its repaint.
    if (processor == nullptr || !isShowing())
        return;

    // The analyser only works while a display shows its spectrum.
    if (analysersEnabled)
        (isMid ? processor->midAnalyser : processor->sideAnalyser).keepWorking();

    // Both flags are consumed here whichever display ticks. Because || stops at the first true
    // flag, a set side flag survives to a later tick when the mid flag was also set.
    if (processor->midAnalyser.consumeNewDataFlag() || processor->sideAnalyser.consumeNewDataFlag())
        repaint();
}

//==============================================================================
int FilterVis::frequencyToX (float frequency) const
{
    // Logarithmic: with plotWidth 500, 20 Hz maps to 0, 200 Hz to 500/3 rounded to 167, and 20 kHz
    // to 500.
    return nearest (std::log (frequency / minFrequency) / std::log (maxFrequency / minFrequency) * (float)plotWidth);
}

float FilterVis::xToFrequency (float x) const
{
    // The inverse of frequencyToX, unrounded: x 250 of 500 gives about 632 Hz.
    return minFrequency * std::pow (maxFrequency / minFrequency, x / (float)plotWidth);
}

float FilterVis::gainToY (float gainDb) const
{
    const auto h = (float)plotHeight;
    // 0 dB sits at the middle, and +-12 dB leave 2 px at each edge. With height 300, +12 dB gives
    // 150 - 148 = 2 and -12 dB gives 298.
    return h * 0.5f + gainDb * (h - 4.0f) / (-2.0f * gainRangeDb);
}

float FilterVis::yToGain (float y) const
{
    const auto h = (float)plotHeight;
    // Inverts gainToY and limits to +-12 dB, since a dot's centre may reach the edges beyond the 2
    // px margins.
    return juce::jlimit (-gainRangeDb, gainRangeDb, -((y - h * 0.5f) / ((h - 4.0f) / (2.0f * gainRangeDb))));
}

float FilterVis::dotFrequency (const Dot& dot) const
{
    // The dot's centre can reach the right edge; the upper limit keeps the frequency from passing
    // 20 kHz.
    return juce::jmin (xToFrequency ((float)(dot.getX() + dotHalf)), maxFrequency);
}

float FilterVis::dotGain (const Dot& dot) const
{
    // Bands without a gain sit on the 0 dB line whatever the height's parity.
    if (!dot.gainActive)
        return 0.0f;

    return yToGain ((float)(dot.getY() + dotHalf));
}

double FilterVis::getBandResponseDb (int band, float frequency) const
{
    // The band's own response, whether or not the band is enabled.
    return magnitudeToDb (bandMagnitude (*filters[band], frequency));
}

double FilterVis::getTotalResponseDb (float frequency) const
{
    // Starts at unity, so with no enabled band the total is 0 dB.
    double magnitude = 1.0;

    for (auto* filter : filters)
        if (filter->enabled)
            magnitude *= bandMagnitude (*filter, frequency);

    return magnitudeToDb (magnitude);
}

void FilterVis::positionDot (int band)
{
    auto& filter = *filters[band];
    auto& dot = *dots[band];
    const auto x = frequencyToX (filter.frequency);

    int y = getHeight() / 2;
    if (dot.gainActive)
    {
        // gain is a linear factor, so it goes through dB first: 2.0 is about 6.02 dB, which lands
        // at y 76 on a 300 px plot.
        const auto gainDb = (float)magnitudeToDb (filter.gain);
        y = nearest (gainToY (gainDb));
    }

    // The Q pair shares the dot's centre. Moving the dot fires its moved(), so listeners receive
    // dotMoved for this placement as well.
    dot.setCentrePosition (x, y);
    qHandles[band]->setCentrePosition (x, y);
}

//==============================================================================
std::vector<float> FilterVis::responseCurve (const std::function<double (float)>& responseDb) const
{
    // The curve starts at 20 Hz and then takes one point per pixel column.
    std::vector<float> ys;
    // One point for 20 Hz plus plotWidth + 1 columns, 0 through plotWidth: 502 points for a 500 px
    // plot.
    ys.reserve ((size_t)plotWidth + 2);
    ys.push_back (gainToY ((float)responseDb (minFrequency)));

    // x 0 gives 20 Hz again, so the first two values match.
    for (int x = 0; x <= plotWidth; ++x)
        ys.push_back (gainToY ((float)responseDb (xToFrequency ((float)x))));

    return ys;
}

juce::Path FilterVis::curvePath (const std::vector<float>& ys)
{
    juce::Path path;
    path.startNewSubPath (0.0f, ys.front());

    // Value i is drawn at column i - 1, so the first two values both sit at x 0.
    for (size_t i = 1; i < ys.size(); ++i)
        path.lineTo ((float)(i - 1), ys[i]);

    return path;
}

void FilterVis::drawSpectrum (juce::Graphics& g, float w, float h)
{
    auto& analyser = isMid ? processor->midAnalyser : processor->sideAnalyser;
    using Spectrum = std::remove_reference_t<decltype (analyser)>;
    // The buffer takes the analyser's bin count before the copy writes into it.
    spectrum.resize ((size_t)Spectrum::numBins);
    analyser.copySpectrum (spectrum.data());
    // The bin spacing passed in Hz is the analyser's sample rate divided by the FFT size.
    SpectrumPath::fill (analyserPath, spectrum.data(), Spectrum::numBins,
                        analyser.getSampleRate() / (float)Spectrum::fftSize, { 0.0f, 0.0f, w, h }, minFrequency);
    g.setColour (juce::Colour (FilterVisColours::spectrum));
    g.strokePath (analyserPath, juce::PathStrokeType (1.0f));
}

void FilterVis::paint (juce::Graphics& g)
{
    const auto font = getCondensedFont().withHeight (11.0f);
    const auto w = (float)plotWidth;
    const auto h = (float)plotHeight;

    // Layers go from bottom to top: background, spectrum, grids, the other channel's ghost total,
    // band areas, the selected band's outline and this channel's total curve.
    g.setColour (colourBackground);
    g.fillRect (0.0f, 0.0f, w, h);

    // The processor check also guards drawSpectrum, which reads the analysers through it.
    if (analysersEnabled && processor != nullptr)
        drawSpectrum (g, w, h);

    drawFrequencyGrid (g, font);
    drawGainGrid (g, font);

    if (ghostCurvesEnabled && ghost != nullptr)
    {
        g.setColour (juce::Colour (FilterVisColours::ghostCurve));
        g.strokePath (curvePath (responseCurve ([this] (float f) { return ghost->getTotalResponseDb (f); })),
                      juce::PathStrokeType (2.0f));
    }

    for (int band = 0; band < numBands; ++band)
    {
        const auto& filter = *filters[band];
        // Disabled bands draw no area and no outline, and getTotalResponseDb skips them too.
        if (!filter.enabled)
            continue;

        const auto ys = responseCurve ([this, band] (float f) { return getBandResponseDb (band, f); });

        // The same points, closed along the 0 dB line.
        juce::Path area;
        // The area begins and ends on the middle line, so each band fills the space between its
        // curve and 0 dB.
        area.startNewSubPath (0.0f, h * 0.5f);
        area.lineTo (0.0f, ys.front());
        for (size_t i = 1; i < ys.size(); ++i)
            area.lineTo ((float)(i - 1), ys[i]);
        area.lineTo (w, h * 0.5f);
        area.closeSubPath();

        g.setColour (filter.colour.withAlpha ((juce::uint8)0x7f));
        g.fillPath (area);

        // Only the band selected through selectBand gets an outline in its full colour.
        if (filter.highlighted)
        {
            g.setColour (filter.colour);
            g.strokePath (curvePath (ys), juce::PathStrokeType (2.0f));
        }
    }

    g.setColour (juce::Colour (FilterVisColours::totalCurve));
    g.strokePath (curvePath (responseCurve ([this] (float f) { return getTotalResponseDb (f); })),
                  juce::PathStrokeType (2.0f));
}

void FilterVis::drawFrequencyGrid (juce::Graphics& g, const juce::Font& font) const
{
    const auto h = (float)plotHeight;
    g.setFont (font);

    const auto drawLine = [&] (int frequency)
    {
        const auto x = (float)frequencyToX ((float)frequency);
        g.setColour (colourGridLine);
        g.drawLine (x, 0.0f, x, h);
    };

    const auto drawLabel = [&] (int frequency)
    {
        const auto x = frequencyToX ((float)frequency);
        // Integer division: 10000 gives 10k and 15000 gives 15k.
        const auto text = frequency >= 1000 ? juce::String (frequency / 1000) + "k" : juce::String (frequency);
        g.setColour (colourScaleText);
        g.drawText (text, x - 15, plotHeight - 17, 30, 20, juce::Justification::centred, true);
    };

    // 20, 30, ..., 90, 100, 200, ..., 10000: one line per step of the decade's first digit.
    for (int frequency = 20, step = 10; frequency < (int)maxFrequency; frequency += step)
    {
        // The step grows tenfold at each new decade, becoming 100 at 100 and 1000 at 1000. After
        // 10000 the next value is 20000, which ends the loop.
        if (frequency >= step * 10)
            step *= 10;

        // 20 Hz is the left edge, so it gets no line.
        if (frequency > (int)minFrequency)
            drawLine (frequency);
        // 15 kHz is not a step of the loop, so it is drawn along with 10 kHz.
        if (frequency == 10000)
            drawLine (15000);

        // Labels appear only at 30, 50, 100, 200, 500, 1k, 2k, 5k and 10k, with 15k added below.
        switch (frequency)
        {
            case 30:
            case 50:
            case 100:
            case 200:
            case 500:
            case 1000:
            case 2000:
            case 5000:
            case 10000:
                drawLabel (frequency);
                break;
            default:
                break;
        }

        if (frequency == 10000)
            drawLabel (15000);
    }
}

void FilterVis::drawGainGrid (juce::Graphics& g, const juce::Font& font) const
{
    g.setFont (font);

    // Seven lines from -9 to +9 dB in 3 dB steps.
    for (int gainDb = -9; gainDb <= 9; gainDb += 3)
    {
        const auto y = nearest (gainToY ((float)gainDb));
        g.setColour (colourGridLine);
        g.drawLine (0.0f, (float)y, (float)plotWidth, (float)y);

        // The 0 dB line carries no label.
        if (gainDb != 0)
        {
            g.setColour (colourScaleText);
            g.drawText (juce::String (gainDb), plotWidth - 34, y - 9, 30, 20, juce::Justification::right, true);
        }
    }
}
