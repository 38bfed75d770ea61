namespace mirel
{
namespace
{
    /** Held by a menu's callback, which the framework destroys once it has run, or unrun when the
        menu could not open. The menu counts as done only after what its choice has posted already
        (an item's own action) has been handled. */
    struct MenuUnderWay
    {
        explicit MenuUnderWay (std::shared_ptr<int> counter)
            : count (std::move (counter))
        {
            ++*count;
        }

        ~MenuUnderWay()
        {
            juce::MessageManager::callAsync ([counter = count] { --*counter; });
        }

        std::shared_ptr<int> count;

        JUCE_DECLARE_NON_COPYABLE (MenuUnderWay)
    };
} // namespace

void MenuTracker::show (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                        std::function<void (int)> onResult)
{
    menu.showMenuAsync (options,
                        [underWay = std::make_shared<MenuUnderWay> (menusUnderWay),
                         onResult = std::move (onResult)] (int result)
                        {
                            if (onResult)
                                onResult (result);
                        });
}
} // namespace mirel
