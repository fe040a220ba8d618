#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A top-level component that counts as on screen without any display: its peer does nothing but
// count the repaints that reach it, the work a real window would do. Put components into it when
// they must be showing (a label's editor taking the keyboard focus, a timer that only repaints
// visible components).
class HeadlessWindow : public juce::Component
{
public:
    explicit HeadlessWindow (juce::Rectangle<int> windowBounds = { 0, 0, 400, 300 })
    {
        setBounds (windowBounds);
        setVisible (true);
        addToDesktop (0);
    }

    ~HeadlessWindow() override { removeFromDesktop(); }

    int repaints = 0;

    juce::ComponentPeer* createNewPeer (int windowStyleFlags, void*) override
    {
        return new NullPeer (*this, windowStyleFlags);
    }

private:
    struct NullPeer : juce::ComponentPeer
    {
        NullPeer (HeadlessWindow& owner, int windowStyleFlags) :
            juce::ComponentPeer (owner, windowStyleFlags), window (owner)
        {
        }

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return true; }
        void grabFocus() override {}
        void repaint (const juce::Rectangle<int>&) override { ++window.repaints; }
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return {}; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

        HeadlessWindow& window;
        juce::Rectangle<int> bounds;
    };
};
