// The text demo (build/velcora for now) run headless from a session script.
#include <gtest/gtest.h>

#include <string>

#include "e2e/support_run.h"
#include "gui/kanji.h"
#include "platform/bios.h"
#include "platform/grx.h"
#include "platform/machine.h"

namespace {

// What the demo draws at (16, 16) in colour 15 on 0.
const char kDemoLine[] = "Velcora ＣＤ－ＲＯＭ ﾃｽﾄ 漢字 Ａ";
constexpr int kLineX = 16;
constexpr int kLineY = 16;
constexpr int kCellHeight = 16;

// Key 27 ends the run with status 0; a script that stops without it ends with status 3, as the
// last case of the final test shows.
const char kShotScript[] = "wait 300\nshot demo.png\nkey 27\n";

// The same screenshot twice: the raw file for comparing runs byte for byte, and the decoded pixels
// and palette.
struct Shot {
    RunResult run;
    std::string bytes;
    IndexedImage image;
};

Shot run_demo_shot() {
    TestFolder folder;
    Shot shot;
    shot.run = run_program(folder, {.program = "velcora", .script = kShotScript});
    shot.bytes = folder.read("demo.png");
    std::string error;
    // A fatal assertion cannot be used in a function that returns a value, so a failed read is
    // only recorded here and the caller goes on with the shot.
    EXPECT_TRUE(read_indexed_png(folder.path() / "demo.png", &shot.image, &error)) << error;
    return shot;
}

TEST(TextDemo, DrawsEachCharacterInItsCell) {
    Shot shot = run_demo_shot();
    ASSERT_EQ(shot.run.exit_status, 0) << shot.run.describe();
    const IndexedImage& image = shot.image;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    ASSERT_GE(image.palette.size(), 16u);
    EXPECT_EQ(image.palette[15], (std::array<uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(image.palette[0], (std::array<uint8_t, 3>{0, 0, 0}));

    // Each character drawn alone, here, at the cell the layout gives it
    // (8 px a half-width byte, 16 a double-byte character), must show in the
    // demo's screen exactly so.
    machine_boot_for_tests();
    // The mode has to match the screenshot's size, since the framebuffer is indexed below with a
    // stride of 640.
    GrSetMode(GR_width_height_graphics, 640, 480);
    // In Shift-JIS the byte count gives the width: the 8 bytes of "Velcora " take 64 pixels, so
    // the first double-byte character stands at x = 80 and the next at 96.
    std::string line = utf8_to_sjis(kDemoLine);
    int x = kLineX;
    for (size_t i = 0; i < line.size();) {
        // The cast keeps lead bytes above 127 from turning negative where char is signed.
        size_t length = iskanji(static_cast<unsigned char>(line[i])) ? 2 : 1;
        std::string character = line.substr(i, length);
        int width = int(length) * 8;
        // Clearing each time keeps earlier characters out of the comparison and the ink count.
        GrClearScreen(GrBlack());
        kGrTextXY(x, kLineY, character.c_str(), 15, 0);
        const uint8_t* alone = grx_framebuffer();
        int ink = 0;
        for (int y = kLineY; y < kLineY + kCellHeight; ++y) {
            for (int cx = x; cx < x + width; ++cx) {
                ASSERT_EQ(image.at(cx, y), alone[y * 640 + cx])
                    << "character at byte " << i << ", pixel (" << cx << ", " << y << ")";
                ink += alone[y * 640 + cx] == 15;
            }
        }
        // A glyph missing from both drawings would still match pixel for pixel; the ink count
        // catches that. A space rightly has none.
        if (character != " ") {
            EXPECT_GT(ink, 0) << "character at byte " << i << " has no ink";
        }
        x += width;
        i += length;
    }
    // Nothing drawn beside the line.
    for (int y = kLineY; y < kLineY + kCellHeight; ++y) {
        for (int cx = 0; cx < 640; ++cx) {
            // After the loop x is one past the last cell. Only the line's own 16 rows are checked.
            if (cx < kLineX || cx >= x) {
                ASSERT_EQ(image.at(cx, y), 0) << "(" << cx << ", " << y << ")";
            }
        }
    }
}

TEST(TextDemo, TwoRunsGiveTheSameScreenshotBytes) {
    Shot first = run_demo_shot();
    Shot second = run_demo_shot();
    ASSERT_EQ(first.run.exit_status, 0) << first.run.describe();
    ASSERT_EQ(second.run.exit_status, 0) << second.run.describe();
    // Two empty files would compare equal.
    ASSERT_FALSE(first.bytes.empty());
    // Comparing inside EXPECT_TRUE keeps the binary PNG data out of the failure message.
    EXPECT_TRUE(first.bytes == second.bytes) << "the screenshots differ";
}

struct EndCase {
    const char* script;
    std::map<std::string, std::string> env;
    int status;
    const char* message;
};

TEST(TextDemo, ScriptsThatCannotFinishEndTheRun) {
    const EndCase cases[] = {
        {"wait 10\n# then\nfly away\nkey 27\n", {}, 2, "script: line 3: unknown command: fly away"},
        {"", {{"VELCORA_SCRIPT", "missing.script"}}, 2, "missing.script"},
        {"wait 10\n", {}, 3, "script: ended 60 s ago"},
    };
    for (const EndCase& c : cases) {
        TestFolder folder;
        RunResult run = run_program(folder, {.program = "velcora", .env = c.env, .script = c.script});
        EXPECT_EQ(run.exit_status, c.status) << c.script << run.describe();
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.script << run.describe();
    }
}

}  // namespace
