// The track list end to end: filled and following the play when a disc
// arrives, a click playing another track, blanked when the disc goes.
#include <gtest/gtest.h>

#include <string>

#include "e2e/support_run.h"
#include "test_discs.h"

namespace {

constexpr int kLight = 15;

int line_top(int line) { return 292 + 18 * line; }

// Pixels of the light colour where the line's 49 characters stand: a
// highlighted line has its letters on a light ground.
int light_pixels(const IndexedImage& image, int line) {
    int n = 0;
    for (int y = line_top(line) + 2; y < line_top(line) + 18; ++y) {
        for (int x = 13; x < 13 + 49 * 8; ++x) n += image.at(x, y) == kLight ? 1 : 0;
    }
    return n;
}
bool highlighted(const IndexedImage& image, int line) { return light_pixels(image, line) > 49 * 8 * 16 / 2; }

IndexedImage shot(const TestFolder& folder, const char* name) {
    IndexedImage image;
    std::string error;
    EXPECT_TRUE(read_indexed_png(folder.path() / name, &image, &error)) << error;
    return image;
}

}  // namespace

TEST(TrackListEndToEnd, FollowsThePlayTakesAClickAndBlanksWhenTheDiscGoes) {
    TestFolder folder;
    const std::string disc = make_silent_disc(folder.path().string(), "disc", 12, 20 * 75);
    const RunResult result = run_program(
        folder, {.program = "velcora",
                 .env = {{"VELCORA_CD", disc}},
                 .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"}},
                 .script = "wait 5000\nshot first.png\nclick 100 " + std::to_string(line_top(4) + 9) +
                           "\nwait 2000\nshot clicked.png\neject\nwait 2000\nshot gone.png\nkey 27\n"});
    ASSERT_EQ(result.exit_status, 0) << result.describe();

    const IndexedImage first = shot(folder, "first.png");
    EXPECT_TRUE(highlighted(first, 0)) << "track 1 plays";
    for (int line = 1; line < 10; ++line) {
        EXPECT_FALSE(highlighted(first, line)) << line;
        EXPECT_GT(light_pixels(first, line), 100) << "line " << line << " shows its row";
    }
    const IndexedImage clicked = shot(folder, "clicked.png");
    EXPECT_FALSE(highlighted(clicked, 0));
    EXPECT_TRUE(highlighted(clicked, 4)) << "track 5 plays";
    const IndexedImage gone = shot(folder, "gone.png");
    for (int line = 0; line < 10; ++line) EXPECT_EQ(light_pixels(gone, line), 0) << line;
}
