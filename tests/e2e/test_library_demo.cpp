// The demo folder: the generators' library record and lyrics belong to the
// generated disc, so the player started there shows the record's texts and
// the first track's lyrics.
#include <gtest/gtest.h>

#include <string>

#include "e2e/support_demo.h"
#include "e2e/support_run.h"

namespace {

int count_color(const IndexedImage& image, int x1, int y1, int x2, int y2, int color) {
    int n = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) n += image.at(x, y) == color ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST(DemoLibrary, ThePlayerShowsTheDemoRecordAndItsLyrics) {
    TestFolder folder;
    std::string problem;
    ASSERT_TRUE(fill_demo_folder(folder, &problem)) << problem;
    const std::string library = folder.read("tond.cdl");
    EXPECT_EQ(library.substr(0, 4), "##\r\n");
    EXPECT_NE(library.find("\r\n 5\r\nJACKET  \r\nDEMO  \r\n"), std::string::npos) << library;

    const std::string disc = (folder.path() / "disc" / "velcora-demo.cue").string();
    const RunResult played = run_program(
        folder, {.program = "velcora", .env = {{"VELCORA_CD", disc}}, .script = "wait 7000\nshot demo.png\nkey 27\n"});
    ASSERT_EQ(played.exit_status, 0) << played.describe();
    IndexedImage image;
    std::string error;
    ASSERT_TRUE(read_indexed_png(folder.path() / "demo.png", &image, &error)) << error;
    // The 29-byte title starts at column 21 - 14, where the default title
    // would leave it blank.
    EXPECT_GT(count_color(image, 104, 274, 111, 290, 9), 0) << "the record's title";
    EXPECT_EQ(count_color(image, 48, 274, 103, 290, 9), 0);
    EXPECT_GT(count_color(image, 9, 253, 630, 270, 5), 20) << "a line of the lyrics";
}
