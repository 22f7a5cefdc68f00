// The scroll: thumb size and place, the arrows with their auto-repeat in
// virtual time, and dragging the thumb.
#include <algorithm>
#include <string>

#include "base/kwait.h"
#include "gui/guisub2.h"
#include "gui/support_gui.h"
#include "pc/clock.h"
#include "pc/grx.h"

namespace {

using GuiScroll = GuiTest;

// The left, top and right edges shared by the scrolls here. Each arrow end takes 18 rows, so a
// track of inner length 143 runs from row 68 to row 211, and the bottom edge is 50 + 143 + 36 =
// 229, written below as kY1 + 179.
constexpr int kX1 = 400, kY1 = 50, kX2 = 418;

// A scroll whose track has the inner length `length`.
int make_scroll(int length, int position, int total, int page) {
    const int scroll = GuiTest::make(kClassScroll, 1, kX1, kY1, kX2, kY1 + length + 36);
    GUI_SetPara(scroll, position, total, page, 0);
    return scroll;
}

int position_of(int scroll) { return obj[scroll].para1; }

// The rows of the track where the thumb's light top and dark bottom lie.
std::pair<int, int> thumb_rows(int scroll) {
    // Stays -1 when the colour is not found, which no expected row can equal. The top is the first
    // light row and the bottom the last dark one.
    int top = -1, bottom = -1;
    for (int y = kY1 + 18; y <= obj[scroll].y2 - 18; ++y) {
        if (pixel(kX1 + 5, y) == 15 && top < 0) top = y;
        if (pixel(kX1 + 5, y) == 13) bottom = y;
    }
    return {top, bottom};
}

}  // namespace

TEST_F(GuiScroll, TheThumbStandsForPageAndPosition) {
    struct Case {
        int length, position, total, page, offset, thumb;
    };
    // Offsets and sizes are shares of the length, rounded down: 143 * 23 / 33 gives 99 and 143 *
    // 10 / 33 gives 43. In the last case page 9 counts as 5 of 5, so the thumb fills all 100.
    const Case cases[] = {
        {143, 23, 33, 10, 99, 43},
        {143, 0, 33, 10, 0, 43},
        {89, 31, 32, 1, 86, 2},
        {100, 0, 5, 9, 0, 100},  // the page is lowered to the total
    };
    for (const Case& c : cases) {
        const int scroll = make_scroll(c.length, c.position, c.total, c.page);
        GI_Show(scroll);
        const auto [top, bottom] = thumb_rows(scroll);
        EXPECT_EQ(top, kY1 + 18 + c.offset) << c.total << "/" << c.page;
        EXPECT_EQ(bottom - top, c.thumb) << c.total << "/" << c.page;
        // The lowered page is stored in the object itself, not just used for drawing.
        EXPECT_LE(obj[scroll].para3, c.total);
        // Takes the scroll away from window 1, so that the next case does not share its place with
        // this one.
        GUI_Attach(0, scroll);
    }
}

TEST_F(GuiScroll, AScrollOfNothingShowsAnEmptyTrackAndIgnoresPresses) {
    const int scroll = make_scroll(143, 0, 0, 10);
    GI_Show(scroll);
    // Columns 401 to 417 and rows 68 to 211, all in the track's colour 14: no thumb pixel at all.
    EXPECT_EQ(count_color(kX1 + 1, kY1 + 18, kX2 - 1, obj[scroll].y2 - 18, 14), 17 * 144);
    pointer(kX1 + 9, obj[scroll].y2 - 8, true);
    script("wait 30\nup\n");
    G_Execute(scroll);
    EXPECT_EQ(position_of(scroll), 0);
    EXPECT_TRUE(gui_calls.empty());
}

TEST_F(GuiScroll, AnArrowAtItsEndDoesNothing) {
    struct Case {
        int position, arrow_y;
    };
    // The last position is total less page, 33 - 10 = 23, so the lower arrow has nothing left to
    // do there, nor has the upper one at 0.
    for (const Case& c : {Case{0, kY1 + 8}, Case{23, kY1 + 179 - 8}}) {
        gui_calls.clear();
        const int scroll = make_scroll(143, c.position, 33, 10);
        GI_Show(scroll);
        pointer(kX1 + 9, c.arrow_y, true);
        script("wait 30\nup\n");
        G_Execute(scroll);
        EXPECT_EQ(position_of(scroll), c.position);
        EXPECT_TRUE(gui_calls.empty());
        pointer(0, 0, false);
        GUI_Attach(0, scroll);
    }
}

// The release is scripted far later than 23 steps need, so the arrow stops at the end of the range
// and not because of the button.
TEST_F(GuiScroll, HoldingAnArrowStepsOnceThenPausesThenRepeatsToTheEnd) {
    k_wait(0);
    const int scroll = make_scroll(143, 0, 33, 10);
    GI_Show(scroll);
    pointer(kX1 + 9, kY1 + 179 - 8, true);
    const uint64_t start = clock_now_us();
    script("wait 3000\nup\n");
    G_Execute(scroll);
    EXPECT_EQ(position_of(scroll), 23);
    ASSERT_EQ(gui_calls.size(), 23u) << "one call per step";
    // The pause is 60 turns of two short delays and a mouse poll.
    const uint64_t pause = gui_calls[1].time_us - gui_calls[0].time_us;
    EXPECT_GE(pause, 200000u);
    // The limits are relative to the measured pause, so they do not depend on the exact length of
    // a delay.
    EXPECT_LT(gui_calls[0].time_us - start, pause / 10) << "the first step comes at once";
    // Starts at 2 because the gap between calls 0 and 1 is the pause itself.
    for (size_t i = 2; i < gui_calls.size(); ++i) {
        EXPECT_LT(gui_calls[i].time_us - gui_calls[i - 1].time_us, pause / 10) << "repeats without the pause";
    }
    EXPECT_EQ(pixel(kX1 + 1, obj[scroll].y2 - 16), 15) << "the arrow is raised again";
}

// Leaves out the k_wait(0) that the neighbouring tests make first; the pause must reach the same
// lower limit.
TEST_F(GuiScroll, AnApplicationThatNeverCalibratedTheDelayStillGetsThePause) {
    const int scroll = make_scroll(143, 0, 33, 10);
    GI_Show(scroll);
    pointer(kX1 + 9, kY1 + 179 - 8, true);
    script("wait 3000\nup\n");
    G_Execute(scroll);
    ASSERT_GE(gui_calls.size(), 2u);
    EXPECT_GE(gui_calls[1].time_us - gui_calls[0].time_us, 200000u);
}

// Calls the arrow's press routine directly to see its result: 1 for a release on the button, 0 for
// leaving it, -1 when the press was not taken. Leaving comes only after the long wait, so all 23
// steps are already done by then.
TEST_F(GuiScroll, AnArrowPressEndsByReleaseOrByLeaving) {
    struct Case {
        int start_y;
        const char* script;
        int result, position;
    };
    const Case cases[] = {
        {kY1 + 179 - 8, "wait 100\nup\n", 1, 1},  // released during the pause
        {kY1 + 179 - 8, "wait 3000\nmove 409 300\nwait 30\nup\n", 0, 23},
        {kY1 + 179 - 16, "wait 30\nup\n", -1, 0},  // on the button's edge
    };
    k_wait(0);
    for (const Case& c : cases) {
        gui_calls.clear();
        const int scroll = make_scroll(143, 0, 33, 10);
        GI_Show(scroll);
        pointer(kX1 + 9, c.start_y, true);
        script(c.script);
        EXPECT_EQ(GON_ScrPushCo(scroll, kX1, kY1 + 179 - 16, kX2, kY1 + 179, +1), c.result) << c.script;
        EXPECT_EQ(position_of(scroll), c.position) << c.script;
        // Each case starts at position 0, so steps made and position reached are the same number.
        EXPECT_EQ(gui_calls.size(), static_cast<size_t>(c.position)) << "one call per step";
        pointer(0, 0, false);
        GUI_Attach(0, scroll);
    }
}

TEST_F(GuiScroll, DraggingTheThumbToTheBottomGivesTheLastPosition) {
    struct Case {
        int length, total, page, expected;
    };
    for (const Case& c : {Case{143, 33, 10, 23}, Case{89, 32, 1, 31}}) {
        gui_calls.clear();
        const int scroll = make_scroll(c.length, 0, c.total, c.page);
        GI_Show(scroll);
        const ScrollGeometry g = gui_scroll_geometry(scroll);
        // Grips the middle of the thumb, but at least one row below its top edge: a thumb of 43 is
        // held at 21, one of 2 at 1.
        const int grip_y = kY1 + 18 + std::max(1, g.thumb / 2);
        pointer(kX1 + 9, grip_y, true);
        // The pointer is held to the track: a move far down stops at its end.
        script("wait 30\nmove 409 470\nwait 30\nmove 500 470\nwait 30\nup\n");
        G_Execute(scroll);
        EXPECT_EQ(position_of(scroll), c.expected) << c.total << "/" << c.page;
        EXPECT_EQ(gui_calls.size(), 1u) << "told once, at the release";
        // Drawing from position 23 would end the thumb at offset 99 + 43 = 142 because of
        // rounding. The track ends at 143, so this also shows that the thumb is not snapped back
        // after the drop.
        EXPECT_EQ(thumb_rows(scroll).second, obj[scroll].y2 - 18) << "left where it was dropped";
        pointer(0, 0, false);
        GUI_Attach(0, scroll);
    }
}

TEST_F(GuiScroll, ThePointerIsFreedAfterADrag) {
    const int scroll = make_scroll(143, 0, 33, 10);
    GI_Show(scroll);
    // Row 88 lies inside the thumb, which covers rows 68 to 111 at position 0, so this press
    // starts a drag.
    pointer(kX1 + 9, kY1 + 18 + 20, true);
    script("wait 30\nup\n");
    G_Execute(scroll);
    // A point far outside the track; if the drag's limits were still in force, the pointer could
    // not be read back there.
    pointer(600, 400, false);
    int x = 0, y = 0;
    MouseWait(&x, &y);
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 400);
}
