// Drawing and presses of the simple classes: the bevel, plates, texts,
// icons, buttons and draw-buttons.
#include <string>

#include "gui/icons.h"
#include "gui/support_gui.h"
#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/grx.h"

namespace {

using GuiWidgets = GuiTest;

// Runs the main window's passes until the clock reaches an absolute time, so callers add their
// span to clock_now_us(). It ends only because the clock moves on during the passes.
void follow(uint64_t until_us) {
    while (clock_now_us() < until_us) ___GUI_Main();
}

}  // namespace

// Both corners of the top row are light and both of the bottom row dark, so the side columns are
// checked only from row 21 to 39.
TEST_F(GuiWidgets, UserFrameGivesEachCornerTheColourOfItsRow) {
    GrClearScreen(7);
    UserFrame(10, 20, 30, 40, 15, 13);
    for (int x = 10; x <= 30; ++x) {
        EXPECT_EQ(pixel(x, 20), 15) << x;
        EXPECT_EQ(pixel(x, 40), 13) << x;
    }
    for (int y = 21; y <= 39; ++y) {
        EXPECT_EQ(pixel(10, y), 15) << y;
        EXPECT_EQ(pixel(30, y), 13) << y;
    }
    EXPECT_EQ(count_color(11, 21, 29, 39, 7), 19 * 19) << "the inside is left alone";
    // The frame itself is 21 * 21 - 19 * 19 = 80 pixels; the rest of the 23 by 23 area must still
    // be background.
    EXPECT_EQ(count_color(9, 19, 31, 41, 7), 23 * 23 - (21 * 21 - 19 * 19)) << "nothing outside";
}

TEST_F(GuiWidgets, AButtonHasAnOpenCorneredOutlineADoubleBevelAndItsFace) {
    GrClearScreen(7);
    const int button = make(kClassButton, 1, 100, 100, 160, 130);
    GUI_SetColor(button, 9, 4, 4);  // c2 and c3 do not colour a button
    GI_Show(button);
    // The corner pixel keeps the background, and the outline starts one pixel along each side.
    EXPECT_EQ(pixel(100, 100), 7);
    EXPECT_EQ(pixel(101, 100), 0);
    EXPECT_EQ(pixel(100, 101), 0);
    EXPECT_EQ(pixel(160, 129), 0);
    for (const int inset : {1, 2}) {
        EXPECT_EQ(pixel(100 + inset, 115), 15);
        EXPECT_EQ(pixel(160 - inset, 115), 13);
        EXPECT_EQ(pixel(130, 100 + inset), 15);
        EXPECT_EQ(pixel(130, 130 - inset), 13);
    }
    // The outline takes one pixel and the bevel two, so the face starts 3 pixels in: columns 103
    // to 157 and rows 103 to 127.
    EXPECT_EQ(count_color(103, 103, 157, 127, 9), 55 * 25);
}

TEST_F(GuiWidgets, AButtonCountsAPressOnlyWhenReleasedWithoutLeaving) {
    struct Case {
        const char* script;
        size_t calls;
    };
    // Leaving cancels the press for good: coming back before the release does not revive it, and
    // passing over the edge on the way out changes nothing.
    const Case cases[] = {
        {"wait 30\nup\n", 1},
        {"wait 30\nmove 300 300\nwait 30\nmove 130 115\nwait 30\nup\n", 0},  // left and came back
        {"wait 30\nmove 160 115\nwait 30\nmove 300 300\nwait 30\nup\n", 0},  // onto the edge
    };
    const int button = make(kClassButton, 1, 100, 100, 160, 130);
    GI_Show(button);
    for (const Case& c : cases) {
        gui_calls.clear();
        pointer(130, 115, true);
        script(c.script);
        GIN_Bottum(button, 2);
        // Further passes after the press give a late call time to arrive, so a count of 0 really
        // means none.
        follow(clock_now_us() + 20000);
        pointer(300, 300, false);
        EXPECT_EQ(gui_calls.size(), c.calls) << c.script;
        for (const GuiCall& call : gui_calls) EXPECT_EQ(call.kind, kKindActivated);
        EXPECT_EQ(pixel(101, 115), 15) << "raised again";
    }
}

TEST_F(GuiWidgets, AShortcutKeyCallsTheFunctionWithoutDrawing) {
    const int button = make(kClassButton, 1, 100, 100, 160, 130);
    GUI_SetShortCutKey(button, 'g');
    // Shows window 1 as a whole before the snapshot, so any later difference comes from the key.
    GUI_Show(1);
    const std::vector<uint8_t> before = whole_screen();
    bios_key_push('g');
    ___GUI_Main();
    ASSERT_EQ(gui_calls.size(), 1u);
    EXPECT_EQ(gui_calls[0].kind, kKindActivated);
    EXPECT_EQ(whole_screen(), before);
}

TEST_F(GuiWidgets, AnIconDrawsItsSetBitsInC1WithAShadowInColour13) {
    GrClearScreen(7);
    const int icon = make(kClassIcon, 1, 200, 100, 200, 100);
    GUI_SetUni(icon, stopicon.data());
    GUI_SetColor(icon, 10, 3, 3);
    GI_Show(icon);
    // Every bit of this 16 by 16 icon is set, which makes the count 256 and leaves only the
    // shadow's overhang visible.
    EXPECT_EQ(count_color(200, 100, 215, 115, 10), 256);
    // The shadow is the same shape moved one pixel right and down. Its visible column and row
    // share the pixel (216, 116), hence 16 + 16 - 1 = 31 in the count below.
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(pixel(216, 100 + i), 13) << i;  // right of the square
        EXPECT_EQ(pixel(200 + i, 116), 13) << i;  // below it
    }
    EXPECT_EQ(pixel(216, 100), 7);
    EXPECT_EQ(pixel(200, 116), 7);
    EXPECT_EQ(count_color(190, 90, 250, 150, 7), 61 * 61 - 256 - 31) << "clear bits leave the screen";
}

TEST_F(GuiWidgets, APlateRepaintsItsFaceAndShowsItsChildrenButATextAloneOverlays) {
    const int plate = make(kClassPlate, 1, 50, 50, 250, 100);
    GUI_SetColor(plate, 9, 15, 13);
    const int text = make(kClassText, plate, 60, 60, 60, 60);
    GUI_SetColor(text, 0, 15, 13);
    GUI_SetText(text, "WWWW");
    GUI_Show(plate);
    // Four letters of 8 pixels take columns 60 to 91.
    const int wide_letters = count_color(60, 60, 91, 75, 0);
    ASSERT_GT(wide_letters, 0);
    // Dots have far less ink than the W's, so the count can stay up only if the old letters were
    // not erased.
    GUI_SetText(text, "....");
    GI_Show(text);
    EXPECT_GE(count_color(60, 60, 91, 75, 0), wide_letters) << "the old letters stay";
    GUI_Show(plate);
    EXPECT_LT(count_color(60, 60, 91, 75, 0), wide_letters) << "the face was repainted first";
    EXPECT_EQ(pixel(51, 99), 9);
}

TEST_F(GuiWidgets, ADrawButtonStoresThePointerAtTheRelease) {
    const int area = make(kClassDrawButton, 1, 200, 200, 400, 300);
    pointer(250, 220, true);
    script("wait 20\nmove 300 240\nwait 20\nup\n");
    // Kind 2 is a press, which is followed through the script up to the release; kind 3 below is a
    // shortcut, with no pointer involved.
    GIN_Drawbutton(area, 2);
    int32_t x = 0, y = 0;
    GUI_GetMouseXY(area, &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 240);
    ASSERT_EQ(gui_calls.size(), 1u);
    // A marker unlike the stored 300, to reveal whether the shortcut writes a position.
    obj[area].mx = 1;
    GIN_Drawbutton(area, 3);
    EXPECT_EQ(gui_calls.size(), 2u);
    EXPECT_EQ(obj[area].mx, 1) << "a shortcut leaves the stored position";
}

TEST_F(GuiWidgets, ADrawAreaCallsItsFunctionWithKindOneAndShowsItsChildren) {
    const int area = make(kClassDraw, 1, 10, 10, 100, 100);
    const int button = make(kClassButton, area, 20, 20, 60, 40);
    GUI_Show(area);
    // Exactly one call: showing the child draws it without calling a function for it.
    ASSERT_EQ(gui_calls.size(), 1u);
    EXPECT_EQ(gui_calls[0].kind, kKindDraw);
    EXPECT_EQ(pixel(21, 20), 0) << "the child button was drawn";
    (void)button;
}

TEST_F(GuiWidgets, Bit8ExtractsBitFieldsOfAByte) {
    struct Case {
        int byte, bit, width, expected;
    };
    // `bit` is the highest bit of the field and `width` counts downwards from it: 0xB4 is
    // 10110100, and its bits 5, 4 and 3 are 110, which is 6.
    for (const Case& c : {Case{0x80, 7, 1, 1}, Case{0x80, 6, 1, 0}, Case{0x01, 0, 1, 1}, Case{0xB4, 5, 3, 6},
                          Case{0xFF, 7, 8, 0xFF}}) {
        EXPECT_EQ(bit8(c.byte, c.bit, c.width), c.expected) << c.byte << " " << c.bit << " " << c.width;
    }
}
