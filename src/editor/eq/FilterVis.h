#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class MoxduovexAudioProcessor;

// The colours of the response display that no other part of the editor uses; its grid and scale
// take theirs from the palette.
namespace FilterVisColours
{
inline constexpr juce::uint32 spectrum = 0xff5b5d5d;
inline constexpr juce::uint32 ghostCurve = 0xff6d7070;
inline constexpr juce::uint32 totalCurve = 0xffe2e8eb;
inline constexpr juce::uint32 handleFill = 0xff2f2f2f;
} // namespace FilterVisColours

// The interactive frequency response of one channel's four EQ bands: a logarithmic 20 Hz - 20 kHz
// axis across the width, +-12 dB over the height, the channel's spectrum, the other channel's total
// curve as a ghost, each band's own curve as a translucent area and the total curve on top. Every
// band has a dot to drag (frequency across, gain up and down) and, once selected, two Q handles.
//
// The display writes no parameters: it reports gestures to its listeners (the EQ panel), which
// write them and then refresh the band data here from the parameters and the processor.
class FilterVis : public juce::Component, public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // Frequencies in Hz, gains in dB, q as the Q parameter's normalised value, bands 0..3.
        virtual void dotDragStarted (int band, float frequency, float gain) = 0;
        virtual void dotDragEnded (int band) = 0;
        virtual void qDragStarted (int band, float q) = 0;
        virtual void qDragEnded (int band) = 0;
        virtual void dotMoved (int band, float frequency, float gain) = 0;
        // wheelDelta is 0 for handle drags.
        virtual void qChanged (int band, float q, float wheelDelta) = 0;
        virtual void dotDoubleClicked (int band) = 0;
    };

    // One band's data, kept as a component like the band's other parts but never added or shown.
    class Filter : public juce::Component
    {
    public:
        juce::Colour colour;
        // Biquad coefficients normalised so that a0 is 1.
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
        float frequency = 1000.0f; // Hz
        float gain = 1.0f;         // linear factor
        float qNormalised = 0.5f;
        double sampleRate = 44100.0;
        bool enabled = true;
        bool highlighted = false;
    };

    // Keeps a dragged dot's centre inside the display; bands without a gain stay on the 0 dB line.
    class DotBoundsConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

        bool gainActive = true;
    };

    // Keeps each Q handle on its own half of the handle pair.
    class QBoundsConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

        juce::String side;
    };

    class Dot : public juce::Component
    {
    public:
        Dot (FilterVis& owner, int bandIndex);

        void mouseEnter (const juce::MouseEvent&) override {}
        void mouseExit (const juce::MouseEvent&) override {}
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void paint (juce::Graphics&) override;
        void moved() override;

        static constexpr int size = 14;

        juce::ComponentDragger dragger;
        DotBoundsConstrainer constrainer;
        juce::Colour colour;
        int band = 0;
        bool gainActive = true;

    private:
        FilterVis& display;
    };

    class QHandle : public juce::Component
    {
    public:
        QHandle (FilterVis& owner, int bandIndex, const juce::String& handleSide);

        void mouseEnter (const juce::MouseEvent&) override {}
        void mouseExit (const juce::MouseEvent&) override {}
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void moved() override;

        // The normalised Q this handle stands for at its current place.
        float getQ() const;

        static constexpr int width = 10;
        static constexpr int height = 14;

        juce::ComponentDragger dragger;
        QBoundsConstrainer constrainer;
        juce::Colour colour;
        juce::String side;

    private:
        FilterVis& display;
        int band = 0;
    };

    // The two Q handles of a band, centred on its dot and joined by a line.
    class QHandles : public juce::Component
    {
    public:
        QHandles (FilterVis& owner, int bandIndex);

        void paint (juce::Graphics&) override;
        void resized() override;

        // Places both handles for a normalised Q: the wider apart, the lower the Q.
        void setQ (float qNormalised);

        static constexpr int width = 120;
        static constexpr int height = 14;

        juce::Colour colour;
        int band = 0;
        QHandle left, right;
        float leftX = 5.0f;
        float rightX = 115.0f;
    };

    //==============================================================================
    FilterVis();
    ~FilterVis() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void timerCallback() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    // The band's magnitude response in dB at a frequency, floored at -100 dB.
    double getBandResponseDb (int band, float frequency) const;
    // The product of every enabled band's response, in dB, floored at -100 dB.
    double getTotalResponseDb (float frequency) const;

    // Moves the band's dot and Q-handle pair to the band's frequency and gain.
    void positionDot (int band);

    // Display geometry: x of a frequency (rounded), frequency of an x, y of a gain in dB
    // (unrounded) and the gain of a y, limited to +-12 dB.
    int frequencyToX (float frequency) const;
    float xToFrequency (float x) const;
    float gainToY (float gainDb) const;
    float yToGain (float y) const;

    //==============================================================================
    MoxduovexAudioProcessor* processor = nullptr;
    float minFrequency = 20.0f;
    float maxFrequency = 20000.0f;
    int numBands = 4;
    int plotWidth = 0;
    int plotHeight = 0;
    bool listenersActive = false;
    bool ghostCurvesEnabled = true;
    bool analysersEnabled = true;
    bool isMid = true;
    FilterVis* ghost = nullptr;
    juce::Path analyserPath;
    std::vector<float> spectrum;
    juce::OwnedArray<Filter> filters;
    juce::OwnedArray<Dot> dots;
    juce::OwnedArray<QHandles> qHandles;
    juce::Array<Listener*> listeners;

    static constexpr float gainRangeDb = 12.0f;
    static constexpr double floorDb = -100.0;

private:
    template <typename Callback>
    void notifyListeners (Callback&& callback)
    {
        if (!listenersActive)
            return;

        for (auto* listener : listeners)
            callback (*listener);
    }

    // Selects a band: its curve is outlined and its Q handles shown. -1 selects none.
    void selectBand (int band);
    // Frequency and gain at a dot's centre.
    float dotFrequency (const Dot&) const;
    float dotGain (const Dot&) const;

    // The y of a response at 20 Hz and then at every pixel column, and the curve through them.
    std::vector<float> responseCurve (const std::function<double (float)>& responseDb) const;
    static juce::Path curvePath (const std::vector<float>& ys);
    // The analyser's averaged spectrum as a curve over the plot.
    void drawSpectrum (juce::Graphics&, float width, float height);
    void drawFrequencyGrid (juce::Graphics&, const juce::Font&) const;
    void drawGainGrid (juce::Graphics&, const juce::Font&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterVis)
};
