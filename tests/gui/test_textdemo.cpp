// A mixed line of half-width, full-width and single-byte kana through the
// kanji text output, as the screenshot of the screen records it.
#include <gtest/gtest.h>

#include <string>

#include "gui/kanji.h"
#include "pc/bios.h"
#include "pc/grx.h"
#include "host/host.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "scratch_dir.h"

namespace {

const char kLine[] = "Velcora ＣＤ－ＲＯＭ ﾃｽﾄ 漢字 Ａ";
constexpr int kLineX = 16;
constexpr int kLineY = 16;
constexpr int kCellHeight = 16;

// Boots a fresh machine, draws the line on a black screen and writes the
// screenshot; returns the screen's pixels.
std::string draw_line_and_shoot(const char* shot) {
    machine_boot_for_tests();
    GrSetMode(GR_width_height_graphics, 640, 480);
    GrSetColor(0, 0, 0, 0);
    GrSetColor(15, 255, 255, 255);
    GrClearScreen(GrBlack());
    kGrTextXY(kLineX, kLineY, utf8_to_sjis(kLine).c_str(), 15, 0);
    EXPECT_TRUE(host_screenshot(shot));
    return std::string(reinterpret_cast<const char*>(grx_framebuffer()), 640 * 480);
}

}  // namespace

TEST(TextDemo, EachCharacterFillsItsOwnCell) {
    ScratchDir dir;
    const std::string screen = draw_line_and_shoot("line.png");
    // Each character drawn alone at the cell the layout gives it (8 pixels a
    // single byte, 16 a double-byte character) must show in the line exactly so.
    const std::string line = utf8_to_sjis(kLine);
    int x = kLineX;
    for (size_t i = 0; i < line.size();) {
        const size_t length = iskanji(static_cast<unsigned char>(line[i])) ? 2 : 1;
        const std::string character = line.substr(i, length);
        const int width = int(length) * 8;
        GrClearScreen(GrBlack());
        kGrTextXY(x, kLineY, character.c_str(), 15, 0);
        const uint8_t* alone = grx_framebuffer();
        int ink = 0;
        for (int y = kLineY; y < kLineY + kCellHeight; ++y) {
            for (int cx = x; cx < x + width; ++cx) {
                const size_t at = size_t(y * 640 + cx);
                ASSERT_EQ(uint8_t(screen[at]), alone[at]) << "character at byte " << i << ", (" << cx << ", " << y << ")";
                ink += alone[at] == 15;
            }
        }
        if (character != " ") {
            EXPECT_GT(ink, 0) << "character at byte " << i << " has no ink";
        }
        x += width;
        i += length;
    }
    EXPECT_EQ(x, kLineX + 8 * int(line.size()));
    // Nothing drawn beside the line.
    for (int y = 0; y < 480; ++y) {
        for (int cx = 0; cx < 640; ++cx) {
            if (y >= kLineY && y < kLineY + kCellHeight && cx >= kLineX && cx < x) continue;
            ASSERT_EQ(uint8_t(screen[size_t(y * 640 + cx)]), 0) << "(" << cx << ", " << y << ")";
        }
    }
}

TEST(TextDemo, TwoRunsGiveTheSameScreenshotBytes) {
    ScratchDir dir;
    draw_line_and_shoot("first.png");
    draw_line_and_shoot("second.png");
    const std::string first = read_host_file("first.png");
    ASSERT_GT(first.size(), 8u);
    EXPECT_EQ(first.substr(1, 3), "PNG");
    EXPECT_TRUE(first == read_host_file("second.png")) << "the screenshots differ";
}
