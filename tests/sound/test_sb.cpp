/*
 * Runs the sound driver on the emulated PC and checks what crosses the bus, what lands in memory
 * and what state the machine is left in. A typical test boots the machine, calls sb_init, which
 * finds the card and takes the DMA memory, and then starts SoundRec or SoundPlay. A source or sink
 * plugged into the card supplies or collects the samples, while the bus record holds the port
 * traffic for bus_lines and blocks_started to decode. The sample counter, the meter samples and
 * the played bytes are globals that a test resets before the run it measures. Waiting is done on
 * the machine's clock, and sb_cleanup ends a driver's life before the same test boots again.
 */
#include "sound/sb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/tok.h"
#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/cpu_testing.h"
#include "pc/dma.h"
#include "pc/dpmi.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "pc/pic.h"
#include "pc/pic_testing.h"
#include "pc/sb16.h"
#include "pc/sb16_testing.h"
#include "sound/sbw.h"
#include "sound/sbw_testing.h"

namespace {

// The samples the level meter was given inside the interrupt, one per
// finished recording block.
std::vector<int> meter_samples;
void note_meter_sample(unsigned char sample) { meter_samples.push_back(sample); }

void configure(const char* line) {
    char buffer[100];
    // TokSetup gets a writable copy, so no string literal reaches it; a line over 99 characters
    // would be cut.
    std::snprintf(buffer, sizeof buffer, "%s", line);
    TokSetup(buffer);
}

// The machine with one card at `blaster`'s settings, and the driver's keys.
void boot(const char* blaster = "A220 I5 D1", const char* irq = "SB_IRQ=5", const char* dma = "SB_DMA=1") {
    machine_boot_for_tests();
    setenv("BLASTER", blaster, 1);
    // The probe test sets this to "off" and then boots again in the same process, so its next
    // round would otherwise start from the leftover value.
    unsetenv("VELCORA_SB");
    sound_machine_boot();
    configure(irq);
    configure(dma);
    ksb_watch(note_meter_sample);
}

// Full CD volume, so the bytes recorded are the bytes the CD input makes.
void full_cd_volume() {
    // The register number goes to base + 4 before its value goes to base + 5. The base is
    // sb_ioaddr, so sb_init must have found the card first.
    for (uint8_t reg : {0x36, 0x37}) {
        outportb(uint16_t(sb_ioaddr + 4), reg);
        outportb(uint16_t(sb_ioaddr + 5), 0xFF);
    }
}

// The CD plays a count: the k-th sample the card hears is k * 7 mod 256.
int samples_heard = 0;
// Since 7 is odd, 256 samples in a row all differ, so a lost, doubled or shifted byte shows.
// Sample 0 is 0 while sample 16000 is 128, so swapped blocks show too.
uint8_t heard_byte(int k) { return uint8_t(k * 7); }
// Turns the unsigned byte, centred on 128, into a signed 16-bit sample: 0 becomes -32768 and 255
// becomes 32512. Both channels get the same value, so mixing them down to mono changes nothing.
// The counter runs on from call to call, which keeps the count unbroken across blocks.
void counting_cd(uint64_t, uint32_t, int16_t* frames, int count) {
    for (int i = 0; i < count; ++i) {
        const int16_t v = int16_t((heard_byte(samples_heard++) - 128) * 256);
        frames[2 * i] = frames[2 * i + 1] = v;
    }
}

// Gives up after ten seconds of machine time without reporting it, so sb_dma_active has to be
// looked at afterwards to tell an end from a timeout.
void wait_while_active() {
    const uint64_t give_up = clock_now_us() + 10000000;
    while (sb_dma_active && clock_now_us() < give_up) cpu_idle();
}

std::string hex(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// The bus as lines "out 0A 05", "in 21", "int 0D"; the DSP's write status
// polls are left out (how often the driver looks is its own business).
std::vector<std::string> bus_lines() {
    std::vector<std::string> lines;
    for (const BusEvent& e : cpu_bus_record()) {
        // Port base + 0xC is the write status when read and the command port when written, so
        // dropping just the reads keeps every command byte.
        if (e.kind == BusEvent::in && e.port == sb_ioaddr + 0xC) continue;
        if (e.kind == BusEvent::out) lines.push_back("out " + hex(e.port) + " " + hex(e.value));
        if (e.kind == BusEvent::in) lines.push_back("in " + hex(e.port));
        if (e.kind == BusEvent::interrupt) lines.push_back("int " + hex(e.port));
    }
    return lines;
}

// The blocks a run started, as the DSP was told their lengths, with the
// address the DMA controller had for each.
struct Block {
    // In bytes, already one more than the value sent to the DSP.
    uint32_t length;
    // Linear address, or 0 when exactly two address bytes did not follow the last page write.
    uint32_t address;
};
// Replays the recorded port writes through a small decoder. Page and address writes are remembered
// until a DSP command starts a transfer, and DSP bytes are gathered until the command has its
// arguments. Command 0x48 only sets the block size that a later 0x99 uses, whereas 0x14 carries
// its own length and starts at once.
std::vector<Block> blocks_started() {
    std::vector<Block> blocks;
    uint32_t page = 0;
    std::vector<uint8_t> address;
    std::vector<uint8_t> command;
    uint32_t block_size = 0;
    for (const BusEvent& e : cpu_bus_record()) {
        if (e.kind != BusEvent::out) continue;
        // The page write opens a new address, so the driver has to send the page before the two
        // address bytes; the other order would lose them.
        if (e.port == kDmaPagePorts[sb_dmachan]) page = e.value, address.clear();
        // The count register is the next port, 2 * channel + 1, so its bytes do not mix with the
        // address.
        if (e.port == 2 * sb_dmachan) address.push_back(e.value);
        if (e.port != sb_ioaddr + 0xC) continue;
        command.push_back(e.value);
        // Bytes needed including the command itself: 0x40 has one argument, 0x48 and 0x14 have
        // two, and other commands are taken as single bytes.
        const size_t wanted = command[0] == 0x40 ? 2 : (command[0] == 0x48 || command[0] == 0x14) ? 3 : 1;
        if (command.size() < wanted) continue;
        // The DSP is told the length less one, low byte first: 11 00 means 18 bytes, and 7F 3E
        // means 16000.
        const uint32_t length = wanted == 3 ? uint32_t(command[1] | (command[2] << 8)) + 1 : 0;
        const uint32_t linear = address.size() == 2 ? (page << 16) | address[0] | (address[1] << 8) : 0;
        if (command[0] == 0x48) block_size = length;
        if (command[0] == 0x99) blocks.push_back({block_size, linear});
        if (command[0] == 0x14) blocks.push_back({length, linear});
        command.clear();
    }
    return blocks;
}

// Compares the whole port traffic of one 18-byte recording on each 8-bit DMA channel. BLASTER and
// SB_DMA name the same channel, so card and driver agree.
TEST(SbRecording, PortsDmaAndInterruptControllerInTheirOrder) {
    for (int channel = 0; channel < 4; ++channel) {
        const std::string blaster = "A220 I5 D" + std::to_string(channel);
        const std::string dma_key = "SB_DMA=" + std::to_string(channel);
        boot(blaster.c_str(), "SB_IRQ=5", dma_key.c_str());
        ASSERT_EQ(sb_init(), 0x220);
        full_cd_volume();
        sb16_set_cd_input(counting_cd);
        samples_heard = 0;
        meter_samples.clear();
        uint8_t data[18] = {};
        // Recording starts after full_cd_volume, whose mixer writes would otherwise stand at the
        // head of the list.
        cpu_record_bus(true);
        SoundRec(18000, data, 18);
        EXPECT_EQ(sb_dma_active, 1);
        wait_while_active();
        cpu_record_bus(false);

        const uint32_t buffer = sb_buf[0];
        const std::vector<std::string> expected = {
            "out 22C 40", "out 22C C9",
            "in 21", "out 21 " + hex(kPicPowerOnMask & ~0x20),
            "out 0A " + hex(4 | channel), "out 0C 00", "out 0B " + hex(0x44 | channel),
            "out " + hex(kDmaPagePorts[channel]) + " " + hex(buffer >> 16),
            "out " + hex(2 * channel) + " " + hex(buffer & 0xFF),
            "out " + hex(2 * channel) + " " + hex((buffer >> 8) & 0xFF),
            "out " + hex(2 * channel + 1) + " 11", "out " + hex(2 * channel + 1) + " 00",
            "out 0A " + hex(channel),
            "out 22C 48", "out 22C 11", "out 22C 00", "out 22C 99",
            "int 0D", "in 22E", "out 20 20",
        };
        EXPECT_EQ(bus_lines(), expected) << "channel " << channel;
        for (int i = 0; i < 18; ++i) EXPECT_EQ(data[i], heard_byte(i)) << "channel " << channel;
        // The meter gets the block's last byte, here 17 * 7 = 119, and gets it once.
        EXPECT_EQ(meter_samples, std::vector<int>{heard_byte(17)});
        sb_cleanup();  // the driver's life ends with the machine's
    }
}

// A block holds at most 16000 bytes, and blocks alternate between the two buffers. The lengths sit
// on either side of that limit: 16001 needs a second block of one byte, 32001 returns to the first
// buffer for a third, and 0 starts no transfer at all.
TEST(SbRecording, LongRecordingsChainBlocksThroughBothBuffers) {
    struct Case {
        uint32_t length;
        std::vector<uint32_t> blocks;
    };
    const Case cases[] = {
        {0, {}},
        {18, {18}},
        {16000, {16000}},
        {16001, {16000, 1}},
        {32000, {16000, 16000}},
        {32001, {16000, 16000, 1}},
    };
    for (const Case& c : cases) {
        boot();
        ASSERT_EQ(sb_init(), 0x220);
        full_cd_volume();
        sb16_set_cd_input(counting_cd);
        samples_heard = 0;
        meter_samples.clear();
        // One extra byte past the requested length keeps its 0x5A unless the last copy runs too
        // far.
        std::vector<uint8_t> data(c.length + 1, 0x5A);
        cpu_record_bus(true);
        SoundRec(18000, data.data(), c.length);
        EXPECT_EQ(sb_dma_active, c.length > 0 ? 1 : 0) << c.length;
        wait_while_active();
        cpu_record_bus(false);

        const std::vector<Block> blocks = blocks_started();
        ASSERT_EQ(blocks.size(), c.blocks.size()) << c.length;
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].length, c.blocks[i]) << c.length << " block " << i;
            EXPECT_EQ(blocks[i].address, sb_buf[i % 2]) << c.length << " block " << i;
        }
        EXPECT_EQ(sb_dma_active, 0);
        EXPECT_EQ(meter_samples.size(), c.blocks.size()) << c.length;
        // Stopping at the first wrong index gives one failure with a position instead of
        // thousands.
        int first_wrong = -1;
        for (uint32_t i = 0; i < c.length && first_wrong < 0; ++i) {
            if (data[i] != heard_byte(int(i))) first_wrong = int(i);
        }
        EXPECT_EQ(first_wrong, -1) << c.length;
        EXPECT_EQ(data[c.length], 0x5A) << "written past the end, " << c.length;
        if (c.length > 0) {
            // Skipped for length 0, where there is no last byte and the index would wrap around.
            EXPECT_EQ(dddd, data[c.length - 1]);
        }
        sb_cleanup();
    }
}

TEST(SbRecording, AWrongLineLeavesTheRecordingActiveAndTheWaitStillEnds) {
    boot("A220 I5 D1", "SB_IRQ=7");
    ASSERT_EQ(sb_init(), 0x220);
    meter_samples.clear();
    uint8_t data[18];
    SoundRec(18000, data, 18);
    // 50 ms is less than one PC timer tick of about 55 ms, so a second halt is enough to pass the
    // limit wherever in the tick the first began.
    const uint64_t give_up = clock_now_us() + 50000;
    int halts = 0;
    while (sb_dma_active && clock_now_us() < give_up) {
        cpu_idle();
        ++halts;
    }
    EXPECT_EQ(sb_dma_active, 1);
    EXPECT_TRUE(meter_samples.empty());
    EXPECT_LE(halts, 2);  // each halt sleeps to the timer tick: no spinning
    EXPECT_EQ(pic_pending() & 0x20, 0x20);  // the card's line is up, but masked
}

// A DMA transfer cannot cross a 64 KiB page, because the page register does not count up. The
// 0x3000 paragraphs, 192 KiB, hold two whole pages wherever they start: from 0x12340 the buffers
// would be 0x20000 and 0x30000, ending at 0x40000, below the block's end at 0x42340.
TEST(SbRecording, BounceBuffersSitOnDmaPagesInsideTheBlock) {
    boot();
    ASSERT_EQ(sb_init(), 0x220);
    const uint32_t start = uint32_t(dosmem.rm_segment) << 4;
    EXPECT_EQ(dosmem.size, 0x3000);
    EXPECT_EQ(sb_buf[0] % 0x10000, 0u);
    EXPECT_LT(sb_buf[0] - start, 0x10000u);
    EXPECT_EQ(sb_buf[1], sb_buf[0] + 0x10000);
    EXPECT_LE(sb_buf[1] + 0x10000, start + 0x30000);
}

TEST(SbProbe, FindsTheLowestCardAmongTheUsualPorts) {
    struct Case {
        std::vector<uint16_t> cards;  // in the order they are plugged in
        int found;
    };
    const Case cases[] = {
        {{0x220}, 0x220},
        {{0x240, 0x230}, 0x230},
        {{0x260}, 0x260},
        {{0x280}, 0},  // not a port the driver looks at
        {{}, 0},
    };
    for (const Case& c : cases) {
        boot();
        // The second boot, with the card turned off, leaves a machine without the one boot()
        // plugged in, so only the cards of the case can answer.
        setenv("VELCORA_SB", "off", 1);
        sound_machine_boot();
        for (uint16_t base : c.cards) sb16_attach(Sb16Settings{base, 5, 1});
        cpu_record_bus(true);
        EXPECT_EQ(sb_init(), c.found);
        cpu_record_bus(false);
        EXPECT_EQ(sb_ioaddr, c.found);
        std::vector<int> probed;
        for (const BusEvent& e : cpu_bus_record()) {
            // Writing 1 to base + 6 begins a DSP reset, so each such write marks one probed base;
            // 0x226 gives 0x220.
            if (e.kind == BusEvent::out && (e.port & 0xF) == 6 && e.value == 1) probed.push_back(e.port - 6);
        }
        std::vector<int> expected;
        // The search climbs in steps of 0x10 and stops at the first card that answers. With cards
        // at 0x240 and 0x230 it tries 0x210, 0x220 and 0x230; with none it goes through to 0x260.
        for (int port = 0x210; port <= 0x260 && (c.found == 0 || port <= c.found); port += 0x10) {
            expected.push_back(port);
        }
        EXPECT_EQ(probed, expected) << c.found;
        EXPECT_EQ(dosmem.size, c.found ? 0x3000 : -1);
    }
}

// The card itself is present and well set in each case, so the failure comes from the driver's
// keys alone. The empty bus record shows they are checked before the probe, and the size of -1
// that no memory was taken.
TEST(SbInit, SettingsNothingCouldServeFailBeforeTheCardIsTouched) {
    const char* const settings[][2] = {
        {"SB_IRQ=8", "SB_DMA=1"},
        {"SB_IRQ=10", "SB_DMA=1"},
        {"SB_IRQ=-1", "SB_DMA=1"},
        {"SB_IRQ=5", "SB_DMA=5"},
        {"SB_IRQ=5", "SB_DMA=-1"},
    };
    for (const auto& s : settings) {
        boot("A220 I5 D1", s[0], s[1]);
        cpu_record_bus(true);
        EXPECT_EQ(sb_init(), 0) << s[0] << " " << s[1];
        cpu_record_bus(false);
        EXPECT_TRUE(cpu_bus_record().empty()) << s[0] << " " << s[1];
        EXPECT_EQ(dosmem.size, -1);
    }
}

// Boots by hand because boot() would set both keys. A value is read up to its first non-digit, so
// "7x" gives 7 and "three" gives 0.
TEST(SbInit, AbsentKeysReadAsLineAndChannelZero) {
    machine_boot_for_tests();
    unsetenv("VELCORA_SB");
    setenv("BLASTER", "A220 I5 D1", 1);
    sound_machine_boot();
    sb_getparams();
    EXPECT_EQ(sb_irq, 0);
    EXPECT_EQ(sb_dmachan, 0);
    configure("SB_IRQ=7x");
    configure("SB_DMA=three");
    sb_getparams();
    EXPECT_EQ(sb_irq, 7);
    EXPECT_EQ(sb_dmachan, 0);
}

TEST(SbInit, NoConventionalMemoryIsReportedWithTheLargestBlock) {
    boot();
    DosBlock hog;
    // Leaves about 0x100 paragraphs of the largest block, far short of the 0x3000 the driver asks
    // for.
    ASSERT_EQ(dpmi_dos_alloc(dpmi_dos_largest_free() - 0x100, &hog), 0);
    // Measured after the hog is in place, since the message must name what the driver finds then.
    const int largest = dpmi_dos_largest_free();
    testing::internal::CaptureStdout();
    EXPECT_EQ(sb_init(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Unable to allocate dos memory - max size is " + std::to_string(largest) + "\n");
    EXPECT_EQ(dosmem.size, -1);
}

void no_handler() {}

TEST(SbInit, NoRealModeCallbackEndsTheProgramWithStatus1) {
    boot();
    ASSERT_EQ(sb_init(), 0x220);
    // Uses up the callbacks until an allocation fails. sb_init succeeds before this because the
    // callback is first needed in SoundRec.
    FarAddress spare;
    while (dpmi_alloc_callback(no_handler, nullptr, &spare) == 0) continue;
    uint8_t data[18];
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the text screen's line, where the death test can see it
            SoundRec(18000, data, 18);
        },
        testing::ExitedWithCode(1), "cannot allocate real mode callback, error=8015\n");
}

// The constant is 256 - 1000000 / rate in whole numbers: 18000 gives 256 - 55 = 201. At 1000 the
// result, -744, keeps only its low byte, 24. Rate 0 gives 0 and must not reach the division.
TEST(SbRate, TimeConstantsAsTheDspTakesThem) {
    struct Case {
        int rate;
        uint8_t constant;
    };
    const Case cases[] = {
        {18000, 201}, {22050, 211}, {8000, 131}, {1000, 24}, {0, 0},
    };
    for (const Case& c : cases) {
        boot();
        ASSERT_EQ(sb_init(), 0x220);
        cpu_record_bus(true);
        sb_set_sample_rate(c.rate);
        cpu_record_bus(false);
        const std::vector<std::string> expected = {"out 22C 40", "out 22C " + hex(c.constant)};
        EXPECT_EQ(bus_lines(), expected) << c.rate;
    }
}

// A DSP that never gets ready for a byte.
uint8_t busy_read(void*, uint16_t) { return 0xFF; }
std::vector<uint8_t> busy_written;
void busy_write(void*, uint16_t, uint8_t value) { busy_written.push_back(value); }

// Bit 7 of the status stays set, which means busy, so the driver waits its full time and then
// sends the byte anyway. The 2 microseconds of slack are for the poll that notices the limit.
TEST(SbDsp, AWriteGivesUpWaitingAfterTenMilliseconds) {
    machine_boot_for_tests();
    cpu_attach_ports(0x220, 16, PortDevice{busy_read, busy_write, nullptr});
    // Set by hand because sb_init, which would normally find the port, is not called here.
    sb_ioaddr = 0x220;
    const uint64_t before = clock_now_us();
    sb_write_dsp(0xD1);
    const uint64_t waited = clock_now_us() - before;
    EXPECT_GE(waited, 10000u);
    EXPECT_LE(waited, 10002u);
    EXPECT_EQ(busy_written, std::vector<uint8_t>{0xD1});
}

// What the card plays, and two keys typed while it plays.
std::vector<uint8_t> played;
// Pushed in this order, so the last one is the newest key.
std::vector<int> keys_to_type;
// The keys are pushed on the first call and then cleared, so they arrive once, while playback is
// under way.
void collect_and_type(uint64_t, uint32_t, const uint8_t* samples, int count) {
    played.insert(played.end(), samples, samples + count);
    for (int key : keys_to_type) bios_key_push(key);
    keys_to_type.clear();
}

// Key 27 is Esc. It halts playback only as the newest key: with 'a' typed after it, playback runs
// to its end and both keys are dropped.
TEST(SbPlayback, TheNewestKeyDecidesWhetherPlaybackHalts) {
    struct Case {
        std::vector<int> keys;
        bool halts;
    };
    const Case cases[] = {
        {{'a', 27}, true},
        {{27, 'a'}, false},
        {{}, false},
    };
    // Makes blocks of 16000, 16000 and 8000 bytes, so the first buffer is filled a second time.
    constexpr uint32_t kLength = 40000;
    for (const Case& c : cases) {
        boot();
        ASSERT_EQ(sb_init(), 0x220);
        const FarAddress real_before = dpmi_get_real_vector(13);
        const int protected_before = dpmi_get_protected_vector(13);
        std::vector<uint8_t> data(kLength);
        // The i / 256 term shifts the pattern by one every 256 bytes, so data displaced by a
        // multiple of 256 does not pass for the right data.
        for (uint32_t i = 0; i < kLength; ++i) data[i] = uint8_t(i * 13 + i / 256);
        played.clear();
        keys_to_type = c.keys;
        sb16_set_output_sink(collect_and_type);
        cpu_record_bus(true);
        SoundPlay(22050, data.data(), kLength);
        cpu_record_bus(false);

        const std::vector<std::string> lines = bus_lines();
        ASSERT_GE(lines.size(), 3u);
        // D1 turns the speaker on, D3 turns it off, and D0 halts the DMA transfer. The speaker
        // goes off last whether or not playback was halted.
        EXPECT_EQ(lines.front(), "out 22C D1");
        EXPECT_EQ(lines.back(), "out 22C D3");
        const bool halt_sent = std::find(lines.begin(), lines.end(), "out 22C D0") != lines.end();
        EXPECT_EQ(halt_sent, c.halts);
        EXPECT_EQ(sb_dma_active, 0);
        if (c.halts) {
            EXPECT_LT(played.size(), size_t(kLength));
            EXPECT_EQ(mykbhit(), 1);  // the older key is still waiting
            EXPECT_EQ(getkey(), 'a');
        } else {
            EXPECT_EQ(played, data);
            EXPECT_EQ(mykbhit(), 0);  // the keys were dropped
            const std::vector<Block> blocks = blocks_started();
            ASSERT_EQ(blocks.size(), 3u);
            const uint32_t lengths[] = {16000, 16000, 8000};
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(blocks[i].length, lengths[i]);
                EXPECT_EQ(blocks[i].address, sb_buf[i % 2]);
            }
        }
        // A playback removes its handler at its end.
        EXPECT_EQ(linear_of(dpmi_get_real_vector(13)), linear_of(real_before));
        EXPECT_EQ(dpmi_get_protected_vector(13), protected_before);
    }
}

TEST(SbInterrupt, TheHandlerIsReachedThroughTheRealModeVectorToo) {
    boot();
    ASSERT_EQ(sb_init(), 0x220);
    uint8_t data[18];
    SoundRec(18000, data, 18);
    wait_while_active();
    // The card interrupting while the processor is in real mode: the
    // protected-mode vector reflects it.
    const int wrapper = dpmi_get_protected_vector(13);
    // The first recording has left the handler installed. With the protected-mode entry cleared,
    // the second recording's interrupt goes by way of the real-mode vector.
    dpmi_set_protected_vector(13, 0);
    meter_samples.clear();
    SoundRec(18000, data, 18);
    wait_while_active();
    EXPECT_EQ(meter_samples.size(), 1u);
    EXPECT_EQ(sb_dma_active, 0);
    // Puts back the driver's own entry, so the vectors are again as the driver set them.
    dpmi_set_protected_vector(13, wrapper);
}

// Unlike a playback, a recording leaves its handler installed until sb_cleanup. Two recordings are
// made because the second must not save the driver's own handler as the original one to restore.
TEST(SbShutdown, RestoresBothVectorsAfterRecordingsAndOnlyFreesMemoryWithout) {
    for (bool recorded : {false, true}) {
        boot();
        const FarAddress real_before = dpmi_get_real_vector(13);
        const int protected_before = dpmi_get_protected_vector(13);
        const int free_before = dpmi_dos_largest_free();
        ASSERT_EQ(sb_init(), 0x220);
        if (recorded) {
            uint8_t data[18];
            for (int i = 0; i < 2; ++i) {
                SoundRec(18000, data, 18);
                wait_while_active();
            }
            EXPECT_NE(linear_of(dpmi_get_real_vector(13)), linear_of(real_before));
            EXPECT_NE(dpmi_get_protected_vector(13), protected_before);
        }
        // Copied before the cleanup, which marks both records as empty; freeing the copies again
        // afterwards must fail, which proves the driver released them.
        const FarAddress callback{rm_si.rm_segment, rm_si.rm_offset};
        const int wrapper = pm_si.pm_selector;
        cpu_record_bus(true);
        EXPECT_EQ(sb_cleanup(), 1) << recorded;
        cpu_record_bus(false);
        // The cleanup uses no port, which is also why the interrupt line remains unmasked below.
        EXPECT_TRUE(cpu_bus_record().empty());
        EXPECT_EQ(linear_of(dpmi_get_real_vector(13)), linear_of(real_before)) << recorded;
        EXPECT_EQ(dpmi_get_protected_vector(13), protected_before) << recorded;
        EXPECT_EQ(dpmi_dos_largest_free(), free_before) << recorded;
        EXPECT_EQ(dosmem.size, -1);
        EXPECT_EQ(rm_si.size, -1);
        EXPECT_EQ(pm_si.size, -1);
        if (recorded) {
            EXPECT_EQ(dpmi_free_callback(callback), kDpmiErrInvalidCallback);  // already freed
            EXPECT_EQ(dpmi_free_wrapper(wrapper), kDpmiErrInvalidHandle);
            EXPECT_EQ(pic_mask() & 0x20, 0);  // the line stays unmasked
        }
        EXPECT_EQ(sb_cleanup(), 1);  // nothing left to release
    }
}

TEST(SbShutdown, MemoryThatCannotBeFreedIsReported) {
    boot();
    ASSERT_EQ(sb_init(), 0x220);
    // The driver's dosmem still describes the block, so its own attempt to free it fails, and
    // sb_cleanup answers 0.
    ASSERT_EQ(dpmi_dos_free(dosmem.pm_selector), 0);  // gone behind the driver's back
    testing::internal::CaptureStdout();
    EXPECT_EQ(sb_cleanup(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to free dos memory");
}

// The BIOS key buffer is a ring of 16 words in which the tail marks the next free slot, so the
// newest key lies one word before it. From tail 0x22 that is 0x20, and from the first slot, 0x1E,
// it wraps to 0x3C. Taking the key moves the tail back onto that slot.
TEST(SbKeyboard, MygetchTakesTheNewestKeyAndWrapsAtTheBufferStart) {
    struct Case {
        uint16_t head, tail;
        uint16_t newest_at;
    };
    const Case cases[] = {
        {0x1E, 0x22, 0x20},
        {0x30, 0x1E, 0x3C},  // the newest key is the buffer's last word
        {0x3C, 0x20, 0x1E},
    };
    machine_boot_for_tests();
    for (const Case& c : cases) {
        // Each slot holds 'a' and just the newest gets 'z', so reading the wrong slot gives the
        // wrong letter. The high byte is the scan code.
        for (uint16_t at = kKeyBufferFirst; at < kKeyBufferLast; at += 2) {
            dpmi_poke_word(0x400 + at, uint16_t(0x1E00 | 'a'));
        }
        dpmi_poke_word(0x400 + c.newest_at, uint16_t(0x2C00 | 'z'));
        dpmi_poke_word(kBdaKeyHead, c.head);
        dpmi_poke_word(kBdaKeyTail, c.tail);
        EXPECT_EQ(mykbhit(), 1);
        EXPECT_EQ(mygetch(), 'z') << c.tail;
        EXPECT_EQ(dpmi_peek_word(kBdaKeyTail), c.newest_at);
        kbclear();
        EXPECT_EQ(mykbhit(), 0);
        // The buffer is emptied by moving the tail to the head, which stays where it was; equal
        // pointers mean no key.
        EXPECT_EQ(dpmi_peek_word(kBdaKeyTail), c.head);
    }
}

}  // namespace
