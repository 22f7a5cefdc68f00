/*
 * Emulates four DMA channels whose registers live in file-wide state shared by two sides. Port
 * writes set up a channel's base and current registers, mode, page and mask, while a device calls
 * dma_transfer to move bytes with whatever is set up. That call cuts the request into runs, lets
 * move_run copy each one, then advances the current registers and handles the terminal count.
 * dma_attach resets the state and must run before the ports respond.
 */
#include "pc/dma.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/cpu.h"
#include "pc/dpmi.h"

namespace {

constexpr uint8_t kModeTransferBits = 0x0C;
constexpr uint8_t kModeCascade = 0xC0;
constexpr uint8_t kUnmappedByte = 0xFF;

struct Channel {
    uint16_t base_address = 0;
    uint16_t base_count = 0;
    uint16_t address = 0;
    // Holds one less than the bytes left, so 0 still means one byte to move.
    uint16_t count = 0;
    uint8_t page = 0;
    uint8_t mode = 0;
    bool programmed = false;
    bool masked = true;
};

std::array<Channel, 4> channels;
// One flip-flop serves all four channels, reads and writes alike, so an odd number of byte
// accesses leaves the next register access on the wrong half.
bool flip_flop_high = false;  // the byte pointer: next access is the high byte
uint8_t terminal_counts = 0;  // status bits 0-3

// One byte of a 16-bit register through the flip-flop.
bool take_flip_flop() {
    const bool high = flip_flop_high;
    flip_flop_high = !flip_flop_high;
    return high;
}

void write_byte_of(uint16_t& reg, bool high, uint8_t value) {
    // Replaces one half and keeps the other: 1234h with high byte ABh becomes ABh:34h.
    reg = high ? uint16_t((reg & 0x00FF) | (value << 8)) : uint16_t((reg & 0xFF00) | value);
}

uint8_t read_port(void*, uint16_t port) {
    if (port < 8) {
        // Port 5, for example, is channel 2 (5 / 2) and, being odd, its count.
        const Channel& ch = channels[port / 2];
        const uint16_t reg = (port & 1) ? ch.count : ch.address;
        return take_flip_flop() ? uint8_t(reg >> 8) : uint8_t(reg);
    }
    if (port == kDmaStatusPort) {
        const uint8_t status = terminal_counts;
        terminal_counts = 0;
        return status;
    }
    for (int n = 0; n < 4; ++n) {
        if (port == kDmaPagePorts[n]) return channels[n].page;
    }
    return kUnmappedByte;
}

void write_port(void*, uint16_t port, uint8_t value) {
    if (port < 8) {
        Channel& ch = channels[port / 2];
        const bool high = take_flip_flop();
        if (port & 1) {
            write_byte_of(ch.base_count, high, value);
            // Reloaded after each half, so between the two writes the current count mixes the new
            // low byte with the old high byte.
            ch.count = ch.base_count;
        } else {
            write_byte_of(ch.base_address, high, value);
            ch.address = ch.base_address;
        }
        return;
    }
    switch (port) {
        case kDmaSingleMaskPort:
            channels[value & 3].masked = (value & kDmaMaskSet) != 0;
            return;
        case kDmaModePort:
            channels[value & 3].mode = value;
            channels[value & 3].programmed = true;
            return;
        case kDmaClearFlipFlopPort:
            flip_flop_high = false;
            return;
        default:
            break;
    }
    for (int n = 0; n < 4; ++n) {
        if (port == kDmaPagePorts[n]) channels[n].page = value;
    }
}

// Moves `count` bytes from the channel's address on, which stays inside its
// 64 KB page (the caller ends a run where the address would wrap).
void move_run(const Channel& ch, uint8_t* bus, int count) {
    const uint32_t linear = (uint32_t(ch.page) << 16) | ch.address;
    const bool mapped = linear < kConventionalBytes;  // the whole page is, or none of it
    const bool down = (ch.mode & kDmaModeDecrement) != 0;
    // An unmapped address leaves the pointer at the start of memory, where the cases below never
    // use it.
    uint8_t* memory = dpmi_conventional() + (mapped ? linear : 0);
    switch (ch.mode & kModeTransferBits) {
        case kDmaModeWrite:
            if (!mapped) break;
            if (!down) {
                std::memcpy(memory, bus, size_t(count));
            } else {
                for (int i = 0; i < count; ++i) memory[-i] = bus[i];
            }
            break;
        case kDmaModeRead:
            if (!mapped) {
                std::memset(bus, kUnmappedByte, size_t(count));
            } else if (!down) {
                std::memcpy(bus, memory, size_t(count));
            } else {
                for (int i = 0; i < count; ++i) bus[i] = memory[-i];
            }
            break;
        default:
            break;  // verify: the cycles run, no byte moves
    }
}

// After the byte whose count was 0: terminal count.
void reach_terminal_count(Channel& ch, int n) {
    terminal_counts |= uint8_t(1u << n);
    // The channel stays unmasked here, so dma_transfer can carry on from the base address within
    // the same call.
    if (ch.mode & kDmaModeAutoInit) {
        ch.address = ch.base_address;
        ch.count = ch.base_count;
    } else {
        ch.masked = true;
    }
}

bool transfers(const Channel& ch) {
    // Both transfer bits set is no transfer type, so such a channel never moves bytes.
    const bool valid_type = (ch.mode & kModeTransferBits) != kModeTransferBits;
    const bool cascade = (ch.mode & kModeCascade) == kModeCascade;
    return ch.programmed && !ch.masked && valid_type && !cascade;
}

}  // namespace

void dma_attach() {
    channels = {};
    flip_flop_high = false;
    terminal_counts = 0;
    const PortDevice device{read_port, write_port, nullptr};
    cpu_attach_ports(0x00, 0x0D, device);
    cpu_attach_ports(0x81, 3, device);
    cpu_attach_ports(0x87, 1, device);
}

// The range test comes first because it guards the array index.
bool dma_ready(int channel) { return channel >= 0 && channel <= 3 && transfers(channels[channel]); }

int dma_transfer(int channel, uint8_t* bus, int count) {
    if (!dma_ready(channel)) return 0;
    Channel& ch = channels[channel];
    int moved = 0;
    // In runs that end at the terminal count or where the address wraps.
    while (moved < count && transfers(ch)) {
        const bool down = (ch.mode & kDmaModeDecrement) != 0;
        // Needs 32 bits: a count of FFFFh means 65536 bytes.
        const uint32_t to_terminal = uint32_t(ch.count) + 1;
        // Going up from FFF0h leaves 16 bytes before the wrap; going down from 5 leaves 6, since
        // address 0 counts too.
        const uint32_t to_wrap = down ? uint32_t(ch.address) + 1 : 0x10000u - ch.address;
        const uint32_t run = std::min({uint32_t(count - moved), to_terminal, to_wrap});
        move_run(ch, bus + moved, int(run));
        moved += int(run);
        ch.address = down ? uint16_t(ch.address - run) : uint16_t(ch.address + run);
        // A run that reaches the terminal count leaves FFFFh here: count 3 less a run of 4.
        ch.count = uint16_t(ch.count - run);
        // Comes after the register updates, which would otherwise advance the values that
        // auto-initialise has just reloaded.
        if (run == to_terminal) reach_terminal_count(ch, channel);
    }
    return moved;
}
