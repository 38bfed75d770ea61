#pragma once

#include "editor/RootWindowHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace riffloom::test
{
/** A desktop window without a native one: the framework's own mouse sources route its pointer
    events to the content inside, so hover and held buttons are the framework's real state. It
    counts as the window the user types in, so grabKeyboardFocus on a child moves the
    framework's real keyboard focus and runs its focus callbacks. */
struct HeadlessWindow : public juce::Component
{
    struct Peer : public juce::ComponentPeer
    {
        explicit Peer (juce::Component& c)
            : juce::ComponentPeer (c, 0)
        {
        }

        void* getNativeHandle() const override { return getRootWindowHandle(); }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>&, bool) override {}
        juce::Rectangle<int> getBounds() const override { return component.getBounds(); }
        using juce::ComponentPeer::globalToLocal;
        using juce::ComponentPeer::localToGlobal;
        juce::Point<float> localToGlobal (juce::Point<float> p) override
        {
            return p + getBounds().getPosition().toFloat();
        }
        juce::Point<float> globalToLocal (juce::Point<float> p) override
        {
            return p - getBounds().getPosition().toFloat();
        }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override
        {
            return component.getLocalBounds().contains (p);
        }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return true; }
        void grabFocus() override {}
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
        void repaint (const juce::Rectangle<int>& area) override { repainted.add (area); }
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return {}; }

        /** Every area the window was asked to repaint, in its own coordinates. */
        juce::RectangleList<int> repainted;
    };

    explicit HeadlessWindow (juce::Component& content)
    {
        setBounds (content.getLocalBounds());
        addAndMakeVisible (content);
        addToDesktop (0);
        setVisible (true);
    }

    ~HeadlessWindow() override
    {
        removeFromDesktop();
        removeAllChildren(); // the content is not owned
    }

    /** A pointer event at a point of a child, with the buttons held. */
    void pointAt (juce::Component& target, juce::Point<int> where, juce::ModifierKeys buttons)
    {
        getPeer()->handleMouseEvent (
            juce::MouseInputSource::InputSourceType::mouse, getLocalPoint (&target, where).toFloat(), buttons,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::Time::currentTimeMillis());
    }

protected:
    juce::ComponentPeer* createNewPeer (int, void*) override { return new Peer (*this); }
};
} // namespace riffloom::test
