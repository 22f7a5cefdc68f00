#pragma once
// The machine's one clock. It serves the BIOS timer tick, the drive's head
// position, the sound card's sample clock and session scripts.
//
// Real mode follows the host's steady clock. Virtual mode (VELCORA_CLOCK=virtual)
// moves only when the program spends time, so runs are deterministic.
#include <cstdint>

enum class ClockMode { real, simulated };

// Reads VELCORA_CLOCK ("real" or "virtual"; default real) and starts the clock at 0.
void clock_init();
// Starts the clock at 0 in the given mode (tests).
void clock_init(ClockMode mode);
bool clock_is_virtual();

// Microseconds since clock_init. Reading costs nothing.
uint64_t clock_now_us();
// Lets `us` microseconds pass: the virtual clock advances; the real clock sleeps.
void clock_sleep_us(uint64_t us);
// Charges `us` of work to the virtual clock; the real clock is unaffected.
void clock_spend_us(uint64_t us);

// The BIOS timer: 1193182 / 65536 ticks a second (about 18.2 Hz), counted
// from power-on; the count is kept at 0040:006C.
constexpr double kBiosTicksPerSecond = 1193182.0 / 65536.0;
uint32_t bios_ticks_at(uint64_t us);

// The BIOS tick count, as the C library's rawclock() gives it. Refreshes the
// counter at 0040:006C; on the virtual clock each read costs 1 microsecond.
long rawclock();
