// The graphics library's drawing: colour operators, clipping, lines, boxes,
// framed boxes and block copies, checked pixel by pixel on the framebuffer.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "pc/grx.h"
#include "pc/grx_testing.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

int pixel(int x, int y) { return grx_framebuffer()[y * kW + x]; }

std::vector<uint8_t> screen_copy() { return {grx_framebuffer(), grx_framebuffer() + kW * kH}; }

int pattern(int x, int y) { return (x * 7 + y * 13) & 0xFF; }

void paint_pattern() {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) GrPlot(x, y, pattern(x, y));
}

class Grx : public ::testing::Test {
protected:
    void SetUp() override { GrSetMode(GR_width_height_graphics, 640, 480); }
};

// Every primitive combines each pixel it draws with the colour's operator.
// Each of these draws over (100, 100).
const std::vector<std::pair<const char*, std::function<void(GrColor)>>> kPrimitives = {
    {"GrPlot", [](GrColor c) { GrPlot(100, 100, c); }},
    {"GrHLine", [](GrColor c) { GrHLine(110, 90, 100, c); }},
    {"GrVLine", [](GrColor c) { GrVLine(100, 90, 110, c); }},
    {"GrLine", [](GrColor c) { GrLine(90, 90, 110, 110, c); }},
    {"GrBox", [](GrColor c) { GrBox(100, 100, 120, 130, c); }},
    {"GrFilledBox", [](GrColor c) { GrFilledBox(95, 95, 105, 105, c); }},
    {"GrFramedBox frame",
     [](GrColor c) {
         const GrFBoxColors colors{GrNOCOLOR, c, c, c, c};
         GrFramedBox(101, 101, 110, 110, 1, &colors);
     }},
    {"GrFramedBox interior",
     [](GrColor c) {
         const GrFBoxColors colors{c, GrNOCOLOR, GrNOCOLOR, GrNOCOLOR, GrNOCOLOR};
         GrFramedBox(100, 100, 110, 110, 1, &colors);
     }},
    {"GrClearScreen", [](GrColor c) { GrClearScreen(c); }},
};

TEST_F(Grx, EveryPrimitiveAppliesTheColourOperator) {
    struct Case {
        GrColor op;
        int expected;  // 5Ah combined with the background 0Fh
    };
    const Case cases[] = {{GrWRITE, 0x5A}, {GrXOR, 0x55}, {GrOR, 0x5F}, {GrAND, 0x0A}};
    for (const auto& [name, draw] : kPrimitives) {
        for (const Case& c : cases) {
            GrClearScreen(0x0F);
            draw(c.op | 0x5A);
            EXPECT_EQ(pixel(100, 100), c.expected) << name << " op " << std::hex << c.op;
        }
    }
}

TEST_F(Grx, NoColourLeavesEveryPixelAsItWas) {
    paint_pattern();
    const auto before = screen_copy();
    const uint64_t changes = grx_change_count();
    for (const auto& [name, draw] : kPrimitives) {
        draw(GrNOCOLOR);
        EXPECT_EQ(screen_copy(), before) << name;
    }
    EXPECT_EQ(grx_change_count(), changes);
}

// The display compares only the rows drawn on with what it showed: every
// drawing on the screen reports its rows, clipped; drawing that changes no
// pixel by its operator, or lands off the screen or in another context,
// reports none.
TEST_F(Grx, DrawingReportsTheScreenRowsItDrewOn) {
    EXPECT_EQ(grx_take_drawn_rows().last, kH - 1);  // the mode set cleared every row
    GrContext* block = GrCreateContext(50, 50);
    ASSERT_NE(block, nullptr);
    struct Case {
        const char* name;
        std::function<void()> draw;
        int first, last;  // first > last: none
    };
    const Case cases[] = {
        {"GrPlot", [] { GrPlot(3, 100, 5); }, 100, 100},
        {"GrLine", [] { GrLine(0, 90, 30, 110, 5); }, 90, 110},
        {"GrBox", [] { GrBox(10, 470, 20, 500, 5); }, 470, kH - 1},
        {"GrFramedBox", [] {
             const GrFBoxColors colors{5, 6, 6, 6, 6};
             GrFramedBox(10, 10, 20, 20, 3, &colors);
         }, 7, 23},
        {"GrBitBlt to the screen", [] { GrBitBlt(nullptr, 0, 50, nullptr, 0, 0, 9, 9); }, 50, 59},
        {"GrBitBlt off the bottom", [=] { GrBitBlt(nullptr, 0, 475, block, 0, 0, 49, 49); }, 475, kH - 1},
        {"GrBitBlt into a context", [=] { GrBitBlt(block, 0, 0, nullptr, 0, 0, 49, 49); }, kH, -1},
        {"GrNOCOLOR", [] { GrFilledBox(0, 0, 639, 479, GrNOCOLOR); }, kH, -1},
        {"off the screen", [] { GrHLine(0, 639, -3, 5); }, kH, -1},
    };
    for (const Case& c : cases) {
        c.draw();
        const ScreenRows rows = grx_take_drawn_rows();
        if (c.first > c.last) {
            EXPECT_GT(rows.first, rows.last) << c.name;
        } else {
            EXPECT_EQ(rows.first, c.first) << c.name;
            EXPECT_EQ(rows.last, c.last) << c.name;
        }
    }
    GrPlot(1, 30, 5);
    GrPlot(1, 20, 5);
    const ScreenRows both = grx_take_drawn_rows();
    EXPECT_EQ(both.first, 20);
    EXPECT_EQ(both.last, 30);
    // The rows between were not drawn on: the display need not compare them.
    EXPECT_TRUE(both.rows.test(20));
    EXPECT_TRUE(both.rows.test(30));
    EXPECT_EQ(both.rows.count(), 2u);
    GrDestroyContext(block);
}

// A display redrawn as it was (the polls' digits, the meter at rest) is no
// change: every primitive that writes what the pixels hold reports no row
// and moves no change count, while one pixel that does change, anywhere in
// a long span, reports its row, and only that row.
TEST_F(Grx, RedrawingWhatTheScreenHoldsReportsNoChange) {
    for (const auto& [name, draw] : kPrimitives) {
        GrClearScreen(3);
        draw(3);
        grx_take_drawn_rows();
        const uint64_t changes = grx_change_count();
        draw(3);
        const ScreenRows rows = grx_take_drawn_rows();
        EXPECT_GT(rows.first, rows.last) << name;
        EXPECT_EQ(grx_change_count(), changes) << name;
    }
    GrClearScreen(3);
    GrPlot(630, 200, 9);
    GrPlot(4, 300, 9);
    grx_take_drawn_rows();
    GrFilledBox(0, 150, 639, 350, 3);  // the rows of the two pixels are all that changes
    const ScreenRows rows = grx_take_drawn_rows();
    EXPECT_EQ(rows.first, 200);
    EXPECT_EQ(rows.last, 300);
    EXPECT_EQ(rows.rows.count(), 2u);
    EXPECT_EQ(pixel(630, 200), 3);
    EXPECT_EQ(pixel(4, 300), 3);
}

// An area tells when a pixel in it last took a new value: not for a write
// of what it holds, nor for a change in another tile of 32 columns and 8 rows.
TEST_F(Grx, AnAreaTellsWhenAPixelInItLastChanged) {
    GrClearScreen(3);
    const uint64_t drawn = grx_area_changed_at(100, 100, 110, 110);
    EXPECT_GT(drawn, 0u) << "the clear changed it";
    const struct {
        const char* name;
        void (*draw)();
        bool changes;
    } cases[] = {
        {"the same colour", [] { GrFilledBox(100, 100, 110, 110, 3); }, false},
        {"another row of tiles", [] { GrPlot(105, 112, 4); }, false},
        {"another column of tiles", [] { GrPlot(128, 105, 4); }, false},
        {"a pixel inside", [] { GrPlot(110, 110, 4); }, true},
        {"a glyph row beside it", [] { grx_plot_bits(80, 100, 0xFF, 5, GrNOCOLOR); }, false},
        {"a glyph row reaching into it", [] { grx_plot_bits(94, 100, 0x01, 5, GrNOCOLOR); }, true},
        {"a copy onto it",
         [] {
             GrFilledBox(200, 200, 203, 203, 7);
             GrBitBlt(nullptr, 100, 108, nullptr, 200, 200, 203, 203, 0);
         },
         true},
        {"a new screen", [] { GrSetMode(GR_width_height_graphics, 640, 480); }, true},
    };
    for (const auto& c : cases) {
        GrClearScreen(3);
        const uint64_t before = grx_area_changed_at(96, 100, 110, 110);
        c.draw();
        const uint64_t after = grx_area_changed_at(96, 100, 110, 110);
        EXPECT_EQ(after != before, c.changes) << c.name;
        if (c.changes) {
            EXPECT_EQ(after, grx_change_count()) << c.name;
        }
    }
    EXPECT_EQ(grx_area_changed_at(-50, -50, -1, -1), 0u) << "off the screen";
}

// A glyph's row in one call draws what eight plots draw, in every
// operator, over the screen's edges and with GrNOCOLOR as the background.
TEST_F(Grx, PlottingBitsDrawsWhatEightPlotsDraw) {
    struct Case {
        int x, y;
        GrColor color, background;
    };
    const Case cases[] = {
        {100, 100, 12, 3}, {100, 100, 12, GrNOCOLOR}, {100, 100, GrXOR | 0x21, GrOR | 0x40},
        {-3, 50, 12, 3},   {636, 50, 12, 3},          {10, -1, 12, 3},
        {10, kH - 1, 12, 3},
    };
    for (const Case& c : cases) {
        for (const int bits : {0x00, 0xA5, 0xFF, 0x81}) {
            paint_pattern();
            for (int bit = 0; bit < 8; ++bit) GrPlot(c.x + bit, c.y, (bits & (0x80 >> bit)) ? c.color : c.background);
            const auto plotted = screen_copy();
            paint_pattern();
            grx_plot_bits(c.x, c.y, uint8_t(bits), c.color, c.background);
            EXPECT_EQ(screen_copy(), plotted) << c.x << "," << c.y << " bits " << bits;
        }
    }
}

// The outline is drawn once per pixel: drawn twice in exclusive-or it goes
// away again, corners included, also for boxes one pixel high or wide and
// boxes hanging over the screen's edge.
TEST_F(Grx, ExclusiveOrBoxDrawnTwiceRestoresTheScreen) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case boxes[] = {{10, 10, 20, 15}, {30, 5, 30, 40}, {40, 7, 60, 7}, {70, 70, 70, 70},
                          {71, 50, 72, 51}, {600, 400, 700, 500}, {-5, -5, 5, 5}, {639, 479, 0, 0}};
    paint_pattern();
    const auto before = screen_copy();
    for (const Case& b : boxes) {
        GrBox(b.x1, b.y1, b.x2, b.y2, GrXOR | 15);
        const int left = std::min(b.x1, b.x2), right = std::max(b.x1, b.x2);
        const int top = std::min(b.y1, b.y2), bottom = std::max(b.y1, b.y2);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const bool outline = x >= left && x <= right && y >= top && y <= bottom &&
                                     (x == left || x == right || y == top || y == bottom);
                ASSERT_EQ(pixel(x, y), outline ? pattern(x, y) ^ 15 : pattern(x, y))
                    << "box " << b.x1 << "," << b.y1 << "-" << b.x2 << "," << b.y2 << " at " << x << "," << y;
            }
        }
        GrBox(b.x1, b.y1, b.x2, b.y2, GrXOR | 15);
        ASSERT_EQ(screen_copy(), before);
    }
}

// The textbook incremental Bresenham, halves rounded away from the start.
std::set<std::pair<int, int>> bresenham(int x1, int y1, int x2, int y2) {
    std::set<std::pair<int, int>> points;
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    const bool x_major = dx >= dy;
    const int major = x_major ? dx : dy, minor = x_major ? dy : dx;
    int x = x1, y = y1, error = major;
    for (int i = 0; i <= major; ++i) {
        if (x >= 0 && y >= 0 && x < kW && y < kH) points.insert({x, y});
        error += 2 * minor;
        if (error >= 2 * major && major > 0) {
            error -= 2 * major;
            x_major ? y += sy : x += sx;
        }
        x_major ? x += sx : y += sy;
    }
    return points;
}

std::set<std::pair<int, int>> lit_pixels() {
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (pixel(x, y)) points.insert({x, y});
    return points;
}

TEST_F(Grx, LinesFollowBresenhamWithBothEndsAndClipToTheScreen) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case lines[] = {
        {10, 10, 50, 20},    {50, 20, 10, 10},   {10, 10, 20, 50},  {20, 50, 10, 10},   // shallow, steep, reversed
        {100, 10, 60, 30},   {100, 10, 110, 60}, {5, 5, 45, 45},    {200, 100, 200, 100},  // other octants, a point
        {300, 5, 300, 25},   {310, 30, 290, 30}, {-300, -100, 700, 500},  {630, -50, 700, 460},
        {-2000, 479, 3000, 0},
    };
    for (const Case& l : lines) {
        GrClearScreen(0);
        GrLine(l.x1, l.y1, l.x2, l.y2, 1);
        EXPECT_EQ(lit_pixels(), bresenham(l.x1, l.y1, l.x2, l.y2))
            << l.x1 << "," << l.y1 << "-" << l.x2 << "," << l.y2;
    }
}

// A line from far outside costs no more than one across the screen and
// still lands on the right pixels.
TEST_F(Grx, LineFromFarOutsideDrawsOnlyItsVisiblePart) {
    GrLine(-1000000000, -1000000000, 1000000000, 1000000000, 1);
    std::set<std::pair<int, int>> diagonal;
    for (int i = 0; i < kH; ++i) diagonal.insert({i, i});
    EXPECT_EQ(lit_pixels(), diagonal);
    GrClearScreen(0);
    GrLine(INT_MIN, 200, INT_MAX, 200, 1);
    GrHLine(INT_MAX, INT_MIN, 300, 1);
    GrVLine(320, INT_MIN, INT_MAX, 1);
    int lit = 0;
    for (int x = 0; x < kW; ++x) lit += pixel(x, 200) + pixel(x, 300);
    for (int y = 0; y < kH; ++y) lit += pixel(320, y);
    EXPECT_EQ(lit, 2 * kW + kH);  // the column crosses both rows
}

TEST_F(Grx, FilledBoxClipsToTheScreenWithoutWrapping) {
    GrFilledBox(630, 470, 700, 500, 3);
    GrFilledBox(-50, 10, 5, -20, 4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const int expected = (x >= 630 && y >= 470) ? 3 : (x <= 5 && y <= 10) ? 4 : 0;
            ASSERT_EQ(pixel(x, y), expected) << x << "," << y;
        }
    }
}

// The bevel every widget draws: a width-1 framed box around the rectangle
// shrunk by one, interior left alone. Rows own the corners.
TEST_F(Grx, FramedBoxOfWidthOnePaintsTheBevelExactly) {
    const int x1 = 10, y1 = 20, x2 = 30, y2 = 28;
    const int light = 15, dark = 13, background = 7;
    GrClearScreen(background);
    const GrFBoxColors colors{GrNOCOLOR, light, dark, dark, light};
    GrFramedBox(x1 + 1, y1 + 1, x2 - 1, y2 - 1, 1, &colors);
    for (int y = y1 - 2; y <= y2 + 2; ++y) {
        for (int x = x1 - 2; x <= x2 + 2; ++x) {
            const bool across = x >= x1 && x <= x2;
            const bool between = y > y1 && y < y2;
            int expected = background;
            if (across && y == y1) expected = light;
            if (across && y == y2) expected = dark;
            if (between && x == x1) expected = light;
            if (between && x == x2) expected = dark;
            EXPECT_EQ(pixel(x, y), expected) << x << "," << y;
        }
    }
}

// Wider frames: each edge a trapezoid, the corner squares split on their
// diagonal, the diagonal going to the top and bottom edges.
TEST_F(Grx, WideFramedBoxSplitsItsCornersOnTheDiagonal) {
    const int x1 = 50, y1 = 60, x2 = 70, y2 = 66, width = 3;
    const GrFBoxColors colors{9, 1, 2, 3, 4};  // interior, top, right, bottom, left
    GrClearScreen(0);
    GrFramedBox(x1, y1, x2, y2, width, &colors);
    for (int y = y1 - width - 2; y <= y2 + width + 2; ++y) {
        for (int x = x1 - width - 2; x <= x2 + width + 2; ++x) {
            const int above = y1 - y, below = y - y2, before = x1 - x, after = x - x2;
            const int vertical = std::max({above, below, 0});
            const int horizontal = std::max({before, after, 0});
            int expected = 0;
            if (vertical == 0 && horizontal == 0) {
                expected = 9;
            } else if (std::max(vertical, horizontal) <= width) {
                if (vertical >= horizontal) {
                    expected = above > 0 ? 1 : 3;
                } else {
                    expected = before > 0 ? 4 : 2;
                }
            }
            EXPECT_EQ(pixel(x, y), expected) << x << "," << y;
        }
    }
}

// Written or combined, an overlapping copy takes the picture as it was
// before the copy began.
TEST_F(Grx, OverlappingScreenCopiesMoveThePictureIntact) {
    struct Case {
        int dx, dy;
    };
    const Case moves[] = {{5, 3}, {-5, -3}, {7, 0}, {-7, 0}, {0, 4}, {0, -4}, {3, -2}, {-3, 2}};
    const int x1 = 100, y1 = 100, x2 = 180, y2 = 150;
    for (GrColor op : {GrWRITE, GrXOR}) {
        for (const Case& m : moves) {
            paint_pattern();
            GrBitBlt(nullptr, x1 + m.dx, y1 + m.dy, nullptr, x1, y1, x2, y2, op);
            for (int y = y1 - 10; y <= y2 + 10; ++y) {
                for (int x = x1 - 10; x <= x2 + 10; ++x) {
                    const int sx = x - m.dx, sy = y - m.dy;
                    const bool copied = sx >= x1 && sx <= x2 && sy >= y1 && sy <= y2;
                    const int source = pattern(sx, sy);
                    const int expected = !copied ? pattern(x, y) : op == GrXOR ? pattern(x, y) ^ source : source;
                    ASSERT_EQ(pixel(x, y), expected)
                        << "op " << op << " move " << m.dx << "," << m.dy << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(Grx, CopiesThroughAContextClipBothRectangles) {
    paint_pattern();
    GrContext* square = GrCreateContext(240, 240);
    ASSERT_NE(square, nullptr);
    // Source corners given the wrong way round and hanging over the top left.
    GrBitBlt(square, 0, 0, nullptr, 229, 229, -10, -10);
    GrClearScreen(0);
    // Back to the screen, hanging over the bottom right: only 40 x 30 land.
    GrBitBlt(nullptr, 600, 450, square, 0, 0, 239, 239);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Square pixel (u, v) holds screen (u - 10, v - 10); nothing at u, v < 10.
            const int u = x - 600, v = y - 450;
            int expected = 0;
            if (u >= 10 && v >= 10) expected = pattern(u - 10, v - 10);
            if (u < 0 || v < 0) expected = 0;
            ASSERT_EQ(pixel(x, y), expected) << x << "," << y;
        }
    }
    // Hanging over the screen's top left: the square's far part lands.
    GrBitBlt(nullptr, -15, -20, square, 0, 0, 239, 239);
    EXPECT_EQ(pixel(0, 0), pattern(5, 10));
    EXPECT_EQ(pixel(224, 219), pattern(229, 229));
    EXPECT_EQ(pixel(225, 100), 0);
    GrDestroyContext(square);
}

TEST_F(Grx, CopyCombinesWithTheOperator) {
    GrClearScreen(0x0F);
    GrFilledBox(0, 0, 9, 9, 0x5A);
    GrBitBlt(nullptr, 20, 0, nullptr, 0, 0, 9, 9, GrXOR);
    GrBitBlt(nullptr, 40, 0, nullptr, 0, 0, 9, 9, GrAND);
    EXPECT_EQ(pixel(25, 5), 0x55);
    EXPECT_EQ(pixel(45, 5), 0x0A);
    EXPECT_EQ(pixel(30, 5), 0x0F);
}

TEST_F(Grx, ContextsOutOfReachAreRefused) {
    EXPECT_EQ(GrCreateContext(0, 10), nullptr);
    EXPECT_EQ(GrCreateContext(10, -1), nullptr);
    EXPECT_EQ(GrCreateContext(100000, 100000), nullptr);
    GrDestroyContext(nullptr);
    GrDestroyContext(GrScreenContext());  // the screen is not the program's to destroy
    GrPlot(5, 5, 1);
    EXPECT_EQ(GrPixel(5, 5), 1);
    EXPECT_EQ(GrPixel(-1, 5), GrNOCOLOR);
}

TEST_F(Grx, GraphicsModeStartsClearedAndTextModeLeavesIt) {
    EXPECT_TRUE(grx_in_graphics_mode());
    GrFilledBox(0, 0, 639, 479, 9);
    GrSetMode(GR_default_text);
    EXPECT_FALSE(grx_in_graphics_mode());
    GrSetMode(GR_width_height_graphics, 640, 480);
    EXPECT_TRUE(grx_in_graphics_mode());
    EXPECT_EQ(lit_pixels().size(), 0u);
    EXPECT_EQ(GrMaxX(), 639);
    EXPECT_EQ(GrMaxY(), 479);
}

}  // namespace
