#pragma once

namespace mirel
{
/** Shows a component's pop-up menus and tells whether one of them is under way: open, or chosen
    from with the choice not yet carried out. The framework hands a choice over from later
    messages (the menu's callback, then an item's own action), so an owner that reloads what the
    menus act on waits while one is under way: the choice then lands on what the user saw when the
    menu opened.

    Message thread only. */
class MenuTracker
{
public:
    MenuTracker() = default;

    /** Shows menu asynchronously; onResult gets the chosen item id (0 when it was dismissed). */
    void show (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
               std::function<void (int)> onResult = {});

    bool isMenuUnderWay() const noexcept { return *menusUnderWay > 0; }

private:
    std::shared_ptr<int> menusUnderWay = std::make_shared<int> (0);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuTracker)
};
} // namespace mirel
