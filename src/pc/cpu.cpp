#include "pc/cpu.h"
#include "pc/cpu_testing.h"

#include <algorithm>
#include <array>

#include "pc/clock.h"
#include "pc/dpmi.h"
#include "pc/pic.h"

namespace {

struct PortRange {
    uint16_t first;
    uint16_t count;
    PortDevice device;
};

constexpr uint8_t kFloatingBus = 0xFF;
constexpr uint64_t kIoCycleUs = 1;

std::vector<PortRange> port_ranges;
// The range decoding each port, as its index in port_ranges plus one (0:
// none), so an access finds its device without a search.
std::array<uint16_t, 0x10000> port_owner{};
std::vector<TimedDevice> timed_devices;
// Whether a timed device may move: set when one starts (cpu_device_moving)
// and while one cannot tell, cleared when a catch-up finds all at rest.
// While it is clear a port access looks at no device.
bool devices_may_move = false;
bool interrupt_flag = true;
bool recording = false;
std::vector<BusEvent> bus_record;

const PortRange* range_of(uint16_t port) {
    const uint16_t owner = port_owner[port];
    return owner != 0 ? &port_ranges[owner - 1u] : nullptr;
}

void index_ports() {
    port_owner.fill(0);
    for (size_t i = 0; i < port_ranges.size(); ++i) {
        const PortRange& range = port_ranges[i];
        for (uint32_t port = range.first; port < uint32_t(range.first) + range.count && port <= 0xFFFF; ++port) {
            port_owner[port] = uint16_t(i + 1);
        }
    }
}

bool may_move(const TimedDevice& device) { return device.moving == nullptr || device.moving(device.context); }

void note(BusEvent::Kind kind, uint16_t port, uint8_t value) {
    if (recording) bus_record.push_back(BusEvent{kind, port, value});
}

// The clock is read only when a device moves: a program's port accesses
// between transfers (programming the controllers and the card) read none.
void catch_up_devices() {
    if (!devices_may_move) return;
    uint64_t now = UINT64_MAX;
    for (const TimedDevice& device : timed_devices) {
        if (!may_move(device)) continue;
        if (now == UINT64_MAX) now = clock_now_us();
        device.catch_up(device.context, now);
    }
    devices_may_move = std::any_of(timed_devices.begin(), timed_devices.end(), may_move);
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
    index_ports();
}

void cpu_detach_ports(uint16_t first, uint16_t count) {
    std::erase_if(port_ranges, [&](const PortRange& old) {
        return old.first < first + count && first < old.first + old.count;
    });
    index_ports();
}

void cpu_attach_timed_device(TimedDevice device) {
    timed_devices.push_back(device);
    devices_may_move = true;
}

void cpu_device_moving() { devices_may_move = true; }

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
    const uint64_t until = wake > now ? wake : now + 1;
    if (!clock_run_ahead_to(until, clock_halt_lead_us())) clock_sleep_until_us(until);
    safe_point();
}

void cpu_record_bus(bool on) {
    if (on && !recording) bus_record.clear();
    recording = on;
}

const std::vector<BusEvent>& cpu_bus_record() { return bus_record; }
