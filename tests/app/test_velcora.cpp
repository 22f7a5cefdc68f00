// The player's outermost frame run in-process: the banner, the closing
// effect, the video modes, and a whole run from start-up to shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/end.h"
#include "app/init.h"
#include "app/velcora.h"
#include "base/kwait.h"
#include "base/tok.h"
#include "gui/gui.h"
#include "gui/kanji.h"
#include "pc/bios.h"
#include "pc/cdrom.h"
#include "pc/clock.h"
#include "pc/grx.h"
#include "pc/grx_testing.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "host/script.h"
#include "host/script_testing.h"
#include "scratch_dir.h"
#include "test_discs.h"

namespace {

class AppTest : public ::testing::Test {
protected:
    void SetUp() override { machine_boot_for_tests(); }
    ScratchDir dir_;
};

// The machine's clock time of one short delay, the unit in which the tests below state their
// minimum durations. k_wait(0) calibrates first; before a calibration k_wait(1) returns at once
// and the result would be 0, which makes every such minimum trivially true.
uint64_t delay_us() {
    k_wait(0);
    const uint64_t start = clock_now_us();
    k_wait(1);
    return clock_now_us() - start;
}

// Both corners belong to the rectangle: (144, 240)-(503, 255) has 360 * 16 = 5760 pixels.
int count_pixels(int x1, int y1, int x2, int y2, int color) {
    int n = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) n += GrPixel(x, y) == color;
    }
    return n;
}

// record_mode gets nothing but the mode, so the list it fills has to be a global; a test clears it
// before it installs the listener.
std::vector<int> modes_set;
void record_mode(int mode) { modes_set.push_back(mode); }

}  // namespace

TEST_F(AppTest, TheBannerRisesAndSinksInEntryFifteenAndEndsBlack) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    const uint64_t delay = delay_us();
    const uint64_t start = clock_now_us();
    opening();
    EXPECT_GE(clock_now_us() - start, 514 * delay) << "256 steps up, two delays, 256 down";
    // Each DAC entry takes three values, so entry 15 starts at index 45; all three must be back at
    // 0 after the fade.
    EXPECT_EQ(grx_dac()[15 * 3], 0);
    EXPECT_EQ(grx_dac()[15 * 3 + 1], 0);
    EXPECT_EQ(grx_dac()[15 * 3 + 2], 0);
    // 45 characters centred at x = 144 on row 240, in 15 on 0, nothing else.
    EXPECT_GT(count_pixels(144, 240, 151, 255, 15), 0) << "the first letter";
    EXPECT_GT(count_pixels(496, 240, 503, 255, 15), 0) << "the last letter";
    // 45 characters of 8 pixels fill x = 144 to 144 + 360 - 1 = 503. If the pixels in 15 and in 0
    // add up to the whole box, it holds no third colour; the next check shows that no 15 lies
    // outside it.
    EXPECT_EQ(count_pixels(144, 240, 503, 255, 15) + count_pixels(144, 240, 503, 255, 0), 360 * 16);
    EXPECT_EQ(count_pixels(0, 0, 639, 479, 15), count_pixels(144, 240, 503, 255, 15));
}

TEST_F(AppTest, TheClosingFramesBlackenTheScreenToItsCentre) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    // A colour other than black, so that a pixel the frames missed can be told from one they
    // blackened.
    GrClearScreen(7);
    const uint64_t delay = delay_us();
    const uint64_t start = clock_now_us();
    velcoraend();
    EXPECT_GE(clock_now_us() - start, 320 * delay) << "a delay after every frame";
    // 320 frames close in to (319, 239)-(321, 241): only the centre pixel
    // inside the last one keeps its colour.
    EXPECT_EQ(GrPixel(320, 240), 7);
    EXPECT_EQ(count_pixels(0, 0, 639, 479, 0), 640 * 480 - 1);
}

TEST_F(AppTest, TheVideoModeFoundAtStartIsRestoredAndClpciSetsFortyColumnsFirst) {
    const struct {
        const char* line;
        bool forty_columns;
    } cases[] = {{"CLPCI=YES", true}, {"CLPCI=yes", false}, {"CLPCI=", false}, {"", false}};
    for (const auto& c : cases) {
        // The fixture boots the machine once per test, so each further case boots it again by
        // hand; otherwise the settings and the video mode of the case before would carry over.
        SetUp();
        std::string line = c.line;
        if (!line.empty()) TokSetup(line.data());
        // Mode 7 stands for the mode found at start. It is set before the listener goes in, so
        // that it is not recorded and modes_set holds only what graphic_init does.
        bios_set_video_mode(0x07);
        modes_set.clear();
        bios_set_video_mode_listener(record_mode);
        graphic_init(640, 480);
        EXPECT_TRUE(grx_in_graphics_mode());
        EXPECT_EQ(count_pixels(0, 0, 639, 479, 0), 640 * 480);
        // Only "YES" in capitals asks for the 40-column mode; small letters, an empty value and a
        // missing key do not. The checks on the recorded modes come before graphic_end, which may
        // set modes of its own while the listener is still installed.
        EXPECT_EQ(!modes_set.empty() && modes_set.front() == 0x01, c.forty_columns) << c.line << ": the 40-column mode comes first";
        EXPECT_EQ(std::count(modes_set.begin(), modes_set.end(), 0x01), c.forty_columns ? 1 : 0) << c.line;
        graphic_end();
        bios_set_video_mode_listener(nullptr);
        EXPECT_FALSE(grx_in_graphics_mode());
        EXPECT_EQ(bios_video_mode(), 0x07) << c.line;
    }
}

// A whole run: a disc plays, Esc (or closing the window) ends the program.
class RunTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        const std::string sheet = make_test_disc(".", "disc", {{3000, false, 440}, {3000, false, 660}});
        // The sheet's path goes into VELCORA_CD before cdrom_boot, the same variable that takes
        // "none" or "off" in the driver checks.
        setenv("VELCORA_CD", sheet.c_str(), 1);
        cdrom_boot();
    }
    // A fatal assertion leaves only the function it stands in: when the script does not load,
    // velcora() is not run, but the calling test still goes on to its own checks.
    static void run(const char* script) {
        std::string error;
        ASSERT_EQ(script_load(script, &error), 0) << error;
        EXPECT_EQ(velcora(), 0);
    }
};

TEST_F(RunTest, EscEndsInTextModeWithTheNineFixedObjectsAndTheDiscPlaying) {
    run("wait 3000\nkey 27\n");
    EXPECT_FALSE(grx_in_graphics_mode());
    EXPECT_EQ(bios_video_mode(), kTextMode);
    EXPECT_TRUE(cdrom_playing()) << "shutdown leaves the drive alone";
    // The rows are in the order of creation, since row n must have handle n + 1, and the mother
    // column holds such handles: the exit text has mother 4, the exit button, and the word text
    // has mother 6, the word flame. An object created earlier or in between shifts the handles
    // after it and the mothers that name them.
    const struct {
        int32_t* id;
        int32_t klass, mother, x1, y1, x2, y2, c1, c2, c3;
    } fixed[] = {
        {&ID_base, kClassPlate, 0, 0, 0, 639, 479, 14, 15, 13},
        {&ID_jaket, kClassPlate, 1, 9, 9, 251, 251, 14, 15, 13},
        {&ID_Inge, kClassPlate, 1, 252, 208, 631, 224, 0, 13, 15},
        {&ID_Exit_Button, kClassButton, 1, 590, 9, 631, 30, 14, 15, 13},
        {&ID_Exit_Text, kClassText, 4, 594, 12, 631, 30, 15, 1, 1},
        {&ID_Word_Flame, kClassPlate, 1, 9, 252, 630, 270, 0, 13, 15},
        {&ID_Word_Text, kClassText, 6, 9, 253, 630, 270, 5, 0, 0},
        {&ID_Klogo_Plate, kClassPlate, 1, 436, 369, 638, 421, 0, 13, 15},
        {&ID_Klogo_Draw, kClassDraw, 1, 436, 369, 638, 421, 0, 13, 15},
    };
    for (int handle = 1; handle <= 9; ++handle) {
        const auto& f = fixed[handle - 1];
        const GuiObject& o = obj[handle];
        EXPECT_EQ(*f.id, handle);
        EXPECT_EQ(o.klass, f.klass) << handle;
        EXPECT_EQ(o.mother, f.mother) << handle;
        // Compared as one list, so that a failure prints the whole rectangle and all three colours
        // of both sides.
        EXPECT_EQ((std::vector<int32_t>{o.x1, o.y1, o.x2, o.y2, o.c1, o.c2, o.c3}),
                  (std::vector<int32_t>{f.x1, f.y1, f.x2, f.y2, f.c1, f.c2, f.c3}))
            << handle;
    }
    EXPECT_EQ(obj[ID_Exit_Button].key, 27);
    EXPECT_EQ(obj[ID_Exit_Button].func, Pushexit);
    EXPECT_STREQ(obj[ID_Exit_Text].text, "Exit");
    // The other expected functions are compared by name; here it is enough that the logo has one
    // to draw it.
    EXPECT_NE(obj[ID_Klogo_Draw].func, nullptr);
}

TEST_F(RunTest, ClosingTheWindowTakesTheExitPath) {
    // The display's close handler reports a close before the loop's first
    // pass; without Esc the script's end would end the run with status 3.
    GUI_CloseRequest();
    run("wait 100000\n");
    EXPECT_FALSE(grx_in_graphics_mode());
    EXPECT_EQ(bios_video_mode(), kTextMode);
    EXPECT_EQ(GrPixel(0, 0), 0) << "the closing frames ran";
}

TEST_F(RunTest, ACloseFromOutsideTakesTheExitPathWithoutTheClosingFrames) {
    // A termination signal: the same path as closing the window, but the
    // program ends at once, so the frames never close in.
    velcora_close_at_once();
    run("wait 100000\n");
    EXPECT_FALSE(grx_in_graphics_mode());
    EXPECT_EQ(bios_video_mode(), kTextMode);
    // The base plate covers the whole screen in colours 14, 15 and 13, so its corner is not 0
    // unless the closing frames, which start at the edge, have blackened it. The pixels can still
    // be read after the return to text mode.
    EXPECT_NE(GrPixel(0, 0), 0) << "the closing frames did not run";
    EXPECT_TRUE(cdrom_playing()) << "shutdown leaves the drive alone";
}

TEST_F(AppTest, OutsideTheEventLoopACloseFromOutsideEndsTheProgramAtOnce) {
    // The banner's fade, or the closing frames: nothing is left to save.
    EXPECT_EXIT(velcora_close_at_once(), ::testing::ExitedWithCode(0), "");
}
