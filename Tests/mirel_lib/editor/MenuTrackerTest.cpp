#include "GuiTestSupport.h"
#include "OpenMenus.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

// A menu under way holds back the reloads of its owner, so every way a menu ends must end it too,
// also one that never opens.
TEST (MenuTracker, AMenuIsUnderWayUntilItsChoiceIsCarriedOutAndNoLongerOnceItEnds)
{
    if (!hasDisplayOfItsOwn())
        GTEST_SKIP() << "opens real menus: needs an X server of its own (RIFFLOOM_OWN_DISPLAY)";

    const FocusedWindow focus;
    mirel::MenuTracker menus;
    std::vector<int> results;
    const auto record = [&results] (int result) { results.push_back (result); };

    // Empty: the framework opens no window and never calls back.
    menus.show (juce::PopupMenu(), {}, record);
    pumpMessages();
    EXPECT_FALSE (menus.isMenuUnderWay());
    EXPECT_TRUE (results.empty());

    // Dismissed.
    juce::PopupMenu menu;
    menu.addItem (1, "One");
    menus.show (menu, {}, record);
    EXPECT_TRUE (menus.isMenuUnderWay());
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
    EXPECT_FALSE (menus.isMenuUnderWay());
    EXPECT_EQ (results, std::vector<int>{0});

    // An item's own action comes after the menu's callback: the menu is under way until it has run.
    auto acted = false;
    juce::PopupMenu withAction;
    withAction.addItem ("Act",
                        [&]
                        {
                            EXPECT_TRUE (menus.isMenuUnderWay()) << "while the choice is carried out";
                            acted = true;
                        });
    menus.show (withAction, {});
    ASSERT_TRUE (chooseInOpenMenu ({"Act"}));
    EXPECT_TRUE (menus.isMenuUnderWay());
    pumpMessages();
    EXPECT_TRUE (acted);
    EXPECT_FALSE (menus.isMenuUnderWay());
}
