#pragma once
// The processor's side of the bus: port input and output dispatched to the
// devices that decode the ports, the interrupt flag, and the halt.
//
// Interrupts are taken only at safe points, as a real processor takes them
// between instructions: every port access, enable(), and cpu_idle(). At a
// safe point the timed devices first catch up with the clock (a card finishing
// its block raises its line), then, with the interrupt flag set, each request
// the interrupt controller passes is delivered through the DPMI host's vectors
// (dpmi_deliver_interrupt). Delivery clears the flag for the handler, as the
// processor does on entry, and sets it again afterwards, as IRET does.
#include <cstdint>

// --- devices on the bus ----------------------------------------------------
// A device decoding a range of ports. `context` is handed back on every access.
struct PortDevice {
    uint8_t (*read)(void* context, uint16_t port) = nullptr;
    void (*write)(void* context, uint16_t port, uint8_t value) = nullptr;
    void* context = nullptr;
};
// Decodes ports first .. first + count - 1 for the device; a range that
// overlaps an earlier one replaces it (the newer card wins the conflict).
// Ports nobody decodes read as FFh (a floating ISA bus) and ignore writes.
void cpu_attach_ports(uint16_t first, uint16_t count, PortDevice device);
// Unplugs every device decoding a port of the range.
void cpu_detach_ports(uint16_t first, uint16_t count);

// A device whose state moves with the clock (a card playing or recording).
// `catch_up` brings it to `now_us`; `next_event_us` says when it next needs
// the processor (UINT64_MAX: nothing planned), so a halt can sleep until then.
// `moving` (null: always) says whether catching up could change anything:
// while no device moves, a port access reads no clock and asks no device. A
// device with `moving` tells the processor when it starts to move
// (cpu_device_moving): until then it is not asked again.
struct TimedDevice {
    void (*catch_up)(void* context, uint64_t now_us) = nullptr;
    uint64_t (*next_event_us)(void* context) = nullptr;
    void* context = nullptr;
    bool (*moving)(void* context) = nullptr;
};
void cpu_attach_timed_device(TimedDevice device);
// A timed device has started to move (a card began a transfer).
void cpu_device_moving();

// --- the system's calls ----------------------------------------------------
// Each access is an ISA I/O cycle: on the virtual clock it costs 1 us, so a
// loop polling a status port moves time.
uint8_t inportb(uint16_t port);
void outportb(uint16_t port, uint8_t value);

// The interrupt flag (CLI / STI). Power-on state: interrupts allowed.
void disable();
void enable();

// The halt: lets time pass until the next device event is due, or at the
// latest until the next BIOS timer tick (the timer interrupt wakes a halted
// processor), then takes pending interrupts. The virtual clock advances; the
// real clock sleeps, or runs ahead when the wake is due within a halt's lead,
// clock_halt_lead_us() (a card's short transfer, one in each of many passes
// run at once). With interrupts disabled time still passes but nothing is
// delivered, so a wait on a device never hangs the machine.
void cpu_idle();
