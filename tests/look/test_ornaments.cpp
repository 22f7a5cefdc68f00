// The clock line and the logo picture of the main window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/velcora.h"
#include "gui/gui.h"
#include "gui/kanji.h"
#include "look/klogo.h"
#include "look/time.h"
#include "pc/calendar.h"
#include "pc/calendar_testing.h"
#include "pc/clock.h"
#include "pc/grx.h"
#include "pc/grx_testing.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "scratch_dir.h"

namespace {

// Gives each test a booted machine in 640 x 480 graphics, with ID_base as an object over the whole
// screen, so the clock and the logo can be shown at fixed screen coordinates.
class OrnamentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected clock texts are in UTC, so the zone is pinned before anything converts a
        // time; tzset makes the C library take up the new value.
        setenv("TZ", "UTC0", 1);
        tzset();
        machine_boot_for_tests();
        GrSetMode(GR_width_height_graphics, 640, 480);
        ID_base = GUI_Create(kClassPlate);
        GUI_SetSize(ID_base, 0, 0, 639, 479);
    }
    ScratchDir dir_;
};

// Both corners are included and the order is row by row: (430, 360) to (639, 430) gives 210 * 71
// values.
std::vector<uint8_t> pixels(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> out;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) out.push_back(uint8_t(GrPixel(x, y)));
    }
    return out;
}

// The clock's text cells: 22 characters of 8 x 16 from (452, 428).
constexpr int kTextX = 452, kTextY = 428, kTextWidth = 22 * 8;
std::vector<uint8_t> text_cells() { return pixels(kTextX, kTextY, kTextX + kTextWidth - 1, kTextY + 15); }

// The cells as the text alone draws them in 15 on 14.
std::vector<uint8_t> cells_of(const char* text) {
    // Wipes what the clock drew, so that a match can come from the text alone.
    GrFilledBox(kTextX, kTextY, kTextX + kTextWidth - 1, kTextY + 15, 0);
    kGrTextXY(kTextX, kTextY, text, 15, 14);
    return text_cells();
}

}  // namespace

TEST_F(OrnamentTest, TheClockShowsDateWeekdayAndTwelveHourTime) {
    TimeInit();
    const struct {
        std::time_t t;
        const char* text;
    } cases[] = {
        {832043229, "96/05/14(Tue) 03:07:09"},  // 03:07:09 in the morning
        {832086429, "96/05/14(Tue) 03:07:09"},  // and in the afternoon: no 24-hour time
        {832075200, "96/05/14(Tue) 12:00:00"},  // noon
        {832032000, "96/05/14(Tue) 12:00:00"},  // midnight
        {1704067199, "23/12/31(Sun) 11:59:59"},
    };
    for (const auto& c : cases) {
        calendar_set_origin(c.t);
        GUI_Show(ID_Time_Plate);
        // Copied before cells_of runs, because that draws over the same cells.
        const std::vector<uint8_t> shown = text_cells();
        EXPECT_EQ(shown, cells_of(c.text)) << c.text;
    }
}

TEST_F(OrnamentTest, WithinTheSameSecondTheClockDrawsNothing) {
    TimeInit();
    calendar_set_origin(832043229);
    GUI_Show(ID_Time_Plate);
    const std::vector<uint8_t> first = text_cells();
    // Colour 3 marks the cells: a redraw within the same second would replace it with text.
    GrFilledBox(kTextX, kTextY, kTextX + kTextWidth - 1, kTextY + 15, 3);
    GUI_Show(ID_Time_Draw);
    EXPECT_EQ(text_cells(), std::vector<uint8_t>(first.size(), 3)) << "same second: untouched";
    clock_sleep_us(1000000);  // the virtual calendar follows the machine's clock
    GUI_Show(ID_Time_Draw);
    EXPECT_EQ(text_cells(), cells_of("96/05/14(Tue) 03:07:10"));
}

// From one second to the next only the changed characters need drawing,
// but whatever drew on the text meanwhile is drawn over again.
TEST_F(OrnamentTest, EachNewSecondShowsTheWholeClockText) {
    TimeInit();
    calendar_set_origin(832118398);  // 96/05/14 23:59:58
    GUI_Show(ID_Time_Plate);
    for (int second = 0; second < 2; ++second) {
        clock_sleep_us(1000000);
        GUI_Show(ID_Time_Draw);
    }
    const std::vector<uint8_t> at_midnight = text_cells();  // the date, weekday and time changed at once
    EXPECT_EQ(at_midnight, cells_of("96/05/15(Wed) 12:00:00"));

    clock_sleep_us(1000000);
    GUI_Show(ID_Time_Draw);
    GrPlot(kTextX + 2, kTextY + 3, 3);  // one pixel on the year's first digit, which stays
    clock_sleep_us(1000000);
    GUI_Show(ID_Time_Draw);
    const std::vector<uint8_t> later = text_cells();
    EXPECT_EQ(later, cells_of("96/05/15(Wed) 12:00:02"));
}

// l.oj of the given length; byte i holds (i * 37 + i / 100) & 0xFF, so
// every nibble position sees many values.
std::string logo_bytes(size_t length) {
    std::string bytes;
    for (size_t i = 0; i < length; ++i) bytes += char((i * 37 + i / 100) & 0xFF);
    return bytes;
}

TEST_F(OrnamentTest, TheLogoPlotsTwoPixelsPerByteAndBlackensItsLeftColumn) {
    // The logo's draw object of the main window: the picture at (437, 370).
    ID_Klogo_Draw = GUI_Create(kClassDraw);
    GUI_SetSize(ID_Klogo_Draw, 436, 369, 638, 421);
    GUI_SetFunc(ID_Klogo_Draw, Klogofunc);
    // A file of the exact size, one too long, one that breaks off early and an empty one: bytes
    // past the picture are ignored, missing ones count as 0.
    const struct {
        size_t length;
    } cases[] = {{size_t(kLogoBytes)}, {size_t(kLogoBytes) + 3000}, {1234}, {0}};
    for (const auto& c : cases) {
        const std::string file = logo_bytes(c.length);
        write_host_file("l.oj", file);
        // A background of 7 tells pixels drawn as 0 from pixels left alone.
        GrClearScreen(7);
        GUI_Show(ID_Klogo_Draw);
        for (int r = 0; r < kLogoHeight; ++r) {
            for (int j = 0; j < kLogoWidth; ++j) {
                const size_t byte = size_t(r * kLogoWidth / 2 + j / 2);
                // Even columns take the high nibble, odd ones the low. In row 0, columns 2 and 3
                // come from byte 1, which is 37 = 0x25, and show 2 and 5.
                const int value = byte < file.size() ? (uint8_t(file[byte]) >> (j % 2 ? 0 : 4)) & 0x0F : 0;
                const int expected = j == 0 ? 0 : value;
                ASSERT_EQ(GrPixel(437 + j, 370 + r), expected) << "length " << c.length << " (" << j << ", " << r << ")";
            }
        }
        EXPECT_EQ(GrPixel(437, 420), 0) << "the left line reaches one row below";
        EXPECT_EQ(GrPixel(438, 420), 7);
        EXPECT_EQ(GrPixel(637, 370), 7);
        EXPECT_EQ(GrPixel(436, 370), 7);
    }
}

TEST_F(OrnamentTest, WithoutLogoFileNothingIsDrawn) {
    GrClearScreen(7);
    // No l.oj is written in this test. An empty file paints the picture's area with 0, but an
    // absent one must leave the 7s as they are.
    klogo(437, 370);
    EXPECT_EQ(pixels(430, 360, 639, 430), std::vector<uint8_t>(210 * 71, 7));
}
