// The colour table from color.set, the fades and the colour rotation.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/kwait.h"
#include "base/tok.h"
#include "look/ccange.h"
#include "look/color.h"
#include "pc/clock.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "scratch_dir.h"

namespace {

using Rgb = std::array<int, 3>;

class ColorTest : public ::testing::Test {
protected:
    // Also called by hand inside a test to start a case from a newly booted machine.
    void SetUp() override {
        machine_boot_for_tests();
        GrSetMode(GR_width_height_graphics, 640, 480);
    }
    // TokSetup takes a writable buffer, hence the copy of the literal.
    static void config(const char* line) {
        std::string text = line;
        TokSetup(text.data());
    }
    ScratchDir dir_;
};

Rgb table(int index) {
    // Starts at -1, so a component that _GetColor leaves unset cannot pass for black.
    Rgb c{-1, -1, -1};
    _GetColor(index, &c[0], &c[1], &c[2]);
    return c;
}

Rgb hardware(int index) {
    const uint8_t* dac = grx_dac();
    return {dac[index * 3], dac[index * 3 + 1], dac[index * 3 + 2]};
}

// What the DAC holds for a table colour at a brightness level.
Rgb at_level(const Rgb& c, int level) { return {c[0] * level / 255 >> 2, c[1] * level / 255 >> 2, c[2] * level / 255 >> 2}; }

uint64_t elapsed_us(void (*operation)()) {
    const uint64_t start = clock_now_us();
    operation();
    return clock_now_us() - start;
}

// Measures the wait instead of assuming its length, so fade times can be checked as multiples of
// it.
uint64_t one_delay_us() {
    const uint64_t start = clock_now_us();
    k_wait(1);
    return clock_now_us() - start;
}

}  // namespace

TEST_F(ColorTest, TheFileFillsTheTableLineByLine) {
    // The first 254 characters are the entry for 3 and 247 blanks. The remaining 53 blanks and
    // "4,40,50,60" are then read as the next line, whose leading blanks are skipped, so index 4 is
    // filled too.
    const std::string long_line = "3,1,2,3" + std::string(300, ' ') + "4,40,50,60\n";
    write_host_file("color.set",
                    "1,10,20,30\n"
                    "2, 5,6,7\n"      // blanks before a number are skipped
                    "6,1 ,2,3\n"     // but not before a comma: ignored
                    "1,11,21,31\n"   // a later line replaces an earlier one
                    "5,1,2\n"        // three numbers: ignored
                    "16,9,9,9\n"     // outside 0-15: ignored
                    "-1,9,9,9\n"
                    "x,1,1,1\n" +
                        long_line +  // cut at 254: its tail is read as a line of its own
                        "7,300,-5,255\n");
    // Components are limited to 0-255: 300 becomes 255 and -5 becomes 0 for index 7.
    ColorSet();
    const struct {
        int index;
        Rgb expected;
    } cases[] = {
        {0, {0, 0, 0}},     {1, {11, 21, 31}}, {2, {5, 6, 7}},   {3, {1, 2, 3}},
        {4, {40, 50, 60}},  {5, {0, 0, 0}},    {6, {0, 0, 0}},    {7, {255, 0, 255}}, {15, {0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(table(c.index), c.expected) << "index " << c.index;
    // ColorSet fills only the table. The DAC stays black until a fade writes to it.
    for (int i = 0; i < kUiColors; ++i) EXPECT_EQ(hardware(i), (Rgb{0, 0, 0})) << "hardware entry " << i;
}

TEST_F(ColorTest, WithoutTheFileTheScreenStaysBlackThroughEveryFade) {
    ColorSet();
    ColorNomal();
    ColorUnDark();
    ColorSwap();
    for (int i = 0; i < kUiColors; ++i) {
        EXPECT_EQ(table(i), (Rgb{0, 0, 0}));
        EXPECT_EQ(hardware(i), (Rgb{0, 0, 0}));
    }
}

// Only the exact text "PAL=YES" gives the slow fade with 128 waits; "yes", "NO" or no setting at
// all give two waits. Both kinds end at the same level.
TEST_F(ColorTest, FadesEndAtTheirLevelsInOneOrTwoSteps) {
    write_host_file("color.set", "0,200,100,50\n9,255,255,255\n14,84,96,120\n");
    struct Case {
        const char* pal;
        void (*fade)();
        int last_level;
        int levels;
    };
    const Case cases[] = {
        {"PAL=YES", ColorNomal, 127, 128}, {"PAL=YES", ColorDark, 128, 128}, {"PAL=YES", ColorUnDark, 255, 128},
        {"PAL=yes", ColorNomal, 127, 2},   {"PAL=NO", ColorDark, 128, 2},    {"", ColorUnDark, 255, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        if (*c.pal != '\0') config(c.pal);
        ColorSet();
        GrSetColor(2, 1, 2, 3);  // a colour set by someone else is replaced
        const uint64_t delay = one_delay_us();
        // With a delay of 0 the time check below would hold for any number of steps.
        ASSERT_GT(delay, 0u);
        EXPECT_EQ(elapsed_us(c.fade), c.levels * delay) << c.pal << " level " << c.last_level;
        // Entry 2 is not in the file, so it must come out black. For entry 0 at level 127, red is
        // 200 * 127 / 255 = 99, and 99 >> 2 = 24.
        for (int i : {0, 2, 9, 14}) EXPECT_EQ(hardware(i), at_level(table(i), c.last_level)) << c.pal << " entry " << i;
    }
    EXPECT_EQ(at_level({255, 255, 255}, 127), (Rgb{31, 31, 31})) << "half brightness is visible in the DAC";
    EXPECT_EQ(at_level({255, 255, 255}, 128), (Rgb{32, 32, 32}));
}

// Each press moves red to green, green to blue and blue to red: 10,20,30 becomes 30,10,20. After
// three presses every component is back in its place.
TEST_F(ColorTest, TheColourButtonRotatesAndThreePressesGiveTheColoursBack) {
    write_host_file("color.set", "1,10,20,30\n12,255,176,64\n");
    ColorSet();
    // Leaves the DAC at level 127, so the full brightness found later must come from the press.
    ColorNomal();
    CCangeInit();
    PushCC(ID_CC_Bo, 2);
    EXPECT_EQ(table(1), (Rgb{30, 10, 20}));
    EXPECT_EQ(hardware(12), at_level({64, 255, 176}, 255)) << "a press ends at full brightness";
    PushCC(ID_CC_Bo, 2);
    PushCC(ID_CC_Bo, 2);
    EXPECT_EQ(table(1), (Rgb{10, 20, 30}));
    EXPECT_EQ(table(12), (Rgb{255, 176, 64}));
    EXPECT_EQ(hardware(12), at_level({255, 176, 64}, 255));
}
