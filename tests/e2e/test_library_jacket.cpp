// The jacket square end to end: the player started without a disc shows the
// wallpaper; a disc whose library record names a picture pushes it up over
// the wallpaper; the disc taken out slides the wallpaper back.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "e2e/support_run.h"
#include "library/picture_files.h"
#include "test_discs.h"

namespace {

uint8_t stripes(int x, int row) { return uint8_t((x / 3 + row / 5) % 16); }
uint8_t diagonal(int column, int row) { return uint8_t((column + 3 * row) % 240); }

std::string padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

// A record for a disc of three one-minute tracks that names the picture.
std::string record(const std::string& picture) {
    std::string lines = "##\r\n" + padded("Jacket disc", 42) + "\r\n" + padded("Artist", 42) + "\r\n" +
                        padded("", 42) + "\r\n" + padded("", 10) + "\r\n 3\r\n" + padded(picture, 8) + "\r\n" +
                        padded("", 6) + "\r\n";
    for (int t = 1; t <= 3; ++t) lines += "01'00\r\n" + padded("Track " + std::to_string(t), 42) + "\r\n";
    return lines;
}

IndexedImage shot(const TestFolder& folder, const char* name) {
    IndexedImage image;
    std::string error;
    EXPECT_TRUE(read_indexed_png(folder.path() / name, &image, &error)) << error;
    return image;
}

// Where the square differs from the wallpaper, as "x,y" of the first pixel.
std::string wallpaper_difference(const IndexedImage& image) {
    for (int r = 0; r < 240; ++r) {
        for (int x = 0; x < 240; ++x) {
            if (image.at(10 + x, 249 - r) != stripes(x, r)) return std::to_string(10 + x) + "," + std::to_string(249 - r);
        }
    }
    return "";
}

}  // namespace

TEST(JacketSquareEndToEnd, WallpaperThenPictureThenWallpaperAgain) {
    TestFolder folder;
    make_silent_disc(folder.path().string(), "disc", 3, 4500);
    const std::vector<Rgb8> colors = ramp_colors();
    const RunResult result = run_program(
        folder, {.program = "velcora",
                 .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"},
                           {"wl.oj", wallpaper_bytes(28800, stripes)},
                           {"bmp/JACKET.bmp", bmp_bytes(240, 240, colors, diagonal)},
                           {"tond.cdl", record("jacket")}},
                 .script = "wait 4000\nshot start.png\ninsert disc.cue\nwait 3000\nshot disc.png\n"
                           "eject\nwait 3000\nshot gone.png\nkey 27\n"});
    ASSERT_EQ(result.exit_status, 0) << result.describe();

    EXPECT_EQ(wallpaper_difference(shot(folder, "start.png")), "");

    const IndexedImage disc = shot(folder, "disc.png");
    for (int k = 0; k < 240; ++k) {
        for (int c = 0; c < 240; c += 5) {
            ASSERT_EQ(disc.at(10 + c, 250 - k), 16 + diagonal(c, k)) << "picture row " << k << " column " << c;
        }
    }
    for (int x = 0; x < 240; ++x) ASSERT_EQ(disc.at(10 + x, 10), stripes(x, 0)) << "the wallpaper's bottom row stays";
    // The display keeps 6 bits of each component and spreads them over 8.
    for (int i : {0, 100, 239}) {
        const int red = colors[size_t(i)].red;
        EXPECT_EQ(disc.palette[size_t(16 + i)][0], (red & 0xFC) | red >> 6) << i;
    }

    EXPECT_EQ(wallpaper_difference(shot(folder, "gone.png")), "");
}

// A picture file of a gigabyte (sparse: nothing on disk), its header
// claiming all of it: the player reads what the square needs, says the file
// is too large in one line, and its memory stays far below the file's size.
TEST(JacketSquareEndToEnd, AGigabytePictureIsReadOnlyAsFarAsTheSquareNeeds) {
    TestFolder folder;
    make_silent_disc(folder.path().string(), "disc", 3, 4500);
    std::string picture = bmp_bytes(240, 240, ramp_colors(), diagonal);
    constexpr off_t kGigabyte = off_t(1) << 30;
    for (int i = 0; i < 4; ++i) picture[size_t(2 + i)] = char(uint32_t(kGigabyte) >> (8 * i));
    folder.write("bmp/BIG.bmp", picture);
    ASSERT_EQ(truncate((folder.path() / "bmp/BIG.bmp").c_str(), kGigabyte), 0);
    const RunResult result = run_program(folder, {.program = "velcora",
                                                  .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"},
                                                            {"tond.cdl", record("big")}},
                                                  .script = "insert disc.cue\nwait 3000\nshot disc.png\nkey 27\n"});
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    EXPECT_NE(result.err.find("bmp\\BIG.bmp: 1073741824 bytes, and its header claims 1073741824; only its first 8 MB"),
              std::string::npos)
        << result.err;
    EXPECT_LT(result.peak_rss_kb_of_children, 64 * 1024) << "peak memory of the player, KiB";
    const IndexedImage disc = shot(folder, "disc.png");
    for (int k = 0; k < 240; k += 7) {
        for (int c = 0; c < 240; c += 5) {
            ASSERT_EQ(disc.at(10 + c, 250 - k), 16 + diagonal(c, k)) << "picture row " << k << " column " << c;
        }
    }
}
