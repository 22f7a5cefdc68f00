/*
 * Programs the DMA controller through its I/O ports, then plays the device's part with
 * dma_transfer and checks what moved. The tests share one path: program() writes a channel's
 * registers, a small vector stands for the bytes on the bus, and conventional memory, dma_ready()
 * and the register ports show the result. The fixture has to boot the machine and attach the
 * controller before a channel can be programmed.
 */
#include "pc/dma.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/cpu.h"
#include "pc/dpmi.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"

namespace {

struct Program {
    int channel;
    uint32_t linear;
    uint16_t count;  // bytes - 1, as the controller takes it
    uint8_t mode;    // without the channel bits
};

// The register sequence a driver writes: mask, flip-flop, mode, page,
// address, count, unmask.
void program(const Program& p, bool unmask = true) {
    // Bit 2 masks the channel, so no transfer can run on a half-written address or count. Clearing
    // the flip-flop makes the next address or count byte the low one.
    outportb(kDmaSingleMaskPort, uint8_t(0x04 | p.channel));
    outportb(kDmaClearFlipFlopPort, 0);
    outportb(kDmaModePort, uint8_t(p.mode | p.channel));
    outportb(kDmaPagePorts[p.channel], uint8_t(p.linear >> 16));
    // Linear 0x41230 on channel 1 sends 0x04 to the page port, then 0x30 and 0x12 to port 2; the
    // count follows at port 3, low byte first too.
    outportb(uint16_t(2 * p.channel), uint8_t(p.linear));
    outportb(uint16_t(2 * p.channel), uint8_t(p.linear >> 8));
    outportb(uint16_t(2 * p.channel + 1), uint8_t(p.count));
    outportb(uint16_t(2 * p.channel + 1), uint8_t(p.count >> 8));
    if (unmask) outportb(kDmaSingleMaskPort, uint8_t(p.channel));
}

uint16_t read_register(uint16_t port) {
    outportb(kDmaClearFlipFlopPort, 0);
    // Read in its own statement because C++ leaves the order of the operands of | open, and the
    // low byte has to come first.
    const uint8_t low = inportb(port);
    return uint16_t(low | (inportb(port) << 8));
}

class Dma : public ::testing::Test {
protected:
    void SetUp() override {
        machine_boot_for_tests();
        dma_attach();
        // Linear addresses index this pointer directly. Tests that expect 0 in untouched bytes
        // count on a boot leaving that memory clear.
        memory = dpmi_conventional();
    }
    std::vector<uint8_t> bytes(int n, uint8_t first) {
        std::vector<uint8_t> v(n);
        for (int i = 0; i < n; ++i) v[i] = uint8_t(first + i);
        return v;
    }
    uint8_t* memory = nullptr;
};

TEST_F(Dma, EachChannelWritesWhereItsPageAndAddressPoint) {
    for (int channel = 0; channel < 4; ++channel) {
        // Channel 0 gets 0x21230 and channel 3 gets 0x81230, so a mixed-up page register would
        // show. After ten bytes the 16-bit address register reads 0x123A.
        const uint32_t linear = 0x20000u * uint32_t(channel + 1) + 0x1230u;
        program({channel, linear, 9, kDmaModeSingle | kDmaModeWrite});
        std::vector<uint8_t> bus = bytes(10, uint8_t(0x40 + channel));
        EXPECT_EQ(dma_transfer(channel, bus.data(), 10), 10) << channel;
        EXPECT_EQ(std::memcmp(memory + linear, bus.data(), 10), 0) << channel;
        EXPECT_EQ(read_register(uint16_t(2 * channel)), uint16_t(linear + 10)) << channel;
    }
}

TEST_F(Dma, BytesMoveOnlyForAnUnmaskedProgrammedChannel) {
    struct Case {
        const char* what;
        bool write_mode;
        bool unmask;
        int mode_channel;  // the channel the mode write names
        int expected;
    };
    const Case cases[] = {
        {"programmed and unmasked", true, true, 1, 6},
        {"still masked", true, false, 1, 0},
        {"mode written for another channel", false, true, 3, 0},
    };
    for (const Case& c : cases) {
        // Attaching again has to drop the previous case's programming: with channel 1's mode left
        // over, the last case would move bytes.
        dma_attach();
        if (c.write_mode) {
            program({1, 0x30000, 5, kDmaModeSingle | kDmaModeWrite}, c.unmask);
        } else {
            outportb(kDmaModePort, uint8_t(kDmaModeSingle | kDmaModeWrite | c.mode_channel));
            outportb(kDmaSingleMaskPort, 1);
        }
        EXPECT_EQ(dma_ready(1), c.expected > 0) << c.what;
        std::vector<uint8_t> bus = bytes(6, 1);
        EXPECT_EQ(dma_transfer(1, bus.data(), 6), c.expected) << c.what;
    }
}

TEST_F(Dma, TerminalCountMasksTheChannelAndShowsInTheStatus) {
    program({1, 0x40000, 3, kDmaModeSingle | kDmaModeWrite});
    std::vector<uint8_t> bus = bytes(8, 0x70);
    EXPECT_EQ(dma_transfer(1, bus.data(), 8), 4);  // count 3 means 4 bytes
    EXPECT_EQ(memory[0x40004], 0);
    EXPECT_FALSE(dma_ready(1));
    // The count register runs 3, 2, 1, 0 and ends one past zero, at 0xFFFF.
    EXPECT_EQ(read_register(0x03), 0xFFFF);
    EXPECT_EQ(inportb(kDmaStatusPort) & 0x0F, 0x02);
    EXPECT_EQ(inportb(kDmaStatusPort) & 0x0F, 0);  // reading cleared it
}

TEST_F(Dma, AutoInitialisationStartsAgainAtTheBase) {
    program({3, 0x50000, 1, kDmaModeSingle | kDmaModeWrite | kDmaModeAutoInit});
    std::vector<uint8_t> bus = bytes(3, 0xA0);
    EXPECT_EQ(dma_transfer(3, bus.data(), 3), 3);
    EXPECT_EQ(memory[0x50000], 0xA2);  // the third byte came round again
    EXPECT_EQ(memory[0x50001], 0xA1);
    EXPECT_TRUE(dma_ready(3));
}

TEST_F(Dma, ReadTransfersTakeMemoryAndDecrementWalksDown) {
    for (int i = 0; i < 4; ++i) memory[0x60000 + i] = uint8_t(0xC0 + i);
    // A read transfer goes from memory to the device. Walking down, the start address is the
    // block's highest byte.
    program({0, 0x60003, 3, kDmaModeSingle | kDmaModeRead | kDmaModeDecrement});
    std::vector<uint8_t> bus(4, 0);
    EXPECT_EQ(dma_transfer(0, bus.data(), 4), 4);
    EXPECT_EQ(bus, (std::vector<uint8_t>{0xC3, 0xC2, 0xC1, 0xC0}));
}

TEST_F(Dma, TheAddressWrapsInsideItsPage) {
    program({1, 0x1FFFE, 3, kDmaModeSingle | kDmaModeWrite});
    std::vector<uint8_t> bus = bytes(4, 0x10);
    EXPECT_EQ(dma_transfer(1, bus.data(), 4), 4);
    EXPECT_EQ(memory[0x1FFFE], 0x10);
    EXPECT_EQ(memory[0x1FFFF], 0x11);
    EXPECT_EQ(memory[0x10000], 0x12);  // not 0x20000: the page stays
    EXPECT_EQ(memory[0x10001], 0x13);
    EXPECT_EQ(memory[0x20000], 0);
}

TEST_F(Dma, DecrementWrapsInsideItsPageToTheTerminalCount) {
    // The offset runs 0001, 0000, FFFF, FFFE under page 7. Two surplus bytes are offered to show
    // that they are not taken.
    program({2, 0x70001, 3, kDmaModeSingle | kDmaModeWrite | kDmaModeDecrement});
    std::vector<uint8_t> bus = bytes(6, 0x30);
    EXPECT_EQ(dma_transfer(2, bus.data(), 6), 4) << "count 3: four bytes, then terminal count";
    const uint32_t written[] = {0x70001, 0x70000, 0x7FFFF, 0x7FFFE};  // the page stays: not 0x6FFFF
    for (int i = 0; i < 4; ++i) EXPECT_EQ(memory[written[i]], 0x30 + i) << std::hex << written[i];
    for (const uint32_t untouched : {0x7FFFDu, 0x6FFFFu}) EXPECT_EQ(memory[untouched], 0) << std::hex << untouched;
    EXPECT_FALSE(dma_ready(2));
}

TEST_F(Dma, MemoryAboveTheFirstMegabyteIsNotThere) {
    // The transfer still counts its two bytes; the device just sees 0xFF for both.
    program({1, 0x120000, 1, kDmaModeSingle | kDmaModeRead});
    std::vector<uint8_t> bus(2, 0);
    EXPECT_EQ(dma_transfer(1, bus.data(), 2), 2);
    EXPECT_EQ(bus, (std::vector<uint8_t>{0xFF, 0xFF}));
}

}  // namespace
