// The jacket square: the push-up of a picture, its colours, its rows, bad
// files, the wallpaper and the changes between the two.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "screen_pixels.h"
#include "library/bmp.h"
#include "library/wl.h"
#include "picture_files.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "player/cdlist.h"
#include "scratch_dir.h"

namespace {

constexpr int kSquare = 10;  // first screen row and column of the square
constexpr int kSide = 240;

// The square and the row under it, as palette indices, [y][x] in screen pixels.
using Screen = std::vector<std::vector<int>>;
Screen screen() {
    Screen s(480, std::vector<int>(640));
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) s[size_t(y)][size_t(x)] = pixel(x, y);
    }
    return s;
}

class JacketSquare : public testing::Test {
protected:
    void SetUp() override {
        machine_boot_for_tests();
        GrSetMode(GR_width_height_graphics, 640, 480);
        std::filesystem::create_directory("bmp");
    }

    // Fills the whole screen with a pattern of the interface colours, so
    // any moved or plotted pixel tells where it came from.
    static void fill_old_content() {
        uint32_t seed = 12345;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                seed = seed * 1103515245u + 12345u;
                GrPlot(x, y, GrColor(seed >> 16 & 0x0F));
            }
        }
    }

    static void set_picture_name(const char* name) {
        char text[kCdlFileBytes + 1];
        std::snprintf(text, sizeof text, "%s", name);
        CDL_SetBmpfile(text);
    }

    ScratchDir dir_;
};

uint8_t diagonal(int column, int row) { return uint8_t((column + 3 * row) % 240); }

TEST_F(JacketSquare, FullPictureRisesAndPushesOldContentOut) {
    write_host_file("bmp/P.bmp", bmp_bytes(kSide, kSide, ramp_colors(), diagonal));
    fill_old_content();
    const Screen before = screen();

    ASSERT_EQ(bmpshow("bmp\\P.bmp", 10, 10), 0);

    // File row k stands on screen row 10 + 240 - k: bottom row on 250, top on 11.
    for (int k = 0; k < kSide; ++k) {
        for (int c = 0; c < kSide; ++c) {
            ASSERT_EQ(pixel(kSquare + c, kSquare + kSide - k), 16 + diagonal(c, k)) << "row " << k << " column " << c;
        }
    }
    // Row 10 keeps the old content's bottom row; beside the square and over
    // it nothing moved.
    for (int c = 0; c < kSide; ++c) EXPECT_EQ(pixel(kSquare + c, kSquare), before[249][size_t(kSquare + c)]);
    for (int y = 0; y < 480; ++y) {
        EXPECT_EQ(pixel(9, y), before[size_t(y)][9]);
        if (y < kSquare) {
            EXPECT_EQ(pixel(130, y), before[size_t(y)][130]);
        }
        EXPECT_EQ(pixel(250, y), before[size_t(y)][250]);
    }
}

// The colours go to palette entries 16 + i for i up to 239 (the DAC keeps 6 bits).
TEST_F(JacketSquare, ColourTableFillsEntries16To255) {
    std::vector<Rgb8> colors = ramp_colors();
    write_host_file("bmp/P.bmp", bmp_bytes(4, 1, colors, diagonal));
    GrSetColor(15, 1, 2, 3);
    ASSERT_EQ(bmpshow("bmp\\P.bmp", 10, 10), 0);
    for (int i = 0; i < 240; ++i) {
        const uint8_t* dac = grx_dac() + 3 * (16 + i);
        EXPECT_EQ(dac[0], colors[size_t(i)].red >> 2);
        EXPECT_EQ(dac[1], colors[size_t(i)].green >> 2);
        EXPECT_EQ(dac[2], colors[size_t(i)].blue >> 2);
    }
    EXPECT_EQ(grx_dac()[3 * 15], 1 >> 2) << "entries below 16 belong to the interface";
}

// Indices 240 to 255 borrow the first entry of 0..239 that lies within the
// tolerance in all three components (strictly), else colour 15.
TEST_F(JacketSquare, HighIndicesTakeTheFirstNearColour) {
    struct Case {
        Rgb8 entry3;
        Rgb8 entry7;
        int expected;
    };
    const Rgb8 far{250, 0, 250};
    const Case cases[] = {
        {{110, 90, 105}, far, 19},
        {{119, 81, 100}, far, 19},
        {{120, 100, 100}, far, 15},
        {{100, 100, 80}, far, 15},
        {{100, 119, 100}, {100, 100, 100}, 19},
        {far, {100, 100, 100}, 23},
    };
    for (const Case& c : cases) {
        std::vector<Rgb8> colors(256, far);
        colors[0] = {0, 0, 0};
        colors[3] = c.entry3;
        colors[7] = c.entry7;
        colors[245] = {100, 100, 100};
        write_host_file("bmp/K.bmp", bmp_bytes(8, 1, colors, [](int, int) { return uint8_t(245); }));
        ASSERT_EQ(bmpshow("bmp\\K.bmp", 10, 10), 0);
        EXPECT_EQ(kingi(245, 20), c.expected);
        for (int x = 10; x < 18; ++x) EXPECT_EQ(pixel(x, 11), c.expected) << "column " << x;
    }
}

// A picture narrower and shorter than the square stands on screen row
// 10 + H at the left edge; the rest of the square shows the old content
// pushed up by H - 1 rows. Rows are read at their padded length.
TEST_F(JacketSquare, SmallerPictureRowsArePaddedAndStandOnRow10PlusH) {
    for (int width : {100, 101, 102, 103, 104}) {
        const int height = 100;
        write_host_file("bmp/S.bmp", bmp_bytes(width, height, ramp_colors(), diagonal));
        fill_old_content();
        const Screen before = screen();
        ASSERT_EQ(bmpshow("bmp\\S.bmp", 10, 10), 0);
        for (int y = kSquare; y < kSquare + kSide; ++y) {
            for (int x = kSquare; x < kSquare + kSide; ++x) {
                const bool in_picture = x < kSquare + width && y >= 11 && y <= kSquare + height;
                if (in_picture) {
                    ASSERT_EQ(pixel(x, y), 16 + diagonal(x - kSquare, kSquare + height - y))
                        << "width " << width << " at " << x << "," << y;
                } else if (y <= 250 - height) {
                    ASSERT_EQ(pixel(x, y), before[size_t(y + height - 1)][size_t(x)])
                        << "width " << width << " at " << x << "," << y;
                }
            }
        }
    }
}

// A picture larger than the square is drawn beyond it, cut only by the screen.
TEST_F(JacketSquare, LargerPictureIsNotCutToTheSquare) {
    const int width = 700, height = 300;
    write_host_file("bmp/L.bmp", bmp_bytes(width, height, ramp_colors(), diagonal));
    ASSERT_EQ(bmpshow("bmp\\L.bmp", 10, 10), 0);
    for (int k = 0; k < height; ++k) {
        for (int x = 10; x < 640; x += 7) {
            ASSERT_EQ(pixel(x, 10 + height - k), 16 + diagonal(x - 10, k)) << x << "," << k;
        }
    }
}

// Damaged files: nothing outside the file is read (the sanitizer build
// watches the reads), the drawing ends, and only rows that lie wholly in
// the file and within its size field are drawn.
TEST_F(JacketSquare, DamagedFilesDrawOnlyRowsInsideTheFile) {
    struct Case {
        const char* what;
        int at;          // a field to overwrite, -1 for none
        uint32_t value;
        size_t cut;      // file length kept, 0 for all
        int result;
        int rows;        // rows drawn, counted from the bottom
    };
    const std::string whole = bmp_bytes(16, 20, ramp_colors(), diagonal);
    const Case cases[] = {
        {"intact", -1, 0, 0, 0, 20},
        {"shorter than its header", -1, 0, 1000, -1, 0},
        {"cut inside the pixels", -1, 0, 1078 + 16 * 7 + 5, 0, 7},
        {"size field short", 2, 1078 + 16 * 4, 0, 0, 4},
        {"size field huge", 2, 0xFFFFFFFF, 0, 0, 20},
        {"data offset past the end", 10, 50000, 0, 0, 0},
        {"data offset near 4 GiB", 10, 0xFFFFFFF0, 0, 0, 0},
        {"width of 2^31 - 1", 18, 0x7FFFFFFF, 0, 0, 0},
        {"width 0", 18, 0, 0, 0, 0},
        {"negative width", 18, 0xFFFFFFF0, 0, 0, 0},
        {"height of 2^31 - 1", 22, 0x7FFFFFFF, 0, 0, 0},
        {"negative height", 22, 0xFFFFFFF0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string bytes = c.cut ? whole.substr(0, c.cut) : whole;
        if (c.at >= 0) put_u32(&bytes, size_t(c.at), c.value);
        write_host_file("bmp/D.bmp", bytes);
        GrClearScreen(0);
        EXPECT_EQ(bmpshow("bmp\\D.bmp", 10, 10), c.result) << c.what;
        int rows = 0;
        while (rows < 20 && pixel(10, 30 - rows) == 16 + diagonal(0, rows)) ++rows;
        EXPECT_EQ(rows, c.rows) << c.what;
    }
    EXPECT_EQ(bmpshow("bmp\\NONE.bmp", 10, 10), -1);
}

class Wallpaper : public JacketSquare {
protected:
    static uint8_t stripes(int x, int row) { return uint8_t((x / 3 + row / 5) % 16); }
    static void expect_wallpaper() {
        for (int r = 0; r < kSide; ++r) {
            for (int x = 0; x < kSide; ++x) {
                ASSERT_EQ(pixel(kSquare + x, kSquare + kSide - 1 - r), stripes(x, r)) << x << "," << r;
            }
        }
    }
    static void scribble_over_square() { GrFilledBox(10, 10, 249, 249, 7); }
    static bool square_is_scribbled() { return pixel(10, 10) == 7 && pixel(249, 249) == 7 && pixel(130, 130) == 7; }
};

// Stored rows run from the bottom up, the high nibble left. A short file
// leaves the missing pixels at colour 0; bytes after 28800 are not pixels.
TEST_F(Wallpaper, DrawsBottomRowFirstAndShortFilesInColour0) {
    for (size_t length : {size_t(28800), size_t(30000), size_t(1000), size_t(0)}) {
        write_host_file("wl.oj", wallpaper_bytes(length, stripes));
        GrClearScreen(9);
        ASSERT_EQ(wlshow(0), 0);
        for (int r = 0; r < kSide; ++r) {
            for (int x = 0; x < kSide; ++x) {
                const bool stored = size_t(r * 120 + x / 2) < length;
                ASSERT_EQ(pixel(kSquare + x, kSquare + kSide - 1 - r), stored ? stripes(x, r) : 0)
                    << "length " << length << " at " << x << "," << r;
            }
        }
        EXPECT_EQ(pixel(250, 130), 9);
        EXPECT_EQ(pixel(130, 250), 9);
    }
}

TEST_F(Wallpaper, MissingFileLeavesTheSquareAndNothingSlidesBack) {
    GrClearScreen(9);
    EXPECT_EQ(wlshow(0), -1);
    wl(0);
    set_picture_name("P");
    write_host_file("bmp/P.bmp", bmp_bytes(kSide, kSide, ramp_colors(), diagonal));
    wl(2);
    const Screen picture = screen();
    wl(1);
    EXPECT_EQ(screen(), picture);
}

TEST_F(Wallpaper, SlidesBackWhenTheDiscGoesAndOnlyThen) {
    write_host_file("wl.oj", wallpaper_bytes(28800, stripes));
    write_host_file("bmp/P.bmp", bmp_bytes(kSide, kSide, ramp_colors(), diagonal));
    wl(0);
    expect_wallpaper();

    // The wallpaper in place: a disc leaving does not touch the square.
    scribble_over_square();
    wl(1);
    EXPECT_TRUE(square_is_scribbled());

    wl(0);
    set_picture_name("p");
    wl(2);
    EXPECT_EQ(pixel(10, 250), 16 + diagonal(0, 0));
    wl(1);
    expect_wallpaper();
}

TEST_F(Wallpaper, ChangedPictureFirstBringsTheWallpaperBack) {
    write_host_file("wl.oj", wallpaper_bytes(28800, stripes));
    write_host_file("bmp/A.bmp", bmp_bytes(kSide, kSide, ramp_colors(), [](int, int) { return uint8_t(1); }));
    write_host_file("bmp/B.bmp", bmp_bytes(kSide, kSide, ramp_colors(), diagonal));
    wl(0);
    set_picture_name("A");
    wl(2);
    set_picture_name("B");
    wl(2);
    // What B pushed out was the wallpaper, whose bottom row stays on row 10.
    for (int x = 0; x < kSide; ++x) EXPECT_EQ(pixel(kSquare + x, kSquare), stripes(x, 0)) << x;
    EXPECT_EQ(pixel(10, 11), 16 + diagonal(0, 239));
}

TEST_F(Wallpaper, SameNameDrawsNothingUntilTheDiscHasGone) {
    write_host_file("wl.oj", wallpaper_bytes(28800, stripes));
    write_host_file("bmp/P.bmp", bmp_bytes(kSide, kSide, ramp_colors(), diagonal));
    wl(0);
    set_picture_name("P");
    wl(2);
    scribble_over_square();
    wl(2);
    EXPECT_TRUE(square_is_scribbled());

    // A disc without a name after start-up keeps the wallpaper.
    wl(1);
    set_picture_name("");
    wl(2);
    expect_wallpaper();
    // After the disc has gone the same name draws again.
    set_picture_name("P");
    wl(2);
    wl(1);
    set_picture_name("P");
    wl(2);
    EXPECT_EQ(pixel(10, 250), 16 + diagonal(0, 0));
}

// A picture name is a base name: with a path separator or a drive colon it
// opens no file, even one that exists where the name points.
TEST_F(Wallpaper, NamesWithPathsOpenNoFile) {
    struct Case {
        const char* name;
        const char* host_file;
        bool drawn;
    };
    const Case cases[] = {
        {"..\\OUT", "OUT.bmp", false},
        {"../OUT", "OUT.bmp", false},
        {"A:OUT", "bmp/A:OUT.bmp", false},
        {"\x95\x5C", "bmp/\x95\\.bmp", true},  // 表: its second byte is not a separator
    };
    write_host_file("wl.oj", wallpaper_bytes(28800, stripes));
    for (const Case& c : cases) {
        write_host_file(c.host_file, bmp_bytes(kSide, kSide, ramp_colors(), diagonal));
        wl(0);
        set_picture_name(c.name);
        wl(2);
        EXPECT_EQ(pixel(10, 250) == 16 + diagonal(0, 0), c.drawn) << c.name;
        wl(1);
    }
}

}  // namespace
