// Dialogs: the saved background, the caption colours of stacked dialogs,
// the close box, dragging, and the MFRAME effects.
#include <string>

#include "gui/guisub1.h"
#include "gui/support_gui.h"
#include "pc/clock.h"
#include "pc/grx.h"

namespace {

using GuiDialog = GuiTest;

// Mother 0 leaves the dialog created but unattached, so nothing opens until open_dialog.
int make_dialog(int x1, int y1, int x2, int y2, const char* caption) {
    const int dialog = GuiTest::make(kClassDialog, 0, x1, y1, x2, y2);
    GUI_SetText(dialog, caption);
    return dialog;
}

// Attaching to the root (handle 1) is what puts the dialog on the stack and makes it SuperClassID;
// showing it then draws it.
void open_dialog(int dialog) {
    GUI_Attach(1, dialog);
    GUI_Show(dialog);
}

// Attaching to mother 0 takes the dialog off the stack; the erase then puts the saved background
// back.
void close_dialog(int dialog) {
    GUI_Attach(0, dialog);
    GUI_Erase(dialog);
}

// Samples the caption bar near its right end, clear of the text of a short caption: a dialog at
// 100, 200 to 540, 300 is read at (534, 205). The corners come from obj, so a moved dialog is read
// at its new place.
int caption_colour(int dialog) { return pixel(obj[dialog].x2 - 6, obj[dialog].y1 + 5); }

}  // namespace

TEST_F(GuiDialog, OpeningAndClosingGivesTheScreenBackByteForByte) {
    fill_pattern();
    const std::vector<uint8_t> before = whole_screen();
    const int dialog = make_dialog(100, 200, 540, 300, "Edit");
    make(kClassButton, dialog, 120, 250, 200, 280);
    open_dialog(dialog);
    EXPECT_NE(whole_screen(), before);
    EXPECT_EQ(caption_colour(dialog), 12);
    close_dialog(dialog);
    EXPECT_EQ(whole_screen(), before);
    // The saved background must be given up on closing, not only copied back.
    EXPECT_EQ(obj[dialog].back, nullptr);
}

TEST_F(GuiDialog, OnlyTheTopDialogHasTheActiveCaption) {
    fill_pattern();
    const std::vector<uint8_t> before = whole_screen();
    const int first = make_dialog(50, 50, 400, 300, "First");
    // The two overlap, but the first caption's sample point (394, 55) lies outside the second
    // dialog, so both colours can be read while stacked.
    const int second = make_dialog(300, 200, 600, 400, "Second");
    open_dialog(first);
    open_dialog(second);
    EXPECT_EQ(caption_colour(first), 1);
    EXPECT_EQ(caption_colour(second), 12);
    // Closed in reverse order, since each saved background holds what was on the screen when that
    // dialog opened.
    close_dialog(second);
    EXPECT_EQ(caption_colour(first), 12);
    EXPECT_EQ(SuperClassID, first);
    close_dialog(first);
    EXPECT_EQ(whole_screen(), before);
}

TEST_F(GuiDialog, ShowingTheMainWindowRedrawsTheOpenDialogsOnTop) {
    const int first = make_dialog(50, 50, 400, 300, "First");
    const int second = make_dialog(300, 200, 600, 400, "Second");
    GUI_Show(1);
    open_dialog(first);
    open_dialog(second);
    const std::vector<uint8_t> stacked = whole_screen();
    // Wiping the screen first means the match can only come from a full redraw of the plate and
    // both dialogs, in stacking order.
    GrClearScreen(4);
    GUI_Show(1);
    EXPECT_EQ(whole_screen(), stacked);
}

TEST_F(GuiDialog, AHundredAndFirstDialogIsNotOpened) {
    // Attaching alone fills the stack; nothing needs to be drawn.
    for (int i = 0; i < kDialogStack; ++i) GUI_Attach(1, make_dialog(0, 0, 10, 10, ""));
    const int last_open = SuperClassID;
    const int extra = make_dialog(0, 0, 10, 10, "");
    GUI_Attach(1, extra);
    EXPECT_EQ(SuperClassID, last_open);
    // A refused dialog keeps mother 0 and the top of the stack stays as it was.
    EXPECT_EQ(GUI_GetMother(extra), 0);
    GUI_Attach(0, last_open);
    // With the top dialog gone, one below it takes over.
    EXPECT_NE(SuperClassID, 0);
}

TEST_F(GuiDialog, TheCloseBoxTellsTheFunctionOnlyOfAClick) {
    struct Case {
        const char* script;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"wait 30\nup\n", {kKindCloseBox}},
        {"wait 30\nmove 300 150\nwait 30\nup\n", {}},  // slid off before the release
    };
    for (const Case& c : cases) {
        // The cases share one test, so calls from the previous case must go.
        gui_calls.clear();
        const int dialog = make_dialog(100, 100, 400, 200, "Box");
        open_dialog(dialog);
        // The button is already down on the close box when G_Execute starts; the script only
        // supplies what follows, up to the release.
        pointer(115, 111, true);
        script(c.script);
        G_Execute(dialog);
        std::vector<int> kinds;
        for (const GuiCall& call : gui_calls) kinds.push_back(call.kind);
        EXPECT_EQ(kinds, c.kinds) << c.script;
        EXPECT_EQ(pixel(104, 110), 15) << "the box is raised again";
        pointer(0, 0, false);
        close_dialog(dialog);
    }
}

TEST_F(GuiDialog, ADragDroppedInPlaceChangesNothingAndStillTellsTheFunction) {
    fill_pattern();
    const int dialog = make_dialog(100, 100, 400, 200, "Drag me");
    open_dialog(dialog);
    const std::vector<uint8_t> before = whole_screen();
    pointer(200, 110, true);
    // The pointer goes 50 pixels right and down, then back to where it was pressed, so the final
    // offset is zero.
    script("wait 30\nmove 250 160\nwait 30\nmove 200 110\nwait 30\nup\n");
    G_Execute(dialog);
    EXPECT_EQ(whole_screen(), before);
    ASSERT_EQ(gui_calls.size(), 1u);
    EXPECT_EQ(gui_calls[0].kind, kKindTitleBar);
    EXPECT_EQ(obj[dialog].x1, 100);
}

TEST_F(GuiDialog, ADragElsewhereMovesTheTreeAndRestoresTheOldPlace) {
    fill_pattern();
    const std::vector<uint8_t> under = whole_screen();
    const int dialog = make_dialog(100, 100, 400, 200, "");  // no caption: a press anywhere drags
    const int button = make(kClassButton, dialog, 120, 150, 180, 180);
    open_dialog(dialog);
    const std::vector<uint8_t> drawn = region(100, 100, 400, 200);
    pointer(300, 130, true);
    // From (300, 130) to (350, 230) is an offset of +50, +100: the dialog's corner goes from (100,
    // 100) to (150, 200), and the button's x1 from 120 to 170 and y2 from 180 to 280.
    script("wait 30\nmove 350 230\nwait 30\nup\n");
    G_Execute(dialog);
    ASSERT_EQ(gui_calls.size(), 1u);
    EXPECT_EQ(gui_calls[0].kind, kKindTitleBar);
    EXPECT_EQ(obj[dialog].x1, 150);
    EXPECT_EQ(obj[dialog].y1, 200);
    EXPECT_EQ(obj[button].x1, 170);
    EXPECT_EQ(obj[button].y2, 280);
    EXPECT_EQ(region(150, 200, 450, 300), drawn) << "drawn again at the new place";
    // Stops at row 199 because the moved dialog covers part of the old place from row 200 down.
    EXPECT_EQ(region(100, 100, 400, 199), region_of(under, 100, 100, 400, 199)) << "the old place came back";
    close_dialog(dialog);
    // This holds only if the move also saved a fresh background at the new place.
    EXPECT_EQ(whole_screen(), under) << "closing restores the screen under the new place";
}

class GuiDialogEffects : public GuiTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GuiDialogEffects, MframeAddsFramesAndAPointerGlideThatLeaveNoTrace) {
    const bool effects = GetParam();
    set_config(effects ? "MFRAME=YES" : "MFRAME=yes");  // only the exact text switches them on
    fill_pattern();
    const std::vector<uint8_t> under = whole_screen();
    const int dialog = make_dialog(100, 200, 540, 300, "Edit");
    // Starts the pointer away from the dialog's centre, so a glide shows up as a changed position.
    pointer(10, 10, false);
    GM();  // its calibration is not part of what is measured
    const uint64_t start = clock_now_us();
    open_dialog(dialog);
    const uint64_t opening = clock_now_us() - start;
    int x = 0, y = 0;
    MouseWait(&x, &y);
    if (effects) {
        // The glide ends at the dialog's centre: (100 + 540) / 2 = 320 and (200 + 300) / 2 = 250.
        EXPECT_EQ(x, 320);
        EXPECT_EQ(y, 250);
        // 99 + 100 = 199 delays of over 1500 us on average, so more than 298500 us in all.
        EXPECT_GT(opening, 199u * 1500u) << "99 frames and 100 glide steps of a short delay each";
    } else {
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 10);
        EXPECT_LT(opening, 20000u);
    }
    const std::vector<uint8_t> shown = whole_screen();
    close_dialog(dialog);
    EXPECT_EQ(whole_screen(), under);
    // The same dialog drawn without any effect gives the same screen.
    const int plain = make_dialog(100, 200, 540, 300, "Edit");
    // Draws straight onto the restored pattern, bypassing open_dialog; a frame left behind by the
    // animated opening would make the two screens differ.
    GIN_DIALOG(plain, 4);
    EXPECT_EQ(whole_screen(), shown);
}

INSTANTIATE_TEST_SUITE_P(Mframe, GuiDialogEffects, ::testing::Bool());
