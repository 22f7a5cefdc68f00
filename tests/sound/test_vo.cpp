#include "sound/vo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/velcora.h"
#include "base/tok.h"
#include "gui/gui.h"
#include "pc/cpu.h"
#include "pc/cpu_testing.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "pc/sb16.h"
#include "sound/sb.h"

namespace {

// TokSetup works on a local copy, cut at 99 characters, and not on the caller's literal.
void configure(const char* line) {
    char buffer[100];
    std::snprintf(buffer, sizeof buffer, "%s", line);
    TokSetup(buffer);
}

// The card found by the driver, graphics mode and the main window's root.
void boot() {
    // The BLASTER settings and the two configure() lines name the same IRQ 5 and DMA 1, and A220
    // is the hexadecimal base that sb_init() must return. ASSERT_EQ needs a void function and
    // leaves only boot() when it fails.
    machine_boot_for_tests();
    setenv("BLASTER", "A220 I5 D1", 1);
    unsetenv("VELCORA_SB");
    sound_machine_boot();
    configure("SB_IRQ=5");
    configure("SB_DMA=1");
    ASSERT_EQ(sb_init(), 0x220);
    GrSetMode(GR_width_height_graphics, 640, 480);
    MouseInit();
    ID_base = GUI_Create(kClassPlate);
    GUI_SetSize(ID_base, 0, 0, 639, 479);
}

int slider_position() {
    int32_t p = 0, total = 0, page = 0, fourth = 0;
    GUI_GetPara(ID_SBvol_scr, &p, &total, &page, &fourth);
    return p;
}

// Palette entry 2 as the DAC holds it (6 bits a component).
std::vector<int> indicator_dac() {
    const uint8_t* dac = grx_dac();
    return {dac[6], dac[7], dac[8]};
}

TEST(MixerVolume, TheSliderStartsWhereTheMixerStandsAndTheIndicatorShowsIt) {
    struct Case {
        int written;    // -1: the card's power-on volume
        int position;
        int green_dac;  // the volume read back (top 5 bits), in the DAC's 6 bits
    };
    // Position is 31 minus the top five bits, and green is the value read back shifted right by 2.
    // For 0xC0 (192): 192 / 8 = 24, 31 - 24 = 7, and 192 / 4 = 48.
    const Case cases[] = {
        {255, 0, 62},  // reads back 248
        {0, 31, 0},
        {-1, 0, 62},   // power-on F8h: full
        {0xC0, 7, 48},
        {128, 15, 32},
        {8, 30, 2},
        {7, 31, 0},    // the low 3 bits are not kept
    };
    for (const Case& c : cases) {
        // A fresh boot for each case keeps the last volume out of the -1 row, which relies on the
        // power-on value.
        boot();
        if (c.written >= 0) sb_cd_vol(c.written);
        SBcInit();
        EXPECT_EQ(slider_position(), c.position) << c.written;
        EXPECT_EQ(indicator_dac(), (std::vector<int>{0, c.green_dac, 0})) << c.written;
        int32_t p = 0, total = 0, page = 0, fourth = 0;
        GUI_GetPara(ID_SBvol_scr, &p, &total, &page, &fourth);
        EXPECT_EQ(total, 32);
        EXPECT_EQ(page, 1);
    }
}

TEST(MixerVolume, TheControlSitsAtTheRightEdgeWithItsIndicatorInColour2) {
    boot();
    SBcInit();
    // Colour 9 marks what the control leaves unpainted, so the clear must precede GUI_Show.
    GrClearScreen(9);
    GUI_Show(ID_SBvol_plate);
    const uint8_t* screen = grx_framebuffer();
    auto at = [screen](int x, int y) { return int(screen[y * 640 + x]); };
    EXPECT_EQ(at(621, 75), 2) << "the indicator's face";
    EXPECT_EQ(at(612, 72), 15) << "its raised edge";
    EXPECT_EQ(at(630, 79), 13);
    EXPECT_EQ(at(621, 196), 15) << "the slider's down arrow";
    EXPECT_NE(at(611, 150), 9) << "the frame plate around the slider";
    EXPECT_EQ(at(609, 150), 9) << "nothing left of it";
    EXPECT_EQ(GUI_GetMother(ID_SBvol_plate), ID_base);
    EXPECT_EQ(GUI_GetMother(ID_SBvol_scr), ID_SBvol_plate);
    EXPECT_EQ(GUI_GetMother(ID_SBvol_p), ID_SBvol_plate);
}

std::string hex(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

TEST(MixerVolume, MovingTheSliderWritesBothChannelsAndRecoloursTheIndicator) {
    struct Case {
        int position;
        int written;
        int level;      // what the card makes of it, 0 (lowest) to 31
        int green_dac;  // the value read back, in the DAC's 6 bits
    };
    // The byte written is 255 - 8 * position: position 15 gives 135 (0x87), level 135 / 8 = 16,
    // read back as 128 and shown as green 32.
    const Case cases[] = {
        {0, 0xFF, 31, 62},
        {1, 0xF7, 30, 60},
        {15, 0x87, 16, 32},
        {31, 0x07, 0, 0},  // the bottom: the card's lowest level
    };
    boot();
    SBcInit();
    for (const Case& c : cases) {
        // The position is set before recording starts, so the record holds only what the slider's
        // function does.
        GUI_SetPara(ID_SBvol_scr, c.position, 32, 1, -1);
        cpu_record_bus(true);
        GUI_ExeFunc(ID_SBvol_scr);
        cpu_record_bus(false);
        std::vector<std::string> bus;
        for (const BusEvent& e : cpu_bus_record()) {
            bus.push_back((e.kind == BusEvent::out ? "out " : "in ") + hex(e.port) +
                          (e.kind == BusEvent::out ? " " + hex(e.value) : ""));
        }
        // Registers 36h and 37h are the left and right CD volume; 36h is then selected again and
        // read back for the indicator.
        const std::vector<std::string> expected = {
            "out 224 36", "out 225 " + hex(c.written), "out 224 37", "out 225 " + hex(c.written),
            "out 224 36", "in 225",
        };
        EXPECT_EQ(bus, expected) << c.position;
        int left = -1, right = -1;
        sb16_cd_volume(&left, &right);
        EXPECT_EQ(left, c.level) << c.position;
        EXPECT_EQ(right, c.level) << c.position;
        EXPECT_EQ(indicator_dac(), (std::vector<int>{0, c.green_dac, 0})) << c.position;
    }
}

// The desktop's volume is the slider's step: set, the slider moves there and
// writes the mixer as a drag does; read, it is where the slider stands.
TEST(MixerVolume, TheRemoteVolumeIsTheSlidersStepBothWays) {
    boot();
    EXPECT_EQ(SBcLevel(), -1) << "no control before it is built";
    SBcSetLevel(10);  // and nothing to move
    SBcInit();
    const struct {
        int set;
        int position;  // where the slider stands then
        int level;     // the card's level, 0 to 31
    } cases[] = {{16, 15, 16}, {31, 0, 31}, {0, 31, 0}, {40, 0, 31}, {-3, 31, 0}};
    for (const auto& c : cases) {
        SBcSetLevel(c.set);
        EXPECT_EQ(slider_position(), c.position) << c.set;
        int left = -1, right = -1;
        sb16_cd_volume(&left, &right);
        EXPECT_EQ(left, c.level) << c.set;
        EXPECT_EQ(right, c.level) << c.set;
        EXPECT_EQ(SBcLevel(), c.level) << c.set;
    }
    GUI_SetPara(ID_SBvol_scr, 20, 32, 1, -1);  // dragged by the user
    GUI_ExeFunc(ID_SBvol_scr);
    EXPECT_EQ(SBcLevel(), 11);
}

}  // namespace
