#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

TEST (FrameEditor, BarsAndContentAreaFollowTheWindowSize)
{
    EditorFixture fixture ({"Alpha", "Beta"});
    FrameTestEditor editor (*fixture.processor);
    editor.setSize (1244, 935);

    EXPECT_EQ (editor.topBar.getBounds(), juce::Rectangle<int> (0, 0, 1244, 38));
    EXPECT_EQ (editor.tooltipBar.getBounds(), juce::Rectangle<int> (0, 905, 1244, 30));
    EXPECT_EQ (editor.contentBounds, juce::Rectangle<int> (0, 38, 1244, 867));
    EXPECT_EQ (editor.presetBrowser.getBounds(), editor.contentBounds);
    EXPECT_FALSE (editor.presetBrowser.isVisible());
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('a')));
}
