#include "screen_pixels.h"
#include "sound/sbw.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/tok.h"
#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/cpu_testing.h"
#include "pc/dpmi.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "pc/meter_rest.h"
#include "pc/sb16.h"
#include "sound/sb.h"
#include "sound/vo.h"

namespace {

constexpr int kUntouched = 7;  // what the screen holds before the meter draws

void configure(const char* line) {
    char buffer[100];
    std::snprintf(buffer, sizeof buffer, "%s", line);
    TokSetup(buffer);
}

// Graphics mode over a screen of kUntouched, the card at A220 I5 D1, and the
// driver's keys.
void boot(const char* irq = "SB_IRQ=5") {
    machine_boot_for_tests();
    setenv("BLASTER", "A220 I5 D1", 1);
    unsetenv("VELCORA_SB");
    sound_machine_boot();
    configure(irq);
    configure("SB_DMA=1");
    GrSetMode(GR_width_height_graphics, 640, 480);
    GrClearScreen(kUntouched);
}

// How the meter looks: the bar's length on each of its six half rows, read
// from the centre outward; -1 when something beyond the bar is not the
// track (dark outer rows, a light middle row, out to x 564 and x 300).
struct MeterLook {
    int right[3];
    int left[3];
    bool centre_block;
    bool nothing_else_touched;
};

int read_half_row(int y, int start, int end, int step, int track) {
    int x = start;
    while (x != end + step && pixel(x, y) == 12) x += step;
    const int length = (x - start) * step;
    for (; x != end + step; x += step) {
        if (pixel(x, y) != track) return -1;
    }
    return length;
}

MeterLook read_meter() {
    MeterLook look{};
    const int tracks[3] = {0, 15, 0};
    for (int row = 0; row < 3; ++row) {
        look.right[row] = read_half_row(214 + row, 437, 564, +1, tracks[row]);
        look.left[row] = read_half_row(214 + row, 427, 300, -1, tracks[row]);
    }
    look.centre_block = true;
    for (int y = 212; y <= 218; ++y) {
        for (int x = 430; x <= 434; ++x) look.centre_block = look.centre_block && pixel(x, y) == 10;
    }
    look.nothing_else_touched = true;
    for (int y = 200; y <= 230; ++y) {
        for (int x = 280; x <= 600; ++x) {
            // Between the centre block and the bar the outer rows get the
            // track's dark colour while the bar is short.
            const bool meter = x >= 300 && x <= 564 && y >= 214 && y <= 216;
            const bool centre = x >= 430 && x <= 434 && y >= 212 && y <= 218;
            if (!meter && !centre && pixel(x, y) != kUntouched) look.nothing_else_touched = false;
        }
    }
    return look;
}

void expect_bar(int middle, const std::string& what) {
    const MeterLook look = read_meter();
    const int outer = middle > 2 ? middle - 2 : 0;
    EXPECT_EQ(look.right[1], middle) << what;
    EXPECT_EQ(look.left[1], middle) << what;
    for (int row : {0, 2}) {
        EXPECT_EQ(look.right[row], outer) << what << ", row " << 214 + row;
        EXPECT_EQ(look.left[row], outer) << what << ", row " << 214 + row;
    }
    EXPECT_TRUE(look.centre_block) << what;
    EXPECT_TRUE(look.nothing_else_touched) << what;
}

std::string describe(const std::vector<int>& samples) {
    std::string text = "samples";
    for (int s : samples) text += " " + std::to_string(s);
    return text;
}

TEST(LevelMeter, APeakShowsAtOnceAndTheBarFallsOnePixelPerUpdate) {
    struct Case {
        std::vector<int> samples;
        int middle;  // the middle row's bar after the last update
    };
    std::vector<int> full_then_silence = {0};
    full_then_silence.insert(full_then_silence.end(), 130, 255);
    const Case cases[] = {
        {{255}, 0},
        {{127}, 0},
        {{0}, 126},             // the whole track at once, less the update's fall
        {{0, 128, 200}, 124},
        {{126}, 0},             // one pixel drawn, cut back in the same update
        {{100}, 26},
        {{100, 120}, 25},       // a lower sample is no new peak
        {{100, 120, 90}, 36},   // a higher one is
        {full_then_silence, 0}, // and the bar never goes below nothing
    };
    for (const Case& c : cases) {
        boot();
        // The bar left by the case before falls to nothing first.
        for (int i = 0; i < 127; ++i) {
            dddd = 255;
            ksb_intr();
        }
        GrClearScreen(kUntouched);
        for (int sample : c.samples) {
            dddd = uint8_t(sample);
            EXPECT_EQ(ksb_intr(), 1);
        }
        expect_bar(c.middle, describe(c.samples));
    }
}

// The CD plays one constant sample value into the card.
int16_t cd_level = 0;
void constant_cd(uint64_t, uint32_t, int16_t* frames, int count) {
    for (int i = 0; i < 2 * count; ++i) frames[i] = cd_level;
}

// The recording, as the DSP was told it: rate and block length.
std::vector<uint8_t> dsp_bytes() {
    std::vector<uint8_t> bytes;
    for (const BusEvent& e : cpu_bus_record()) {
        if (e.kind == BusEvent::out && e.port == 0x22C) bytes.push_back(e.value);
    }
    return bytes;
}

TEST(LevelMeter, AMeasurementRecords18SamplesAndDrawsTheLastBeforeItReturns) {
    boot();
    in_sb();
    sb_cd_vol(255);  // the bytes recorded are the bytes the CD plays
    sb16_set_cd_input(constant_cd);
    struct Step {
        int16_t cd;
        int middle;
    };
    // -25 * 256 is sample 103, level 24; 0 is silence; full scale down is
    // sample 0, level 127.
    const Step steps[] = {{-25 * 256, 23}, {0, 22}, {-32768, 126}, {0, 125}};
    for (const Step& step : steps) {
        cd_level = step.cd;
        cpu_record_bus(true);
        ksb_show();
        cpu_record_bus(false);
        EXPECT_EQ(sb_dma_active, 0);
        expect_bar(step.middle, "CD at " + std::to_string(step.cd));
        EXPECT_EQ(dsp_bytes(), (std::vector<uint8_t>{0x40, 201, 0x48, 17, 0, 0x99}));
    }
}

// At rest, the bar down and an input that says it stays silent, a
// measurement draws what the screen shows already; a play ends the rest.
bool input_stays_silent = false;
bool says_silent(uint64_t) { return input_stays_silent; }

TEST(LevelMeter, AtRestWithTheBarDownAndASilentInputAMeasurementChangesNoPixel) {
    boot();
    in_sb();
    sb_cd_vol(255);
    EXPECT_FALSE(ksb_at_rest()) << "the meter is not drawn yet";
    sb16_set_cd_input(constant_cd);  // an input that cannot tell
    cd_level = 0;
    ksb_show();
    EXPECT_FALSE(ksb_at_rest());
    sb16_set_cd_input(constant_cd, says_silent);
    cd_level = -32768;
    ksb_show();
    cd_level = 0;
    input_stays_silent = true;
    int falls = 0;
    for (; !ksb_at_rest() && falls < 200; ++falls) ksb_show();
    EXPECT_EQ(falls, 126) << "at rest only when the bar is down";
    expect_bar(0, "at rest");
    const std::vector<uint8_t> before(grx_framebuffer(), grx_framebuffer() + 640 * 480);
    ksb_show();
    EXPECT_EQ(std::vector<uint8_t>(grx_framebuffer(), grx_framebuffer() + 640 * 480), before);
    EXPECT_TRUE(ksb_at_rest());
    input_stays_silent = false;
    EXPECT_FALSE(ksb_at_rest());
    sb16_set_cd_input(nullptr);  // no input at all: silence
    EXPECT_TRUE(ksb_at_rest());
}

// With the bar down an update draws what the one before drew; whatever drew
// on the strip since is drawn over by the next update, and a peak shows.
TEST(LevelMeter, AtRestTheNextUpdateDrawsOverWhateverDrewOnTheStrip) {
    boot();
    in_sb();
    sb_cd_vol(255);
    sb16_set_cd_input(constant_cd);
    cd_level = 0;
    for (int i = 0; i < 3; ++i) ksb_show();
    expect_bar(0, "at rest");
    const struct {
        const char* name;
        void (*draw)();
    } cases[] = {
        {"the centre block", [] { GrPlot(432, 215, kUntouched); }},
        {"the track", [] { GrPlot(560, 216, 12); }},
        {"the left end", [] { GrFilledBox(300, 214, 310, 216, kUntouched); }},
        {"a new screen", [] { GrSetMode(GR_width_height_graphics, 640, 480); GrClearScreen(kUntouched); }},
    };
    for (const auto& c : cases) {
        c.draw();
        ksb_show();
        expect_bar(0, c.name);
        ksb_show();
        expect_bar(0, std::string(c.name) + ", again");
    }
    cd_level = -40 * 256;
    ksb_show();
    expect_bar(38, "a peak of 39, fallen by one");
}

// The meter's strip and its surroundings.
std::vector<uint8_t> strip_pixels() {
    std::vector<uint8_t> seen;
    for (int y = 205; y <= 225; ++y) {
        for (int x = 290; x <= 575; ++x) seen.push_back(uint8_t(pixel(x, y)));
    }
    return seen;
}

// An update draws only what changes where its strip holds the last
// update's picture: the pictures are the ones it draws when something
// touched the strip before each update (a pixel changed and changed back).
TEST(LevelMeter, EachUpdateShowsThePictureWhetherOrNotTheStripWasTouched) {
    boot();
    in_sb();
    sb_cd_vol(255);
    sb16_set_cd_input(constant_cd);
    const int samples_below_silence[] = {3, 1, 2, 0, 4, 60, 0, 0, 0, 5, 128, 10, 2, 1, 1, 3, 0, 0, 0,
                                         0, 0, 40, 45, 30, 2, 0, 0, 1, 0, 0, 2, 0, 0, 0, 3, 90, 89, 91};
    const auto run = [&](bool touch) {
        std::vector<std::vector<uint8_t>> pictures;
        for (const int below : samples_below_silence) {
            if (touch) {
                const int held = pixel(300, 214);
                GrPlot(300, 214, held ^ 1);
                GrPlot(300, 214, held);
            }
            cd_level = int16_t(-below * 256);
            ksb_show();
            pictures.push_back(strip_pixels());
        }
        cd_level = 0;
        for (int i = 0; i < 130; ++i) ksb_show();  // down to rest, as before the run
        return pictures;
    };
    for (int i = 0; i < 3; ++i) ksb_show();
    const std::vector<std::vector<uint8_t>> untouched = run(false);
    const std::vector<std::vector<uint8_t>> touched = run(true);
    ASSERT_EQ(untouched.size(), touched.size());
    for (size_t i = 0; i < untouched.size(); ++i) EXPECT_EQ(untouched[i], touched[i]) << "update " << i;
}

TEST(LevelMeter, AMeasurementLastsAboutTheRecordingWhereverTheTimerTickFalls) {
    boot();
    in_sb();
    // Measurements at start times spread over several timer tick periods,
    // some with no tick before the wait's limit: each must end with the
    // card's interrupt, not at the next tick or at the limit.
    for (int i = 0; i < 60; ++i) {
        clock_sleep_us(1000 + uint64_t(i) * 37);
        const uint64_t before = clock_now_us();
        ksb_show();
        const uint64_t took = clock_now_us() - before;
        EXPECT_EQ(sb_dma_active, 0) << i;
        EXPECT_GE(took, 990u) << i;  // 18 samples at 1000000 / 55 per second
        EXPECT_LE(took, 2100u) << i;
    }
}

TEST(LevelMeter, ACardThatNeverInterruptsCostsFiftyMillisecondsAndTheBarFalls) {
    boot("SB_IRQ=7");  // the card is on line 5
    in_sb();
    dddd = 0;
    ksb_intr();
    expect_bar(126, "the peak");
    for (int i = 1; i <= 30; ++i) {
        const uint64_t before = clock_now_us();
        ksb_show();
        const uint64_t took = clock_now_us() - before;
        EXPECT_GE(took, 50000u) << i;
        EXPECT_LE(took, 51000u) << i;
        EXPECT_EQ(read_meter().right[1], 126 - i) << i;
    }
    expect_bar(96, "after 30 measurements without a sample");
}

TEST(LevelMeter, ACardTheDriverCannotUseEndsStartUpWithStatus1) {
    struct Case {
        bool card;
        const char* irq;
    };
    const Case cases[] = {{false, "SB_IRQ=5"}, {true, "SB_IRQ=9"}};  // line 9: nothing could serve it
    for (const Case& c : cases) {
        boot(c.irq);
        if (!c.card) {
            setenv("VELCORA_SB", "off", 1);
            sound_machine_boot();
        }
        EXPECT_EXIT(
            {
                dup2(2, 1);  // the text screen's line, where the death test can see it
                in_sb();
            },
            testing::ExitedWithCode(1), "^Cannot init card\n$")
            << c.irq;
    }
}

TEST(LevelMeter, ShutdownAfterMeasurementsGivesTheVectorsAndMemoryBack) {
    boot();
    const FarAddress real_before = dpmi_get_real_vector(13);
    const int protected_before = dpmi_get_protected_vector(13);
    const int free_before = dpmi_dos_largest_free();
    in_sb();
    ksb_show();
    ksb_show();
    ksb_end();
    EXPECT_EQ(linear_of(dpmi_get_real_vector(13)), linear_of(real_before));
    EXPECT_EQ(dpmi_get_protected_vector(13), protected_before);
    EXPECT_EQ(dpmi_dos_largest_free(), free_before);
}

}  // namespace

// The switch follows the configuration as it stands at each call: a later
// entry, a changed value and an emptied table are seen at once.
TEST(LevelMeter, TheSwitchFollowsTheConfigurationAsItStands) {
    machine_boot_for_tests();
    maxtokpal = 0;
    EXPECT_FALSE(sb_switched_on()) << "no entry";
    configure("SB=YES");
    EXPECT_TRUE(sb_switched_on());
    EXPECT_TRUE(sb_switched_on()) << "asked again";
    configure("sb = no");
    EXPECT_FALSE(sb_switched_on()) << "the later entry wins";
    std::snprintf(tokpal[maxtokpal - 1].value, kTokFieldBytes, "%s", "YES");
    EXPECT_TRUE(sb_switched_on()) << "a value changed in place";
    configure("SB=yes");
    EXPECT_FALSE(sb_switched_on()) << "exactly YES";
    maxtokpal = 0;
    EXPECT_FALSE(sb_switched_on()) << "the table emptied";
}
