/*
 * Drives the sound card as a DOS program would, through port writes, and checks what comes back in
 * memory, on the output, at the interrupt controller and on the simulated clock. The fixture boots
 * the machine with default card settings, hooks interrupt 5 and plugs in a constant CD signal and
 * an output collector. A transfer test first programs DMA channel 1, then sends the DSP its block
 * command, then idles until the interrupt arrives. Results gather in namespace-level variables
 * filled by the callbacks, and most checks compare totals counted from an empty start. The
 * CardSettings tests cover how the environment picks the card and how a volume level becomes a
 * gain.
 */
#include "pc/sb16.h"
#include "pc/sb16_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/dma.h"
#include "pc/dpmi.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "pc/pic.h"

namespace {

constexpr uint16_t kBase = 0x220;
// Sits at the start of a 64 KB DMA page: the page register gets 3 and the offset is 0, so the
// short blocks here never cross a page end.
constexpr uint32_t kBuffer = 0x30000;

// The CD as the card hears it: every frame the same, counted.
int16_t cd_left = 0;
int16_t cd_right = 0;
int cd_frames_heard = 0;
// Fills interleaved left/right pairs and ignores the time it is asked for, so the expected bytes
// do not depend on how the card splits its requests. The running count shows how many samples the
// card really took.
void steady_cd(uint64_t, uint32_t, int16_t* frames, int count) {
    for (int i = 0; i < count; ++i) {
        frames[2 * i] = cd_left;
        frames[2 * i + 1] = cd_right;
    }
    cd_frames_heard += count;
}

struct Played {
    uint64_t start_us;
    uint32_t period_us;
    std::vector<uint8_t> samples;
};
std::vector<Played> played;
// Copies the samples, so each piece can still be compared after the callback has returned.
void collect_output(uint64_t start_us, uint32_t period_us, const uint8_t* samples, int count) {
    played.push_back({start_us, period_us, std::vector<uint8_t>(samples, samples + count)});
}

std::vector<uint64_t> interrupt_times;
bool acknowledge_in_handler = true;
void card_handler() {
    interrupt_times.push_back(clock_now_us());
    // Reading this port drops the card's interrupt line. A test that clears the flag leaves the
    // line up on purpose.
    if (acknowledge_in_handler) inportb(kBase + 0xE);
    // End of interrupt for the controller, sent in both cases, so a missing later interrupt is
    // down to the card's line and not to a controller still busy.
    outportb(0x20, 0x20);
}

class Card : public ::testing::Test {
protected:
    void SetUp() override {
        machine_boot_for_tests();
        // Both variables choose the card at boot, so they go before sound_machine_boot; the
        // defaults are then port 0x220, interrupt 5 and DMA 1, which the rest of the fixture
        // relies on.
        unsetenv("VELCORA_SB");
        unsetenv("BLASTER");
        sound_machine_boot();
        int wrapper = 0;
        ASSERT_EQ(dpmi_alloc_wrapper(card_handler, &wrapper), 0);
        dpmi_set_protected_vector(kPicVectorBase + 5, wrapper);
        // Bit 5 (0x20) is the mask bit of interrupt 5; clearing it lets the card through and
        // leaves the other lines as at power-on.
        outportb(kPicMaskPort, uint8_t(kPicPowerOnMask & ~0x20));
        sb16_set_cd_input(steady_cd);
        sb16_set_output_sink(collect_output);
    }

    static void dsp(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) outportb(kBase + 0xC, b);
    }
    static void mixer(uint8_t index, uint8_t value) {
        outportb(kBase + 4, index);
        outportb(kBase + 5, value);
    }
    static uint8_t read_mixer(uint8_t index) {
        outportb(kBase + 4, index);
        return inportb(kBase + 5);
    }
    // DMA channel 1 over `length` bytes at kBuffer.
    static void dma(uint8_t mode, uint32_t length, bool unmask = true) {
        // Masks channel 1 while its registers change; the last line unmasks it unless the caller
        // wants the card to stall.
        outportb(0x0A, 0x05);
        // Resets the low/high byte toggle, so the next write to 0x02 counts as the low byte.
        outportb(0x0C, 0);
        // The low bits select channel 1. Callers pass 0x44 to move card data into memory and 0x48
        // to move memory to the card.
        outportb(0x0B, uint8_t(mode | 1));
        outportb(0x83, uint8_t(kBuffer >> 16));
        outportb(0x02, uint8_t(kBuffer));
        outportb(0x02, uint8_t(kBuffer >> 8));
        // The controller takes the count less one: 18 bytes are written as 17, low byte first.
        outportb(0x03, uint8_t(length - 1));
        outportb(0x03, uint8_t((length - 1) >> 8));
        if (unmask) outportb(0x0A, 0x01);
    }
    static void record(uint32_t length) {
        // 0x48 takes the block length less one, low byte first, and 0x99 then starts recording one
        // block of that length.
        dsp({0x48, uint8_t(length - 1), uint8_t((length - 1) >> 8), 0x99});
    }
    // The count is a total since the list was empty, not a number of new interrupts. After five
    // simulated seconds it returns without failing, so the caller has to check the size.
    static void wait_for_interrupts(size_t count) {
        const uint64_t give_up = clock_now_us() + 5000000;
        while (interrupt_times.size() < count && clock_now_us() < give_up) cpu_idle();
    }
    static uint8_t* memory() { return dpmi_conventional() + kBuffer; }
};

TEST_F(Card, ResetMakesTheDspAnswerAAAndE1GivesVersion405) {
    EXPECT_EQ(inportb(kBase + 0xE) & 0x80, 0);
    outportb(kBase + 6, 1);
    outportb(kBase + 6, 0);
    EXPECT_EQ(inportb(kBase + 0xE) & 0x80, 0x80);
    // Taking the byte empties the DSP's output, which is why the status bit is clear again on the
    // next line.
    EXPECT_EQ(inportb(kBase + 0xA), 0xAA);
    EXPECT_EQ(inportb(kBase + 0xE) & 0x80, 0);
    EXPECT_EQ(inportb(kBase + 0xC) & 0x80, 0);  // ready for a command
    dsp({0xE1});
    EXPECT_EQ(inportb(kBase + 0xA), 0x04);
    EXPECT_EQ(inportb(kBase + 0xA), 0x05);
    EXPECT_EQ(inportb(kBase + 0xE) & 0x80, 0);
}

TEST_F(Card, RecordsTheCdAtTheDspRateAndInterruptsWhenTheBlockHasElapsed) {
    mixer(0x36, 0xFF);
    mixer(0x37, 0xFF);
    // Both volumes are full, so the sample is the mid level 128 plus 32, which is 160.
    cd_left = cd_right = 32 * 256;
    // The period is 256 less the time constant: 256 - 201 = 55 us, so 18 samples last 990 us.
    dsp({0x40, 201});  // 55 us a sample
    dma(0x44, 18);
    record(18);
    const uint64_t started = clock_now_us();
    wait_for_interrupts(1);
    ASSERT_EQ(interrupt_times.size(), 1u);
    EXPECT_EQ(interrupt_times[0] - started, 18u * 55u);
    EXPECT_EQ(cd_frames_heard, 18);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(memory()[i], 160) << i;
    // The byte after the block shows that the transfer did not run past its count.
    EXPECT_EQ(memory()[18], 0);
    // Nothing more is planned: a halt now sleeps to the timer tick.
    const uint32_t tick = bios_ticks_at(clock_now_us());
    cpu_idle();
    EXPECT_EQ(bios_ticks_at(clock_now_us()), tick + 1);
    EXPECT_EQ(interrupt_times.size(), 1u);
}

TEST_F(Card, TheCdVolumeScalesWhatTheCardHears) {
    struct Case {
        uint8_t left, right;
        int16_t cd_l, cd_r;
        uint8_t sample;
    };
    // Each sample is 128 plus the mean of the two scaled channels divided by 256, rounded and held
    // to a byte. Level 24 has a gain of about 0.2, so 64 becomes 12.8 and the byte 141.
    const Case cases[] = {
        {0xFF, 0xFF, 64 * 256, 64 * 256, 192},
        {0xFF, 0xFF, -64 * 256, -64 * 256, 64},
        {0xC0, 0xC0, 64 * 256, 64 * 256, 141},  // level 24: -14 dB
        {0x07, 0x07, 127 * 256, 127 * 256, 128},  // level 0: -62 dB
        {0xFF, 0x07, 64 * 256, 64 * 256, 160},  // the right channel gone: half
        {0xFF, 0xFF, 32767, 32767, 255},
        {0xFF, 0xFF, 128, 128, 129},  // 128.5: halves round up
        {0xFF, 0xFF, -128, -128, 128},  // 127.5
        {0xFF, 0xFF, 127, 128, 128},  // just below a half
    };
    for (const Case& c : cases) {
        mixer(0x36, c.left);
        mixer(0x37, c.right);
        cd_left = c.cd_l;
        cd_right = c.cd_r;
        dma(0x44, 4);
        record(4);
        // The list keeps growing over the cases, so each one waits for one more than it already
        // holds.
        wait_for_interrupts(interrupt_times.size() + 1);
        EXPECT_EQ(memory()[3], c.sample) << int(c.left) << "/" << int(c.right) << " " << c.cd_l;
    }
}

TEST_F(Card, MixerKeepsTheTopFiveBitsOfTheCdVolume) {
    int left = -1, right = -1;
    sb16_cd_volume(&left, &right);
    EXPECT_EQ(left, 31) << "full at power-on";
    EXPECT_EQ(right, 31);
    EXPECT_EQ(read_mixer(0x36), 0xF8);
    EXPECT_EQ(read_mixer(0x37), 0xF8);
    // 0xFF keeps 0xF8, level 31; 0x07 has nothing in its top five bits and reads back as 0.
    mixer(0x36, 0xFF);
    mixer(0x37, 0x07);
    EXPECT_EQ(read_mixer(0x36), 0xF8);
    EXPECT_EQ(read_mixer(0x37), 0x00);
    sb16_cd_volume(&left, &right);
    EXPECT_EQ(left, 31);
    EXPECT_EQ(right, 0);
    mixer(0x30, 0x5A);  // another register keeps its byte
    EXPECT_EQ(read_mixer(0x30), 0x5A);
}

// The speakers hear the CD through the card's mixer: the card tells the
// line's level when it is wired, at each write of the CD volume, and full
// once the machine has no card.
std::vector<std::pair<double, double>> line_levels;
void record_line_level(double left, double right) { line_levels.emplace_back(left, right); }

TEST_F(Card, TheSpeakersHearTheCdAtTheMixersCdVolume) {
    line_levels.clear();
    mixer(0x36, 0xE0);  // level 28 before the line is wired
    sb16_set_cd_line_level(record_line_level);
    mixer(0x37, 0x00);
    mixer(0x30, 0x00);  // another register leaves the line alone
    setenv("VELCORA_SB", "off", 1);
    sound_machine_boot();
    sb16_set_cd_line_level(nullptr);
    unsetenv("VELCORA_SB");
    const double level_28 = sb16_level_gain(28), level_0 = sb16_level_gain(0);
    const std::vector<std::pair<double, double>> expected = {
        {level_28, 1.0},
        {level_28, level_0},
        {1.0, 1.0},
    };
    // Exact comparison of doubles works because both sides come from sb16_level_gain. The three
    // entries are the wiring, the write to 0x37 and the boot without a card; the write to 0x30
    // adds none.
    EXPECT_EQ(line_levels, expected);
}

TEST_F(Card, TheInterruptLineStaysUpUntilTheStatusPortIsRead) {
    acknowledge_in_handler = false;
    dma(0x44, 2);
    record(2);
    wait_for_interrupts(1);
    ASSERT_EQ(interrupt_times.size(), 1u);
    // Another block ends while the line is still up: no new edge, no interrupt.
    dma(0x44, 2);
    record(2);
    for (int i = 0; i < 3; ++i) cpu_idle();
    EXPECT_EQ(interrupt_times.size(), 1u);
    // Drops the line by hand, so the end of the next block raises a fresh edge. The block that
    // ended meanwhile never gets an interrupt of its own, hence a total of 2.
    inportb(kBase + 0xE);
    dma(0x44, 2);
    record(2);
    wait_for_interrupts(2);
    EXPECT_EQ(interrupt_times.size(), 2u);
}

TEST_F(Card, AMaskedDmaChannelStallsTheCardUntilUnmasked) {
    dsp({0x40, 201});
    dma(0x44, 10, false);
    record(10);
    for (int i = 0; i < 3; ++i) cpu_idle();  // three timer ticks: far past the block
    EXPECT_TRUE(interrupt_times.empty());
    EXPECT_EQ(cd_frames_heard, 0);
    outportb(0x0A, 0x01);
    EXPECT_EQ(interrupt_times.size(), 1u);  // the overdue samples move at once
    EXPECT_EQ(cd_frames_heard, 10);
}

// The list must stay empty through both passes, so an interrupt left over from the halt would also
// fail the reset.
TEST_F(Card, HaltAndResetStopATransferWithoutAnInterrupt) {
    for (bool reset : {false, true}) {
        dma(0x44, 100);
        record(100);
        if (reset) {
            outportb(kBase + 6, 1);
            outportb(kBase + 6, 0);
        } else {
            dsp({0xD0});
        }
        for (int i = 0; i < 2; ++i) cpu_idle();
        EXPECT_TRUE(interrupt_times.empty()) << (reset ? "reset" : "halt");
    }
}

TEST_F(Card, PlaysMemoryToTheOutputAsTheSamplesFallDue) {
    const uint32_t length = 1500;
    // Neighbouring bytes differ by 7, so a lost, doubled or shifted sample shows up in the
    // comparison.
    for (uint32_t i = 0; i < length; ++i) memory()[i] = uint8_t(i * 7);
    dsp({0xD1, 0x40, 256 - 100});  // 100 us a sample
    dma(0x48, length);
    // The transfer counts from the moment the third command byte is in, each port write taking one
    // microsecond of the clock.
    const uint64_t started = clock_now_us() + 3;  // the command's last three bytes
    dsp({0x14, uint8_t(length - 1), uint8_t((length - 1) >> 8)});
    wait_for_interrupts(1);
    ASSERT_EQ(interrupt_times.size(), 1u);
    EXPECT_EQ(interrupt_times[0] - started, length * 100);
    ASSERT_GT(played.size(), 1u);  // in pieces, not one lump at the end
    std::vector<uint8_t> all;
    uint64_t expected_start = started;
    for (const Played& p : played) {
        // Each piece has to start exactly where the one before it ended, without gap or overlap.
        EXPECT_EQ(p.start_us, expected_start);
        EXPECT_EQ(p.period_us, 100u);
        expected_start += p.samples.size() * 100;
        all.insert(all.end(), p.samples.begin(), p.samples.end());
    }
    ASSERT_EQ(all.size(), length);
    for (uint32_t i = 0; i < length; ++i) ASSERT_EQ(all[i], uint8_t(i * 7)) << i;
}

TEST(CardSettings, BlasterFieldsAndTheirFallbacks) {
    struct Case {
        const char* blaster;
        uint16_t base;
        int irq;
        int dma;
    };
    // Every field falls back by itself: "T6 D3" keeps DMA 3 while base and interrupt take their
    // defaults. Letters may be in either case.
    const Case cases[] = {
        {"A220 I5 D1", 0x220, 5, 1},
        {"A240 I7 D3 H5 P330 T6", 0x240, 7, 3},
        {"a230 i3 d0", 0x230, 3, 0},
        {"", 0x220, 5, 1},
        {"T6 D3", 0x220, 5, 3},
        {"A2G0 I10 D5", 0x220, 5, 1},  // each malformed or out of range
        {"A225 I2 D", 0x220, 5, 1},
        {"A300", 0x220, 5, 1},
    };
    for (const Case& c : cases) {
        const Sb16Settings s = sb16_parse_blaster(c.blaster);
        EXPECT_EQ(s.base, c.base) << c.blaster;
        EXPECT_EQ(s.irq, c.irq) << c.blaster;
        EXPECT_EQ(s.dma, c.dma) << c.blaster;
    }
}

// Does the reset handshake at a base address and reports whether a DSP answers there with 0xAA.
bool dsp_answers_at(uint16_t base) {
    outportb(uint16_t(base + 6), 1);
    outportb(uint16_t(base + 6), 0);
    return inportb(uint16_t(base + 0xA)) == 0xAA;
}

TEST(CardSettings, TheMachineHasTheCardBlasterNamesOrNoneWhenOff) {
    machine_boot_for_tests();
    setenv("BLASTER", "A240 I7 D3", 1);
    unsetenv("VELCORA_SB");
    sound_machine_boot();
    EXPECT_TRUE(dsp_answers_at(0x240));
    EXPECT_FALSE(dsp_answers_at(0x220));

    // BLASTER is still set here, so this also shows that "off" wins over it.
    setenv("VELCORA_SB", "off", 1);
    sound_machine_boot();
    EXPECT_FALSE(dsp_answers_at(0x240));
    int left = 0, right = 0;
    sb16_cd_volume(&left, &right);  // the drive's audio is not routed through a mixer
    EXPECT_EQ(left, 31);
    EXPECT_EQ(right, 31);
}

// Level 28 is three steps below full, -6 dB or 0.501; level 0 is 31 steps, -62 dB. Levels outside
// 0 to 31 count as the nearest end.
TEST(CardSettings, LevelGainFallsTwoDecibelsAStep) {
    EXPECT_DOUBLE_EQ(sb16_level_gain(31), 1.0);
    EXPECT_NEAR(sb16_level_gain(28), 0.501, 0.001);  // -6 dB
    EXPECT_NEAR(sb16_level_gain(0), 0.000794, 0.000001);
    EXPECT_DOUBLE_EQ(sb16_level_gain(40), 1.0);
    EXPECT_DOUBLE_EQ(sb16_level_gain(-3), sb16_level_gain(0));
}

}  // namespace
