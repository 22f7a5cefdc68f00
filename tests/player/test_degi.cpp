#include "screen_pixels.h"
#include "player/degi.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"

namespace {

constexpr int kLit = 9;
constexpr int kUnlit = 1;
constexpr int kGround = 7;  // what the screen holds before a cell is drawn

class SegmentDigits : public testing::Test {
protected:
    void SetUp() override {
        machine_boot_for_tests();
        GrSetMode(GR_width_height_graphics, 640, 480);
        GrClearScreen(kGround);
    }
};

// A point inside each segment of a cell at (x, y) of size s, in the order
// top, upper right, lower right, bottom, lower left, upper left, middle.
std::string segments_seen(int x, int y, int s) {
    const int h = s / 2;
    const int points[7][2] = {{x + h, y},     {x + s, y + h},     {x + s, y + s + h}, {x + h, y + 2 * s},
                              {x, y + s + h}, {x, y + h},         {x + h, y + s}};
    std::string seen;
    for (const auto& p : points) {
        const int c = pixel(p[0], p[1]);
        seen += c == kLit ? '#' : c == kUnlit ? '.' : '?';
    }
    return seen;
}

TEST_F(SegmentDigits, EachValueLightsItsSegments) {
    // Columns: top, upper right, lower right, bottom, lower left, upper left, middle.
    const struct {
        int value;
        const char* lit;
    } cases[] = {
        {0, "######."}, {1, ".##...."}, {2, "##.##.#"}, {3, "####..#"}, {4, ".##..##"},
        {5, "#.##.##"}, {6, "#.#####"}, {7, "###..#."}, {8, "#######"}, {9, "###..##"},
        {kDegiDash, "......#"}, {10, "......."}, {-1, "......."}, {-4, "......."}, {99, "......."},
    };
    for (const auto& c : cases) {
        for (int size : {12, 8}) {
            GrClearScreen(kGround);
            degital(40, 30, c.value, kLit, kUnlit, size);
            EXPECT_EQ(segments_seen(40, 30, size), c.lit) << "value " << c.value << ", size " << size;
        }
    }
}

TEST_F(SegmentDigits, CellGeometryAtSizeTwelve) {
    degital(0, 0, 8, kLit, kUnlit, 12);
    // Middle segment from x 1 to 11 at y 12; the corners of the cell stay.
    EXPECT_EQ(pixel(0, 12), kGround);
    for (int x = 1; x <= 11; ++x) EXPECT_EQ(pixel(x, 12), kLit) << x;
    EXPECT_EQ(pixel(12, 12), kGround);
    for (int corner : {0, 24}) {
        EXPECT_EQ(pixel(0, corner), kGround);
        EXPECT_EQ(pixel(12, corner), kGround);
    }
    // Verticals run between the horizontals, right edge at x = 12.
    EXPECT_EQ(pixel(12, 1), kLit);
    EXPECT_EQ(pixel(12, 23), kLit);
    EXPECT_EQ(pixel(13, 5), kGround);
    EXPECT_EQ(pixel(0, 25), kGround);
    // The colon of an earlier cell is erased with colour 0, at x 4 to 8.
    EXPECT_EQ(pixel(3, 6), kGround);
    for (int x = 4; x <= 8; ++x) {
        EXPECT_EQ(pixel(x, 6), 0) << x;
        EXPECT_EQ(pixel(x, 18), 0) << x;
    }
    EXPECT_EQ(pixel(9, 6), kGround);
}

TEST_F(SegmentDigits, ColonAndDigitShareACellWithoutClearing) {
    degital(0, 0, kDegiColon, kLit, kUnlit, 12);
    for (int x = 4; x <= 8; ++x) EXPECT_EQ(pixel(x, 6), kLit);
    EXPECT_EQ(pixel(6, 0), kGround) << "a colon touches no segment";

    degital(0, 0, 1, kLit, kUnlit, 12);
    EXPECT_EQ(pixel(6, 6), 0) << "a digit drawn over a colon removes it";
    EXPECT_EQ(pixel(6, 18), 0);

    degital(0, 0, kDegiColon, kLit, kUnlit, 12);
    EXPECT_EQ(segments_seen(0, 0, 12), ".##....") << "a colon over a digit leaves its segments";
    EXPECT_EQ(pixel(6, 18), kLit);
}

// A cell drawn again as it stands shows the same; whatever drew over it
// since (a box, another cell, a new screen) is drawn over again, and a cell
// in an exclusive-or colour is drawn each time.
TEST_F(SegmentDigits, ACellDrawnAgainShowsItsDigitWhateverDrewOverIt) {
    const std::string eight = "#######";
    const struct {
        const char* name;
        void (*between)();
    } cases[] = {
        {"nothing", [] {}},
        {"a box over one segment", [] { GrFilledBox(40, 30, 52, 30, kGround); }},
        {"one pixel", [] { GrPlot(52, 36, kGround); }},
        {"a cell beside it", [] { degital(44, 30, 1, kUnlit, kUnlit, 12); }},
        {"a new screen", [] { GrSetMode(GR_width_height_graphics, 640, 480); }},
    };
    for (const auto& c : cases) {
        GrClearScreen(kGround);
        degital(40, 30, 8, kLit, kUnlit, 12);
        degital(40, 30, 8, kLit, kUnlit, 12);
        c.between();
        degital(40, 30, 8, kLit, kUnlit, 12);
        EXPECT_EQ(segments_seen(40, 30, 12), eight) << c.name;
        EXPECT_EQ(pixel(52, 36), kLit) << c.name;
    }
    GrClearScreen(kGround);
    degital(40, 30, 8, GrXOR | 2, GrXOR | 2, 12);
    degital(40, 30, 8, GrXOR | 2, GrXOR | 2, 12);
    EXPECT_EQ(pixel(52, 36), kGround) << "drawn twice in exclusive-or: gone again";
}

TEST_F(SegmentDigits, TextDrawsCellsSideBySide) {
    EXPECT_EQ(printdegi(100, 200, "12:34", kLit, kUnlit, 12), 5);
    EXPECT_EQ(segments_seen(100, 200, 12), ".##....");
    EXPECT_EQ(segments_seen(115, 200, 12), "##.##.#");
    EXPECT_EQ(pixel(136, 206), kLit) << "third cell a colon";
    EXPECT_EQ(pixel(136, 200), kGround);
    EXPECT_EQ(segments_seen(145, 200, 12), "####..#");
    EXPECT_EQ(segments_seen(160, 200, 12), ".##..##");

    // A dash, a full stop (also a dash) and another character (blank), at size 8.
    EXPECT_EQ(printdegi(300, 100, "-.A", kLit, kUnlit, 8), 3);
    EXPECT_EQ(segments_seen(300, 100, 8), "......#");
    EXPECT_EQ(segments_seen(311, 100, 8), "......#");
    EXPECT_EQ(segments_seen(322, 100, 8), ".......");
    EXPECT_EQ(printdegi(0, 0, "", kLit, kUnlit, 8), 0);
}

}  // namespace
