#pragma once
// The machine's one clock. It serves the BIOS timer tick, the drive's head
// position, the sound card's sample clock and session scripts.
//
// Real mode follows the host's steady clock, but may run ahead of it by up
// to kClockLeadUs (a halt: kHaltLeadUs): a short wait of the machine (a device finishing a
// transfer) then passes without a host sleep, and the next longer wait sleeps
// off the lead. Virtual mode (VELCORA_CLOCK=virtual) moves only when the
// program spends time, so runs are deterministic.
#include <cstdint>

// Reads VELCORA_CLOCK ("real" or "virtual"; default real) and starts the clock at 0.
void clock_init();
bool clock_is_virtual();

// Microseconds since clock_init. Reading costs nothing.
uint64_t clock_now_us();
// How far the real clock may run ahead of the host's.
constexpr uint64_t kClockLeadUs = 2000;
// How far a halt may run it ahead: the passes that one host wait covered run
// at once, and the device waits in them (the level meter's 1 ms recording at
// every pass) add up; the next wait of a pass sleeps the lead off.
constexpr uint64_t kHaltLeadUs = 12000;
// A host wait may cover many more passes than ten (the drive's polls that
// would find nothing new): while the passes it covered run at once, halts may
// run the clock ahead by `us` more than kHaltLeadUs, the time those passes
// stood for; 0 when a pass waits on the host again.
void clock_cover_passes_us(uint64_t us);
// kHaltLeadUs, and what the covered passes add to it.
uint64_t clock_halt_lead_us();
// Lets `us` microseconds pass: the virtual clock advances; the real clock
// runs ahead when that keeps it within `lead`, else sleeps until the host
// has caught up with the end of the wait.
void clock_sleep_us(uint64_t us, uint64_t lead = kClockLeadUs);
// Lets the clock reach `us`: the virtual clock moves there; the real clock
// sleeps until the host's reaches it, so a lead is slept off.
void clock_sleep_until_us(uint64_t us);
// Moves the clock on to `us` without a host sleep when it may: always on the
// virtual clock, on the real clock when `us` lies within `lead` of the host.
// False (and the clock unmoved) when the host has to wait for it.
bool clock_run_ahead_to(uint64_t us, uint64_t lead = kClockLeadUs);
// The host time still to wait until the clock reaches `us` without running
// ahead (0 when it has; always 0 on the virtual clock).
uint64_t clock_host_wait_us(uint64_t us);
// Charges `us` of work to the virtual clock; the real clock is unaffected.
void clock_spend_us(uint64_t us);

// The BIOS timer: 1193182 / 65536 ticks a second (about 18.2 Hz), counted
// from power-on; the count is kept at 0040:006C.
constexpr double kBiosTicksPerSecond = 1193182.0 / 65536.0;
uint32_t bios_ticks_at(uint64_t us);
// The first moment after `us` at which the tick count moves on.
uint64_t bios_next_tick_us(uint64_t us);

// What one read of the tick counter costs the machine's clock: 1 us on the
// virtual clock; on the real clock kRealTickReadUs, spent by running ahead of
// the host and sleeping the lead off. A loop that counts reads (the short
// delay and its calibration) thus lasts as long on any host and sleeps
// instead of spinning a core; 10 us keeps a short delay within 1 % of a
// thirty-second of a tick at a few hundred reads.
constexpr uint64_t kVirtualTickReadUs = 1;
constexpr uint64_t kRealTickReadUs = 10;

// The BIOS tick count, as the C library's rawclock() gives it. Refreshes the
// counter at 0040:006C; each read costs the time above.
long rawclock();
// Called before each sleep that reads of the tick counter take on the real
// clock: a loop of reads (a fade) pumps nothing, so a program serves a
// request to close that came meanwhile here (nullptr: nothing).
void clock_on_tick_read_sleep(void (*hook)());
