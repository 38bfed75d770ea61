#pragma once

namespace tarnwick
{
class StandaloneWindow;

/**
    The standalone window's content: a transport bar along the top ("Options", time
    signature, tempo, bar, beat and fraction, "Play", "Stop", "Centre", "Size") and the
    processor's editor framed by a 30-pixel border. The window follows the editor as shown,
    after its GUI scale: its own resize corner, a new scale or a restored size all resize the
    content around it, as far as the work area of the window's display allows. Where the
    editor does not fit, it keeps its size and scale and scrolls inside the frame. The editor
    only takes the window's size when the user resizes the window (its border or "Size").
    A 33 ms timer shows the playhead's position and whether an audio device runs. Message
    thread.
*/
class StandaloneContentComponent : public juce::Component,
                                   private juce::Button::Listener,
                                   private juce::ComponentListener,
                                   private juce::Timer
{
public:
    static constexpr int border = 30;

    explicit StandaloneContentComponent (StandaloneWindow& window);
    ~StandaloneContentComponent() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** The Options menu; its result goes to handleMenuResult. */
    juce::PopupMenu createOptionsMenu() const;
    void handleMenuResult (int itemId);

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    /** The editor's GUI scale (1 without an editor). */
    float getEditorScale() const;

    /** While set, a new size of the window is passed on to the editor (through its own limits);
        otherwise the window keeps wrapping the editor as it is. Set while the user drags the
        window's border. */
    void setResizingByUser (bool isResizing) noexcept { resizingByUser = isResizing; }

    /** Reads the playhead into the labels (the timer's work). */
    void updatePositionLabels();

    juce::String getPositionText() const;

    /** Shows in the bar that playback needs an audio output while none runs, and where to
        choose one; Play and Stop are disabled meanwhile (the timer's work too). */
    void updateDeviceMessage();

    const juce::Label& getNoDeviceLabel() const noexcept { return noDeviceLabel; }

private:
    void buttonClicked (juce::Button* button) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void timerCallback() override
    {
        updatePositionLabels();
        updateDeviceMessage();
    }

    /** Sizes the component to the editor as shown (after its GUI scale) plus the border, or to
        the most the work area leaves when that is smaller; the editor scrolls in the frame. */
    void wrapEditor();
    void fitEditorToFrame();
    void setWindowBoundsByUser (juce::Rectangle<int> bounds);

    StandaloneWindow& owner;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool keepEditorSize = false;
    bool resizingByUser = false;

    // The editor sits at the holder's origin; the holder takes the editor's size as shown and
    // scrolls in the view, which fills the frame.
    juce::Component editorHolder;
    juce::Viewport editorView;

    juce::TextButton optionsButton{"Options"};
    juce::Label timeSignatureLabel{{}, "x/x"}, tempoLabel{{}, "x BPM"}, barLabel{{}, "x."},
        beatLabel{{}, "x."}, fractionLabel{{}, "x."};
    juce::TextButton playButton{"Play"}, stopButton{"Stop"}, centreButton{"Centre"}, sizeButton{"Size"};
    juce::Label noDeviceLabel{
        {}, "No audio output, so nothing plays: choose one in Options > Audio/MIDI Settings"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneContentComponent)
};
} // namespace tarnwick
