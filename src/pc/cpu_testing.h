#pragma once
// What tests watch of the processor: the interrupt flag, and every port
// access and delivered interrupt in order.
#include <cstdint>
#include <vector>

#include "pc/cpu.h"

bool cpu_interrupts_enabled();

struct BusEvent {
    enum Kind : uint8_t { in, out, interrupt };
    Kind kind;
    uint16_t port;  // the interrupt's vector for Kind::interrupt
    uint8_t value;
    bool operator==(const BusEvent&) const = default;
};
// Starts recording every port access and every delivered interrupt in order
// (dropping an earlier record), or stops; the record stays readable.
void cpu_record_bus(bool on);
const std::vector<BusEvent>& cpu_bus_record();
