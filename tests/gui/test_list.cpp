// The list: strips and rows, the press bands, and moving the window by one
// row with a screen copy.
#include <cstdio>

#include "gui/support_gui.h"
#include "pc/grx.h"

namespace {

using GuiList = GuiTest;

constexpr int kX1 = 100, kY1 = 50, kX2 = 300;

int make_list(int count, int top, int visible) {
    const int list = GuiTest::make(kClassList, 1, kX1, kY1, kX2, kY1 + 18 * visible);
    for (int row = 0; row < kListRows; ++row) {
        char text[16];
        std::snprintf(text, sizeof text, "row %d", row);
        GUI_SetList(list, row, text);
    }
    GUI_SetPara(list, top, count, visible, -1);
    return list;
}

// A strip's inside holds letters when some pixel there is not the face.
bool line_has_text(int line) {
    const int y = kY1 + 18 * line;
    return count_color(kX1 + 2, y + 2, kX2 - 2, y + 17, 14) < (kX2 - kX1 - 3) * 16;
}

bool line_is_strip(int line) {
    const int y = kY1 + 18 * line;
    return pixel(kX1 + 5, y + 1) == 15 && pixel(kX1 + 5, y + 18) == 13 && pixel(kX1 + 5, y + 10) != 7;
}

int selection(int list) {
    int32_t top = 0, count = 0, visible = 0, selected = 0;
    GUI_GetPara(list, &top, &count, &visible, &selected);
    return selected;
}

}  // namespace

TEST_F(GuiList, EveryVisibleLineIsAStripAndOnlyUsedRowsHaveText) {
    struct Case {
        int count, top, texts;
    };
    for (const Case& c : {Case{33, 0, 10}, Case{3, 0, 3}, Case{0, 0, 0}, Case{33, 30, 3}}) {
        GrClearScreen(7);
        const int list = make_list(c.count, c.top, 10);
        GI_Show(list);
        for (int line = 0; line < 10; ++line) {
            EXPECT_TRUE(line_is_strip(line)) << c.count << " line " << line;
            EXPECT_EQ(line_has_text(line), line < c.texts) << c.count << " line " << line;
        }
        EXPECT_EQ(pixel(kX1 + 5, kY1 + 18 * 10 + 1), 7) << "nothing below the last line";
        EXPECT_EQ(pixel(kX1, kY1 + 18 * 10), 15);
        EXPECT_EQ(pixel(kX2, kY1 + 1), 13);
    }
}

TEST_F(GuiList, APressSelectsByOverlappingBandsAndAlwaysCallsTheFunction) {
    struct Case {
        int top, count, dy, before, after;
    };
    const Case cases[] = {
        {0, 33, 19, -1, 0},     // the two-pixel overlap belongs to the upper line
        {0, 33, 20, -1, 1},
        {0, 33, 1, -1, 0},
        {0, 33, 0, 5, 5},       // the list's top edge is in no band
        {12, 33, 4 * 18 + 9, -1, 16},
        {0, 3, 5 * 18 + 9, 2, 2},  // below the last used row
    };
    for (const Case& c : cases) {
        gui_calls.clear();
        const int list = make_list(c.count, c.top, 10);
        obj[list].para4 = c.before;
        GI_Show(list);
        pointer(150, kY1 + c.dy, true);
        G_Execute(list);
        EXPECT_EQ(selection(list), c.after) << c.dy;
        EXPECT_EQ(gui_calls.size(), 1u) << c.dy;
        GUI_Attach(0, list);
    }
}

TEST_F(GuiList, APressMovesTheInvertedColoursToTheNewRow) {
    const int list = make_list(33, 0, 10);
    obj[list].para4 = 2;
    GI_Show(list);
    EXPECT_GT(count_color(kX1 + 2, kY1 + 38, kX2 - 2, kY1 + 53, 15), 0);
    pointer(150, kY1 + 18 * 6 + 9, true);
    G_Execute(list);
    // The selected row's cells have the light background, the others the face.
    EXPECT_EQ(pixel(kX1 + 2, kY1 + 18 * 2 + 2), 14);
    EXPECT_EQ(pixel(kX1 + 2, kY1 + 18 * 6 + 2), 15);
}

TEST_F(GuiList, ScrollingByOneRowCopiesTheScreenAndRedrawsOneLine) {
    for (const int direction : {1, -1}) {
        const int start_top = direction == 1 ? 4 : 5;
        const int list = make_list(33, start_top, 10);
        obj[list].para4 = 7;
        GI_Show(list);
        // A mark no drawing makes: a copy moves it, a redraw would lose it.
        GrPlot(kX1 + 150, kY1 + 18 * 4 + 10, 4);
        GUI_ListScr(list, direction);
        EXPECT_EQ(obj[list].para1, start_top + direction);
        EXPECT_EQ(pixel(kX1 + 150, kY1 + 18 * 4 + 10 - 18 * direction), 4);
        GrPlot(kX1 + 150, kY1 + 18 * 4 + 10 - 18 * direction, 14);
        const std::vector<uint8_t> scrolled = region(kX1, kY1, kX2, kY1 + 180);
        GI_Show(list);
        EXPECT_EQ(scrolled, region(kX1, kY1, kX2, kY1 + 180)) << "as if drawn at the new top, direction " << direction;
        GUI_Attach(0, list);
    }
}
