#include "pc/cpu.h"
#include "pc/cpu_testing.h"

#include <algorithm>

#include "pc/clock.h"
#include "pc/dpmi.h"
#include "pc/pic.h"

namespace {

struct PortRange {
    uint16_t first;
    uint16_t count;
    PortDevice device;
    bool holds(uint16_t port) const { return port >= first && port - first < count; }
};

constexpr uint8_t kFloatingBus = 0xFF;
constexpr uint64_t kIoCycleUs = 1;

std::vector<PortRange> port_ranges;
std::vector<TimedDevice> timed_devices;
bool interrupt_flag = true;
bool recording = false;
std::vector<BusEvent> bus_record;

const PortRange* range_of(uint16_t port) {
    for (const PortRange& range : port_ranges) {
        if (range.holds(port)) return &range;
    }
    return nullptr;
}

void note(BusEvent::Kind kind, uint16_t port, uint8_t value) {
    if (recording) bus_record.push_back(BusEvent{kind, port, value});
}

// The clock is read only when a device moves: a program's port accesses
// between transfers (programming the controllers and the card) read none.
void catch_up_devices() {
    uint64_t now = UINT64_MAX;
    for (const TimedDevice& device : timed_devices) {
        if (device.moving != nullptr && !device.moving(device.context)) continue;
        if (now == UINT64_MAX) now = clock_now_us();
        device.catch_up(device.context, now);
    }
}

uint64_t next_device_event_us() {
    uint64_t next = UINT64_MAX;
    for (const TimedDevice& device : timed_devices) {
        next = std::min(next, device.next_event_us(device.context));
    }
    return next;
}

// Takes every request the controller passes while the flag is set. A handler
// may set the flag again (enable) and so take a higher-priority line nested.
bool deliver_pending() {
    bool delivered = false;
    while (interrupt_flag) {
        const int vector = pic_acknowledge();
        if (vector < 0) break;
        note(BusEvent::interrupt, uint16_t(vector), 0);
        interrupt_flag = false;
        dpmi_deliver_interrupt(vector);
        interrupt_flag = true;
        delivered = true;
    }
    return delivered;
}

bool safe_point() {
    catch_up_devices();
    return deliver_pending();
}

}  // namespace

void cpu_attach_ports(uint16_t first, uint16_t count, PortDevice device) {
    cpu_detach_ports(first, count);
    port_ranges.push_back(PortRange{first, count, device});
}

void cpu_detach_ports(uint16_t first, uint16_t count) {
    std::erase_if(port_ranges, [&](const PortRange& old) {
        return old.first < first + count && first < old.first + old.count;
    });
}

void cpu_attach_timed_device(TimedDevice device) { timed_devices.push_back(device); }

uint8_t inportb(uint16_t port) {
    clock_spend_us(kIoCycleUs);
    catch_up_devices();
    const PortRange* range = range_of(port);
    const uint8_t value = range ? range->device.read(range->device.context, port) : kFloatingBus;
    note(BusEvent::in, port, value);
    deliver_pending();
    return value;
}

void outportb(uint16_t port, uint8_t value) {
    clock_spend_us(kIoCycleUs);
    catch_up_devices();
    note(BusEvent::out, port, value);
    if (const PortRange* range = range_of(port)) range->device.write(range->device.context, port, value);
    catch_up_devices();  // a device may act on the write at once (a channel unmasked)
    deliver_pending();
}

void disable() { interrupt_flag = false; }

void enable() {
    interrupt_flag = true;
    safe_point();
}

bool cpu_interrupts_enabled() { return interrupt_flag; }

void cpu_idle() {
    if (safe_point()) return;
    const uint64_t now = clock_now_us();
    const uint64_t wake = std::min(next_device_event_us(), bios_next_tick_us(now));
    // A device that cannot move yet must not turn the caller's wait into a
    // spin. A wake due within a halt's lead costs the host no sleep.
    clock_sleep_us(wake > now ? wake - now : 1, clock_halt_lead_us());
    safe_point();
}

void cpu_record_bus(bool on) {
    if (on && !recording) bus_record.clear();
    recording = on;
}

const std::vector<BusEvent>& cpu_bus_record() { return bus_record; }
