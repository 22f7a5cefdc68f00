#include "pc/clock.h"
#include "pc/clock_testing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "pc/bios.h"
#include "pc/dpmi.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

bool virtual_mode = false;
SteadyClock::time_point real_start = SteadyClock::now();
// Read by the drive's audio thread as well as the program's.
std::atomic<uint64_t> virtual_us{0};
// Real mode: the clock reads at least this, ahead of the host by at most
// kClockLeadUs when it was set.
std::atomic<uint64_t> ahead_us{0};
uint64_t covered_us = 0;
void (*before_read_sleep)() = nullptr;
// The last answer of bios_next_tick_us and the moment it was asked for.
uint64_t next_tick_known_from = 0;
uint64_t next_tick_at = 0;

constexpr uint64_t kPitHz = 1193182;     // the timer chip's input clock
constexpr uint64_t kPitDivisor = 65536;  // the BIOS leaves channel 0 at its largest count
constexpr uint64_t kMicrosecondsPerSecond = 1000000;

ClockMode mode_from_environment() {
    const char* value = std::getenv("VELCORA_CLOCK");
    if (value == nullptr || std::strcmp(value, "real") == 0) return ClockMode::real;
    if (std::strcmp(value, "virtual") == 0) return ClockMode::simulated;
    std::fprintf(stderr, "VELCORA_CLOCK=%s is neither real nor virtual; using the real clock\n",
                 value);
    return ClockMode::real;
}

uint64_t host_now_us() {
    auto elapsed = SteadyClock::now() - real_start;
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

}  // namespace

void clock_init() { clock_init(mode_from_environment()); }

void clock_init(ClockMode mode) {
    virtual_mode = mode == ClockMode::simulated;
    real_start = SteadyClock::now();
    virtual_us = 0;
    ahead_us = 0;
    covered_us = 0;
}

bool clock_is_virtual() { return virtual_mode; }

void clock_cover_passes_us(uint64_t us) { covered_us = us; }

uint64_t clock_halt_lead_us() { return kHaltLeadUs + covered_us; }

uint64_t clock_now_us() {
    if (virtual_mode) return virtual_us;
    return std::max(host_now_us(), ahead_us.load());
}

void clock_sleep_us(uint64_t us, uint64_t lead) {
    const uint64_t until = clock_now_us() + us;
    if (!clock_run_ahead_to(until, lead)) clock_sleep_until_us(until);
}

void clock_sleep_until_us(uint64_t us) {
    if (virtual_mode) {
        clock_run_ahead_to(us);
    } else {
        std::this_thread::sleep_for(std::chrono::microseconds(clock_host_wait_us(us)));
    }
}

bool clock_run_ahead_to(uint64_t us, uint64_t lead) {
    if (virtual_mode) {
        if (us > virtual_us) virtual_us = us;
        return true;
    }
    if (us > host_now_us() + lead) return false;
    if (us > ahead_us) ahead_us = us;
    return true;
}

uint64_t clock_host_wait_us(uint64_t us) {
    if (virtual_mode) return 0;
    const uint64_t host = host_now_us();
    return us > host ? us - host : 0;
}

void clock_spend_us(uint64_t us) {
    if (virtual_mode) virtual_us += us;
}

uint32_t bios_ticks_at(uint64_t us) {
    // Exact in 128 bits: us * kPitHz overflows 64 bits after about 178 days.
    unsigned __int128 scaled = static_cast<unsigned __int128>(us) * kPitHz;
    return uint32_t(scaled / (kPitDivisor * kMicrosecondsPerSecond));
}

uint64_t bios_next_tick_us(uint64_t us) {
    // Asked at every halt and pass: the answer holds from the moment it was
    // worked out for up to the tick itself.
    if (us >= next_tick_known_from && us < next_tick_at) return next_tick_at;
    const uint32_t tick = bios_ticks_at(us);
    uint64_t at = uint64_t(double(tick + 1) * 1000000.0 / kBiosTicksPerSecond);
    while (bios_ticks_at(at) <= tick) ++at;
    next_tick_known_from = us;
    next_tick_at = at;
    return at;
}

void clock_on_tick_read_sleep(void (*hook)()) { before_read_sleep = hook; }

long rawclock() {
    uint32_t ticks = bios_ticks_at(clock_now_us());
    dpmi_poke_dword(kBdaTimerTicks, ticks);
    if (virtual_mode) {
        clock_sleep_us(kVirtualTickReadUs);
    } else {
        const uint64_t until = clock_now_us() + kRealTickReadUs;
        if (!clock_run_ahead_to(until)) {
            if (before_read_sleep != nullptr) before_read_sleep();
            clock_sleep_until_us(until);
        }
    }
    return long(ticks);
}
