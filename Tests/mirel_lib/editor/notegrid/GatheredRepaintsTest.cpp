#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** Stands in for the window: records the areas that reach it. */
struct RecordedRepaints : public juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return false; }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    std::vector<juce::Rectangle<int>> areas;
};
} // namespace

TEST (GatheredRepaints, AFewAreasReachTheWindowAtOnceAndManyAsFewAfterTheMessage)
{
    juce::Component window, grid, note;
    auto* reached = new RecordedRepaints();
    window.setCachedComponentImage (reached);
    window.setSize (1000, 100);
    window.setVisible (true);
    grid.setBounds (0, 0, 1000, 100);
    grid.setCachedComponentImage (new mirel::GatheredRepaints (grid));
    note.setBounds (0, 0, 1000, 100);
    window.addAndMakeVisible (grid);
    grid.addAndMakeVisible (note);
    riffloom::test::pumpMessages();
    reached->areas.clear();

    // A small edit is painted as soon as without gathering, not a message later.
    note.repaint (10, 10, 5, 5);
    note.repaint (20, 10, 5, 5);
    EXPECT_EQ (reached->areas.size(), 2u);
    riffloom::test::pumpMessages();
    EXPECT_EQ (reached->areas.size(), 2u);

    // A whole-phrase gesture: a few go on, the rest once, as the one area around them.
    reached->areas.clear();
    constexpr int many = 1000;
    for (int i = 0; i < many; ++i)
        note.repaint (i, 0, 1, 100);

    constexpr auto atOnce = (size_t)mirel::GatheredRepaints::mostSeparateAreas - 1;
    EXPECT_EQ (reached->areas.size(), atOnce);
    riffloom::test::pumpMessages();
    ASSERT_EQ (reached->areas.size(), atOnce + 1);
    EXPECT_EQ (reached->areas.back(), juce::Rectangle<int> ((int)atOnce, 0, many - (int)atOnce, 100));

    // The next message counts afresh.
    note.repaint (500, 10, 5, 5);
    EXPECT_EQ (reached->areas.size(), atOnce + 2);
}
