// Menus: pull-down layout, cascades, separators, and the one call after a
// cascade has closed level by level.
#include <string>

#include "gui/guimenu.h"
#include "gui/support_gui.h"
#include "pc/clock.h"
#include "pc/grx.h"

namespace {

// Builds one menu tree per test, plays scripted pointer moves against it, and compares the result
// with fixed rectangles, recorded calls and whole-screen snapshots. The fixture keeps a snapshot
// of the bar with no menu open, and each item's function takes another at the moment it is called.
// Comparing the two shows whether closing restored the screen, and whether it did so before the
// call. Input has to be queued before the passes run, since the passes consume it.
struct Rect {
    int x1, y1, x2, y2;
    bool operator==(const Rect&) const = default;
};

Rect rect_of(int handle) { return {obj[handle].x1, obj[handle].y1, obj[handle].x2, obj[handle].y2}; }

// Global because chosen() is a plain function with no access to the fixture. It holds the screen
// of the latest call, so it means something only after a test has seen a call.
std::vector<uint8_t> screen_at_call;
// Takes the snapshot before recording, so it shows what was on the screen when the GUI made the
// call.
int chosen(int handle, int kind) {
    screen_at_call = whole_screen();
    return record_call(handle, kind);
}

// The tree is bar > Menu > (Alpha, separator, Cascade), Cascade > (Deeper, Beta), Deeper >
// (Choice, Other). Handles that no test looks at stay local or are dropped.
class GuiMenu : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The bar starts as the single point (10, 10); its items get their places when it is
        // shown.
        bar = make(kClassMenuBar, 1, 10, 10, 10, 10, nullptr);
        menu = item(bar, "Menu", 14);
        const int first = pulldown(menu);
        alpha = item(first, "Alpha", 15);
        // Made by item() like the rest, so it carries chosen() too, and a separator that acted
        // would show up in gui_calls.
        separator = item(first, "", 15);
        cascade = item(first, "Cascade", 15);
        second = pulldown(cascade);
        deeper = item(second, "Deeper", 15);
        item(second, "Beta", 15);
        third = pulldown(deeper);
        choice = item(third, "Choice", 15);
        item(third, "Other", 15);
        // The background goes in before the bar, and the snapshot comes after it, so `before` has
        // the bar but no pull-down.
        fill_pattern();
        GUI_Show(bar);
        before = whole_screen();
    }

    static int item(int mother, const char* text, int face) {
        const int handle = GUI_Create(kClassMenuItem);
        GUI_SetText(handle, text);
        GUI_SetColor(handle, face, 15, 13);
        GUI_SetFunc(handle, chosen);
        GUI_Attach(mother, handle);
        return handle;
    }
    static int pulldown(int item) {
        const int handle = GUI_Create(kClassPullDown);
        GUI_Attach(item, handle);
        return handle;
    }
    // Runs the main window's passes until the clock reaches `until_us`.
    static void run_until(uint64_t until_us) {
        while (clock_now_us() < until_us) ___GUI_Main();
    }

    int bar = 0, menu = 0, alpha = 0, separator = 0, cascade = 0, second = 0, deeper = 0, third = 0, choice = 0;
    std::vector<uint8_t> before;
};

}  // namespace

// "Menu" is 63 pixels wide and "Go" 47: 8 for each letter plus 31. The second item starts one
// pixel after the first ends.
TEST_F(GuiMenu, BarItemsAreLaidOutSideBySide) {
    const int other = item(bar, "Go", 14);
    GUI_Show(bar);
    EXPECT_EQ(rect_of(menu), (Rect{10, 10, 72, 30}));
    EXPECT_EQ(rect_of(other), (Rect{73, 10, 119, 30}));
}

TEST_F(GuiMenu, ChoosingInTheThirdLevelCallsOneFunctionAfterEveryLevelClosed) {
    pointer(30, 20, true);
    script(
        "wait 30\nup\nwait 30\n"
        "move 40 75\ndown\nwait 30\n"  // Cascade, in the first pull-down
        "move 130 75\nwait 30\n"       // Deeper, in the second
        "move 200 75\nwait 30\nup\n"); // Choice, in the third
    run_until(400000);
    ASSERT_EQ(gui_calls.size(), 1u);
    EXPECT_EQ(gui_calls[0].handle, choice);
    EXPECT_EQ(gui_calls[0].kind, kKindActivated);
    EXPECT_EQ(screen_at_call, before) << "every level erased before the call";
    EXPECT_EQ(whole_screen(), before);
    // Closing must also leave both cascades with mother 0, not just erase them.
    for (const int pulldown : {second, third}) EXPECT_EQ(GUI_GetMother(pulldown), 0);
    // Compact rows of 17 pixels under the bar item; cascades at the right
    // edge of their item, two pixels above it, the first row level with it.
    EXPECT_EQ(rect_of(alpha), (Rect{12, 33, 94, 49}));
    EXPECT_EQ(rect_of(separator), (Rect{12, 50, 94, 66}));
    // Widths follow the longest text, at 8 pixels a letter plus 27: "Cascade" gives 56 + 27 = 83,
    // columns 12 to 94.
    EXPECT_EQ(rect_of(cascade), (Rect{12, 67, 94, 83}));
    EXPECT_EQ(rect_of(second), (Rect{95, 65, 173, 102}));
    EXPECT_EQ(rect_of(deeper), (Rect{97, 67, 171, 83}));
    EXPECT_EQ(rect_of(third), (Rect{172, 65, 250, 102}));
    EXPECT_EQ(rect_of(choice), (Rect{174, 67, 248, 83}));
}

// Alpha can be chosen by the second press only if the first left the pull-down open, so the single
// call from Alpha proves both halves of the name.
TEST_F(GuiMenu, ASeparatorDoesNothingAndLeavesThePullDownOpen) {
    pointer(30, 20, true);
    script(
        "wait 30\nup\nwait 30\n"
        "move 40 58\ndown\nwait 30\nup\nwait 30\n"  // the separator
        "move 40 41\ndown\nwait 30\nup\n");         // Alpha
    run_until(300000);
    ASSERT_EQ(gui_calls.size(), 1u);
    EXPECT_EQ(gui_calls[0].handle, alpha);
    EXPECT_EQ(whole_screen(), before);
}

TEST_F(GuiMenu, APressOutsideTheItemAndItsPullDownClosesWithoutAChoice) {
    pointer(30, 20, true);
    script("wait 30\nup\nwait 30\nmove 500 400\ndown\nwait 30\nup\n");
    run_until(200000);
    EXPECT_TRUE(gui_calls.empty());
    EXPECT_EQ(whole_screen(), before);
}

TEST_F(GuiMenu, ButtonStyleItemsTakeRowsOfTwentyPixels) {
    const int help = item(bar, "Help", 14);
    const int menu_of_help = pulldown(help);
    const int a = item(menu_of_help, "One", 15);
    // Face 11 in place of 15 is the only difference in how this item is made, and it gets rows 50
    // to 69 where its neighbours get 17 rows each.
    const int b = item(menu_of_help, "Two", 11);
    const int c = item(menu_of_help, "Three", 15);
    GUI_Show(bar);
    // Read after GUI_Show, which lays the new item out on the bar.
    const int help_x = rect_of(help).x1;
    GON_M_att(help);
    GIN_MenuY(menu_of_help, 1);
    EXPECT_EQ(rect_of(a), (Rect{help_x + 2, 33, help_x + 68, 49}));
    EXPECT_EQ(rect_of(b), (Rect{help_x + 2, 50, help_x + 68, 69}));
    EXPECT_EQ(rect_of(c), (Rect{help_x + 2, 70, help_x + 68, 86}));
    EXPECT_EQ(rect_of(menu_of_help), (Rect{help_x, 31, help_x + 70, 88}));
    // Opened by hand, without the main window's passes, so it is also closed by hand, in the
    // reverse order.
    GUI_Erase(menu_of_help);
    GON_M_unatt(help);
}
