// The toolkit demo run headless from session scripts: the dialogs, the list
// with its scroll, the menu cascade, and Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/support_run.h"

namespace {

// Keeps the pictures decoded in memory under their script file names, so a test can compare them
// after run_demo's folder has gone out of scope.
struct Demo {
    RunResult run;
    std::map<std::string, IndexedImage> shots;
};

// Runs the demo with the script (and the files) and reads back every
// screenshot named.
Demo run_demo(const std::string& script, std::initializer_list<const char*> shots,
              const std::map<std::string, std::string>& files = {}) {
    TestFolder folder;
    Demo demo;
    demo.run = run_program(folder, {.program = "guidemo", .files = files, .script = script});
    // The program has ended by now, so each shot the script took is already on disk. A name listed
    // here must also appear in a "shot" line of the script, or the read below fails the test.
    for (const char* name : shots) {
        std::string error;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
        // The [] makes the map entry first, so a failed read still leaves an image under that name
        // and a later at(name) does not throw.
        EXPECT_TRUE(read_indexed_png(folder.path() / name, &demo.shots[name], &error)) << error;
    }
    return demo;
}

// Both corners are included and pixels go row by row, so two areas of equal width and height can
// be compared wherever they lie on the screen.
std::vector<uint8_t> area(const IndexedImage& image, int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> pixels;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) pixels.push_back(image.at(x, y));
    }
    return pixels;
}

// The window above the status line, which reports what happened.
std::vector<uint8_t> above_status(const IndexedImage& image) { return area(image, 0, 0, 639, 446); }

}  // namespace

TEST(GuiDemo, EscEndsTheDemoWithStatusZero) {
    const Demo demo = run_demo("wait 200\nshot start.png\nkey 27\n", {"start.png"});
    EXPECT_EQ(demo.run.exit_status, 0) << demo.run.describe();
    EXPECT_EQ(demo.run.err, "");
    const IndexedImage& start = demo.shots.at("start.png");
    EXPECT_EQ(start.at(8, 171), 15) << "the list's first strip";
    EXPECT_EQ(start.at(300, 340), 13) << "the scroll's down arrow";
}

TEST(GuiDemo, DialogsStackTheirCaptionsAndGiveTheScreenBack) {
    const Demo demo = run_demo(
        "wait 200\nshot start.png\n"
        "click 220 75\nwait 200\n"          // Dialog...
        "type Ada\nwait 100\nshot one.png\n"
        "click 280 248\nwait 200\nshot two.png\n"  // More...
        "key 13\nwait 100\nshot back.png\n"        // the second dialog's Close
        "key 27\nkey 13\nkey 13\nwait 200\nshot closed.png\n"  // Esc typed, Enter leaves the editor, Enter is O.K.
        "key 27\n",
        {"start.png", "one.png", "two.png", "back.png", "closed.png"});
    EXPECT_EQ(demo.run.exit_status, 0) << demo.run.describe();
    const auto& shots = demo.shots;
    // Pixel (514, 135) is the probe for the first dialog's state: 12 while it is active, 1 while
    // the second covers it, 12 again after that one closes.
    EXPECT_EQ(shots.at("one.png").at(514, 135), 12);
    const std::vector<uint8_t> field = area(shots.at("one.png"), 137, 185, 160, 200);
    EXPECT_GT(std::count(field.begin(), field.end(), 0), 20) << "the typed letters";
    EXPECT_EQ(shots.at("two.png").at(514, 135), 1) << "the first dialog is inactive under the second";
    EXPECT_EQ(shots.at("two.png").at(454, 205), 12);
    EXPECT_EQ(shots.at("back.png").at(514, 135), 12);
    // The rectangle takes in (454, 205), the second dialog's own probe, and the typed name, so
    // both must be as they were before More... was clicked.
    EXPECT_EQ(area(shots.at("back.png"), 120, 130, 520, 290), area(shots.at("one.png"), 120, 130, 520, 290))
        << "the second dialog gave back what it covered";
    EXPECT_EQ(above_status(shots.at("closed.png")), above_status(shots.at("start.png")));
    EXPECT_NE(area(shots.at("closed.png"), 8, 448, 631, 471), area(shots.at("start.png"), 8, 448, 631, 471))
        << "O.K. reported the typed name";
}

TEST(GuiDemo, TheScrollMovesTheListOneRowAtATime) {
    const Demo demo = run_demo("wait 200\nshot start.png\nclick 291 342\nwait 300\nshot down.png\nkey 27\n",
                               {"start.png", "down.png"});
    EXPECT_EQ(demo.run.exit_status, 0) << demo.run.describe();
    EXPECT_EQ(area(demo.shots.at("down.png"), 9, 171, 279, 188), area(demo.shots.at("start.png"), 9, 189, 279, 206))
        << "row 1 now shows in the first line";
}

TEST(GuiDemo, AChoiceInTheThirdLevelOfTheCascadeRunsAndRestoresTheScreen) {
    const Demo demo = run_demo(
        "wait 200\nshot start.png\n"
        "click 100 16\nwait 100\n"              // Cascade, on the bar
        "move 120 54\ndown\nwait 100\n"         // Level two
        "move 250 71\nwait 100\n"               // Level three
        "move 400 71\nwait 100\nshot open.png\nup\nwait 200\n"  // Deep choice
        "shot chosen.png\nkey 27\n",
        {"start.png", "open.png", "chosen.png"});
    EXPECT_EQ(demo.run.exit_status, 0) << demo.run.describe();
    // Shows that the menus were really drawn; without it the next check would also pass if nothing
    // had ever opened.
    EXPECT_NE(above_status(demo.shots.at("open.png")), above_status(demo.shots.at("start.png")));
    EXPECT_EQ(above_status(demo.shots.at("chosen.png")), above_status(demo.shots.at("start.png")));
    EXPECT_NE(area(demo.shots.at("chosen.png"), 8, 448, 631, 471), area(demo.shots.at("start.png"), 8, 448, 631, 471));
}

// Runs one script twice, with only MFRAME in the ini file differing, and compares the screens once
// the one-second waits have let the effects finish.
TEST(GuiDemo, TheWindowEffectsOfMframeLeaveTheSameScreens) {
    const char* script = "wait 200\nclick 220 75\nwait 1000\nshot open.png\nclick 127 135\nwait 1000\nshot shut.png\nkey 27\n";
    const Demo plain = run_demo(script, {"open.png", "shut.png"});
    const Demo framed = run_demo(script, {"open.png", "shut.png"}, {{"Velcora.ini", "MFRAME=YES\r\n"}});
    EXPECT_EQ(framed.run.exit_status, 0) << framed.run.describe();
    // The effects take time, so the editor's blinking cursor may be in the
    // other phase; everything else must match.
    IndexedImage framed_open = framed.shots.at("open.png");
    IndexedImage plain_open = plain.shots.at("open.png");
    // Copies the cursor's 5 by 9 pixels from the plain screen into the framed copy, so that this
    // block cannot differ. The index is y * 640 + x, as the screen is 640 wide.
    for (int y = 193; y <= 201; ++y) {
        for (int x = 137; x <= 141; ++x) framed_open.pixels[size_t(y) * 640 + x] = plain_open.at(x, y);
    }
    EXPECT_EQ(framed_open.pixels, plain_open.pixels);
    EXPECT_EQ(framed.shots.at("shut.png").pixels, plain.shots.at("shut.png").pixels);
    // Equal screens alone would not show that the dialog ever opened or closed; these two probes
    // do, and through the equality above they hold for the plain run too.
    EXPECT_EQ(framed.shots.at("open.png").at(514, 135), 12) << "the dialog is open";
    EXPECT_NE(framed.shots.at("shut.png").at(514, 135), 12) << "and closed by its close box";
}
