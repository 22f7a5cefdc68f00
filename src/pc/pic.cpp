#include "pc/pic.h"
#include "pc/pic_testing.h"

#include <bit>

#include "pc/cpu.h"

namespace {

constexpr uint8_t kNonSpecificEoi = 0x20;

uint8_t mask = kPicPowerOnMask;
uint8_t pending = 0;     // the request register
uint8_t in_service = 0;  // the in-service register
uint8_t line_levels = 0;

// The lowest set bit: line 0 has the highest priority.
int highest_priority(uint8_t bits) { return bits != 0 ? std::countr_zero(bits) : -1; }

uint8_t read_port(void*, uint16_t port) {
    // Reading 20h gives the request register, the power-on choice of OCW3.
    return port == kPicMaskPort ? mask : pending;
}

void write_port(void*, uint16_t port, uint8_t value) {
    if (port == kPicMaskPort) {
        mask = value;
        return;
    }
    if (value == kNonSpecificEoi) {
        int line = highest_priority(in_service);
        if (line >= 0) in_service &= uint8_t(~(1u << line));
    }
    // Initialisation words and the other operation words are not modelled:
    // the BIOS has set the controller up and the system never reprograms it.
}

}  // namespace

void pic_attach() {
    mask = kPicPowerOnMask;
    pending = 0;
    in_service = 0;
    line_levels = 0;
    cpu_attach_ports(kPicCommandPort, 2, PortDevice{read_port, write_port, nullptr});
}

void pic_set_line(int line, bool high) {
    if (line < 0 || line > 7) return;
    const uint8_t bit = uint8_t(1u << line);
    const bool was_high = (line_levels & bit) != 0;
    if (high && !was_high) pending |= bit;  // edge triggered, as the BIOS sets it up
    if (!high) pending &= uint8_t(~bit);
    line_levels = high ? uint8_t(line_levels | bit) : uint8_t(line_levels & ~bit);
}

int pic_acknowledge() {
    const uint8_t requests = pending & uint8_t(~mask);
    if (requests == 0) return -1;  // asked after every port access: nearly always the answer
    const int line = highest_priority(requests);
    const int busy = highest_priority(in_service);
    if (busy >= 0 && busy <= line) return -1;
    const uint8_t bit = uint8_t(1u << line);
    pending &= uint8_t(~bit);
    in_service |= bit;
    return kPicVectorBase + line;
}

uint8_t pic_mask() { return mask; }
uint8_t pic_pending() { return pending; }
uint8_t pic_in_service() { return in_service; }
