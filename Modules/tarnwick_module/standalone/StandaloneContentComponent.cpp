/*
 * Shows the processor's editor in a scrolling view inside a frame, below a strip of transport
 * controls, and keeps the sizes of editor and frame in step. A change of the editor arrives
 * through componentMovedOrResized, and wrapEditor then fits the frame around it. A resize by the
 * user goes the other way: resized() hands the size to fitEditorToFrame, then wraps what the
 * editor accepted. Two flags steer this: resizingByUser lets a frame size reach the editor, and
 * keepEditorSize stops wrapEditor's own resize from starting another round.
 */
namespace tarnwick
{
StandaloneContentComponent::StandaloneContentComponent (StandaloneWindow& window)
    : owner (window)
{
    // The holder must already have a processor here, as the pointer is used unchecked. The editor
    // is owned by this component from now on, whichever kind is made.
    auto& processor = *owner.getHolder().getProcessor();
    editor.reset (processor.hasEditor() ? processor.createEditorIfNeeded()
                                        : new juce::GenericAudioProcessorEditor (processor));
    editor->addComponentListener (this);
    editorHolder.addAndMakeVisible (*editor);
    editorView.setViewedComponent (&editorHolder, false);
    // Clicks in the editor leave the keyboard focus where they did before it scrolled.
    editorView.setWantsKeyboardFocus (false);
    addAndMakeVisible (editorView);
    // Needs the editor in its holder and the holder in the view. It sets this component's first
    // size, which also runs resized() and lays out the strip.
    wrapEditor();

    for (auto* button : {&optionsButton, &playButton, &stopButton, &centreButton, &sizeButton})
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    for (auto* label : {&timeSignatureLabel, &tempoLabel, &barLabel, &beatLabel, &fractionLabel})
        addAndMakeVisible (label);

    // The three boxes overlap, but their texts end at their right edges, x 190, 205 and 230, so
    // bar, beat and fraction read as one position.
    for (auto* label : {&barLabel, &beatLabel, &fractionLabel})
        label->setJustificationType (juce::Justification::centredRight);

    addChildComponent (noDeviceLabel);
    noDeviceLabel.setMinimumHorizontalScale (0.5f);
    updateDeviceMessage();

    startTimer (33);
}

StandaloneContentComponent::~StandaloneContentComponent()
{
    // The listener goes first, so that nothing the editor does while it is taken down calls
    // wrapEditor. The processor must hear of the deletion while the editor still exists, since it
    // keeps a pointer to its active editor.
    editor->removeComponentListener (this);

    if (auto* processor = owner.getHolder().getProcessor())
        processor->editorBeingDeleted (editor.get());

    editor = nullptr;
}

void StandaloneContentComponent::resized()
{
    optionsButton.setBounds (0, 0, 60, 20);
    timeSignatureLabel.setBounds (70, 0, 30, 20);
    tempoLabel.setBounds (100, 0, 40, 20);
    barLabel.setBounds (160, 0, 30, 20);
    beatLabel.setBounds (175, 0, 30, 20);
    fractionLabel.setBounds (200, 0, 30, 20);
    playButton.setBounds (250, 0, 50, 20);
    stopButton.setBounds (300, 0, 50, 20);
    centreButton.setBounds (350, 0, 50, 20);
    sizeButton.setBounds (400, 0, 50, 20);
    // A frame narrower than 460 gives the label a width of 0 instead of a negative one.
    noDeviceLabel.setBounds (460, 0, juce::jmax (0, getWidth() - 460), 20);
    editorView.setBounds (getLocalBounds().reduced (border));

    if (editor == nullptr || keepEditorSize)
        return;

    // A size the user gave goes to the editor; any other (a new window border, a size the
    // display or the window system imposed) leaves the editor alone and the frame wraps it again.
    if (resizingByUser)
        fitEditorToFrame();

    // Needed even after fitEditorToFrame: when the editor's limits leave its size unchanged, no
    // listener call comes, and the frame would keep a size that does not match the editor.
    wrapEditor();
}

void StandaloneContentComponent::fitEditorToFrame()
{
    // The editor takes what the frame gives, through its own limits.
    const auto scale = getEditorScale();
    const auto wanted = getLocalBounds().reduced (border);
    // At scale 1.5, a frame with 900 x 600 inside its border asks the editor for 600 x 400.
    auto bounds = editor->getBounds().withSize (juce::roundToInt ((float)wanted.getWidth() / scale),
                                                juce::roundToInt ((float)wanted.getHeight() / scale));

    // The huge area and the four false flags leave the size limits to decide, with no edge treated
    // as dragged. An editor without a constrainer takes the size as it is.
    if (auto* constrainer = editor->getConstrainer())
        constrainer->checkBounds (bounds, editor->getBounds(), {0, 0, 100000, 100000}, false, false, false,
                                  false);

    editor->setSize (bounds.getWidth(), bounds.getHeight());
}

// The lower bound of 0.01 keeps callers that divide by the scale from dividing by zero. Without an
// editor the factor is 1.
float StandaloneContentComponent::getEditorScale() const
{
    // The framework scales an editor by a pure scale transform, so its x scale is the factor.
    return editor != nullptr ? juce::jmax (0.01f, editor->getTransform().mat00) : 1.0f;
}

void StandaloneContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ThemeColourIds::backgroundColourId, true));
    g.setColour (juce::Colours::white);
    const auto* processor = owner.getHolder().getProcessor();
    g.drawText (processor != nullptr && processor->isMidiEffect() ? "Midi Effect" : "Audio Plugin",
                juce::Rectangle<int> (0, 40, getWidth(), 50), juce::Justification::centred);
}

juce::PopupMenu StandaloneContentComponent::createOptionsMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Audio/MIDI Settings...");
    menu.addSeparator();
    menu.addItem (2, "Save current state...");
    menu.addItem (3, "Load a saved state...");
    menu.addSeparator();
    menu.addItem (4, "Reset to default state");
    return menu;
}

// Takes the ids given out by createOptionsMenu, so both must change together. A menu closed
// without a choice reports 0, which falls to the default and does nothing.
void StandaloneContentComponent::handleMenuResult (int itemId)
{
    auto& holder = owner.getHolder();

    switch (itemId)
    {
        case 1:
            holder.showDeviceSettings();
            break;
        case 2:
            holder.chooseStateFileToSave();
            break;
        case 3:
            holder.chooseStateFileToLoad();
            break;
        case 4:
            // This component may be gone when the call returns, so nothing after it may touch a
            // member.
            owner.resetToDefaults();
            break;
        default:
            break;
    }
}

void StandaloneContentComponent::buttonClicked (juce::Button* button)
{
    auto& playhead = owner.getHolder().getPlayhead();

    if (button == &optionsButton)
    {
        // The reset to defaults replaces this component, so the result may arrive after it has gone.
        createOptionsMenu().showMenuAsync (
            juce::PopupMenu::Options().withMousePosition(),
            [safe = juce::Component::SafePointer<StandaloneContentComponent> (this)] (int id)
            {
                if (safe != nullptr)
                    safe->handleMenuResult (id);
            });
    }
    else if (button == &playButton)
    {
        playhead.play();
    }
    else if (button == &stopButton)
    {
        playhead.stop();
    }
    else if (button == &centreButton)
    {
        // Centres on the whole display, then moves or shrinks the window to fit the part free of
        // task bars. This does not count as a resize by the user, so the editor keeps its size
        // even if the window shrinks.
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            owner.setBounds (owner.getBounds()
                                 .withCentre (display->totalArea.getCentre())
                                 .constrainedWithin (display->userArea));
    }
    else if (button == &sizeButton)
    {
        setWindowBoundsByUser (owner.getBounds().withSize (1434, 1044));
    }
}

void StandaloneContentComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    // Whoever changed the editor (its own resize corner, a new GUI scale, a restored size), the
    // window follows it.
    wrapEditor();
}

void StandaloneContentComponent::setWindowBoundsByUser (juce::Rectangle<int> bounds)
{
    // The flag holds only during this call, so setBounds has to reach resized() before it returns.
    // The setter puts the old value back, so a call during a drag does not end the drag's own
    // setting.
    const juce::ScopedValueSetter<bool> byUser (resizingByUser, true);
    owner.setBounds (bounds.constrainedWithin (owner.getWorkArea()));
}

void StandaloneContentComponent::wrapEditor()
{
    if (editor == nullptr)
        return;

    // The editor's own size is before its GUI scale; the window shows it as scaled.
    if (editor->getPosition() != juce::Point<int>())
        editor->setTopLeftPosition (0, 0);

    // These bounds include the editor's transform: 600 x 400 at scale 1.5 is shown as 900 x 600.
    const auto shown = editor->getBoundsInParent();
    editorHolder.setSize (shown.getWidth(), shown.getHeight());

    const auto most = owner.getContentComponentBorder().subtractedFrom (owner.getWorkArea());
    // setSize runs resized(), which returns early while this is set. Otherwise a frame cut down to
    // the display could shrink the editor during a drag, and wrapping would call itself again.
    const juce::ScopedValueSetter<bool> keep (keepEditorSize, true);
    // Where the work area leaves 1270 for the content and the editor is shown 1434 wide, the frame
    // becomes 1270 wide and the view scrolls the rest.
    setSize (juce::jmin (shown.getWidth() + 2 * border, most.getWidth()),
             juce::jmin (shown.getHeight() + 2 * border, most.getHeight()));
}

void StandaloneContentComponent::updateDeviceMessage()
{
    // Without an audio device the processor is never called, so Play would do nothing.
    const auto hasDevice = owner.getHolder().getDeviceManager().getCurrentAudioDevice() != nullptr;
    noDeviceLabel.setVisible (!hasDevice);
    playButton.setEnabled (hasDevice);
    stopButton.setEnabled (hasDevice);
}

void StandaloneContentComponent::updatePositionLabels()
{
    auto* playHead = owner.getHolder().getProcessor() != nullptr
                         ? owner.getHolder().getProcessor()->getPlayHead()
                         : nullptr;
    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();

    if (!position.hasValue())
        return;

    const auto signature = position->getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature{});
    timeSignatureLabel.setText (juce::String (signature.numerator) + "/"
                                    + juce::String (signature.denominator),
                                juce::dontSendNotification);
    tempoLabel.setText (juce::String (position->getBpm().orFallback (0.0)) + " BPM",
                        juce::dontSendNotification);

    const auto quarters = position->getPpqPosition().orFallback (0.0);
    // In 4/4, 9.25 quarters give whole 9: beat 9 % 4 + 1 = 2, bar 9 / 4 + 1 = 3. Both count from
    // 1.
    const auto whole = (juce::int64)std::floor (quarters);
    beatLabel.setText (juce::String (whole % 4 + 1) + ".", juce::dontSendNotification);
    barLabel.setText (juce::String (whole / 4 + 1) + ".", juce::dontSendNotification);
    // The cast cuts off instead of rounding, so the fraction never reaches 1000. The padding keeps
    // three digits: 0.0625 gives 62, shown as 062.
    fractionLabel.setText (
        juce::String ((int)((quarters - std::floor (quarters)) * 1000.0)).paddedLeft ('0', 3),
        juce::dontSendNotification);
}

juce::String StandaloneContentComponent::getPositionText() const
{
    // Reads the labels, not the playhead, so it gives what was last displayed. The bar and beat
    // texts bring their own dots, as in "4/4 96.5 BPM 3.2.250".
    return timeSignatureLabel.getText() + " " + tempoLabel.getText() + " " + barLabel.getText()
           + beatLabel.getText() + fractionLabel.getText();
}
} // namespace tarnwick
