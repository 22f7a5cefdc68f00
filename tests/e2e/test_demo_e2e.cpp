// The demo as a newcomer sees it: the player started in the generated demo
// folder with the changer of both discs. Disc 1 plays with its jacket, its
// lyrics come in on time and the level meter moves; after the tray opens
// and closes disc 2 comes with the defaults; Esc ends with status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/support_demo.h"
#include "segment_reader.h"

namespace {

constexpr int kShotEveryMs = 500;
constexpr int kDiscOneShots = 18;
constexpr int kFramesPerShot = 75 * kShotEveryMs / 1000;
constexpr int kLyricsColor = 5;
constexpr int kMeterBarColor = 12;
constexpr int kLeadFrames = 150;  // a line shows two seconds before its stamp

std::string demo_script() {
    std::string script;
    for (int i = 0; i < kDiscOneShots; ++i) script += "wait " + std::to_string(kShotEveryMs) + "\nshot " + std::to_string(i) + ".png\n";
    return script + "eject\nwait 1000\nclose\nwait 4000\nshot disc2.png\nkey 27\n";
}

auto pixels_of(const IndexedImage& image) {
    return [&image](int x, int y) { return int(image.at(x, y)); };
}

// The disc position the upper display shows: its track's start on the
// sheet plus the time into the track. -1 when it shows no track of the disc.
int shown_position(const IndexedImage& shot, const SheetDisc& disc) {
    const std::string row = read_upper_row(pixels_of(shot));  // "TT MM:SS:FF"
    const int track = std::atoi(row.substr(0, 2).c_str());
    if (track < 1 || track > int(disc.starts.size())) return -1;
    const int into = std::atoi(row.substr(3, 2).c_str()) * 4500 + std::atoi(row.substr(6, 2).c_str()) * 75 +
                     std::atoi(row.substr(9, 2).c_str());
    return disc.starts[size_t(track - 1)] + into;
}

// The lyrics line's pixels in the lyrics colour, as a pattern and a count.
std::string lyrics_pattern(const IndexedImage& shot, int* lit) {
    std::string pattern;
    *lit = 0;
    for (int y = 253; y <= 270; ++y) {
        for (int x = 9; x <= 630; ++x) {
            const bool on = shot.at(x, y) == kLyricsColor;
            pattern += on ? '#' : '.';
            *lit += on ? 1 : 0;
        }
    }
    return pattern;
}

int meter_bar(const IndexedImage& shot) {
    int length = 0;
    for (int x = 300; x <= 564; ++x) length += shot.at(x, 215) == kMeterBarColor ? 1 : 0;
    return length;
}

uint32_t le32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16 |
           uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Pixels of the square that differ from the jacket BMP, whose row k stands
// at screen row 10 + H - k and whose index c is drawn in colour 16 + c.
int jacket_misses(const IndexedImage& shot, const std::string& bmp) {
    const size_t offset = le32(bmp, 10);
    const int width = int(le32(bmp, 18));
    const int height = int(le32(bmp, 22));
    const int stride = (width + 3) / 4 * 4;
    int misses = 0;
    for (int k = 0; k < height; ++k) {
        for (int i = 0; i < width; ++i) {
            const int c = uint8_t(bmp[offset + size_t(k * stride + i)]);
            if (c < 240 && shot.at(10 + i, 10 + height - k) != 16 + c) ++misses;
        }
    }
    return misses;
}

// Pixels of the square that differ from the wallpaper wl.oj (rows stored
// bottom up, two pixels a byte, high nibble left).
int wallpaper_misses(const IndexedImage& shot, const std::string& wallpaper) {
    int misses = 0;
    for (int r = 0; r < 240; ++r) {
        for (int b = 0; b < 120; ++b) {
            const auto byte = uint8_t(wallpaper[size_t(r * 120 + b)]);
            misses += shot.at(10 + 2 * b, 10 + 239 - r) != byte >> 4 ? 1 : 0;
            misses += shot.at(11 + 2 * b, 10 + 239 - r) != (byte & 0x0F) ? 1 : 0;
        }
    }
    return misses;
}

}  // namespace

TEST(DemoE2e, DiscOnePlaysWithJacketLyricsAndMeterThenDiscTwoComesWithTheDefaults) {
    TestFolder folder;
    std::string problem;
    ASSERT_TRUE(fill_demo_folder(folder, &problem)) << problem;
    const SheetDisc one = read_sheet(folder.path() / "disc" / "velcora-demo.cue");
    const SheetDisc two = read_sheet(folder.path() / "disc" / "velcora-demo2.cue");
    const std::vector<StampedLine> lyrics = read_stamped_lines(folder.read("wrd/DEMO.wrd"));
    ASSERT_GE(lyrics.size(), 2u);

    const RunResult run = run_program(folder, {.program = "velcora", .env = {{"VELCORA_CD", "disc"}}, .script = demo_script()});
    ASSERT_EQ(run.exit_status, 0) << run.describe();

    std::vector<IndexedImage> shots(kDiscOneShots);
    for (int i = 0; i < kDiscOneShots; ++i) {
        std::string error;
        ASSERT_TRUE(read_indexed_png(folder.path() / (std::to_string(i) + ".png"), &shots[size_t(i)], &error)) << error;
    }

    // Disc 1 plays: its track count on the disc display, the head moving on.
    EXPECT_EQ(read_disc_display(pixels_of(shots.back())).substr(0, 2), "05");
    std::vector<int> positions;
    for (const IndexedImage& shot : shots) positions.push_back(shown_position(shot, one));
    EXPECT_GT(positions.back(), positions.front() + (kDiscOneShots - 2) * kFramesPerShot);

    // Each of the first two lines shows up two seconds before its stamp: the
    // lyrics line changes between the last shot before that and the first
    // shot a second after it.
    for (size_t e = 0; e < 2; ++e) {
        const int opens = lyrics[e].stamp - kLeadFrames;
        ASSERT_LT(opens + 75, positions.back()) << "the shots end before line " << e + 1;
        std::string before, after;
        int lit = 0;
        for (size_t i = 0; i < shots.size(); ++i) {
            if (positions[i] >= 0 && positions[i] < opens) before = lyrics_pattern(shots[i], &lit);
            if (after.empty() && positions[i] > opens + 75) {
                after = lyrics_pattern(shots[i], &lit);
                EXPECT_GT(lit, 20) << "line " << e + 1 << " is shown";
            }
        }
        ASSERT_FALSE(before.empty() || after.empty()) << "no shots around line " << e + 1;
        EXPECT_NE(before, after) << "line " << e + 1 << " at " << opens;
    }

    // The jacket, once it has risen.
    EXPECT_EQ(jacket_misses(shots.back(), folder.read("bmp/JACKET.bmp")), 0);

    // The meter follows the music.
    std::vector<int> bars;
    for (const IndexedImage& shot : shots) bars.push_back(meter_bar(shot));
    EXPECT_GT(*std::max_element(bars.begin(), bars.end()), 0);
    EXPECT_NE(*std::max_element(bars.begin(), bars.end()), *std::min_element(bars.begin(), bars.end()));

    // Disc 2: its own track count, no record, so the wallpaper and no lyrics.
    IndexedImage disc2;
    std::string error;
    ASSERT_TRUE(read_indexed_png(folder.path() / "disc2.png", &disc2, &error)) << error;
    EXPECT_EQ(read_disc_display(pixels_of(disc2)).substr(0, 2), "0" + std::to_string(two.starts.size()));
    EXPECT_GT(shown_position(disc2, two), 0);
    EXPECT_EQ(wallpaper_misses(disc2, folder.read("wl.oj")), 0);
    int lit = 0;
    lyrics_pattern(disc2, &lit);
    EXPECT_EQ(lit, 0);
}
