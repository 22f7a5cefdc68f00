#include "pc/calendar.h"
#include "pc/calendar_testing.h"

#include <cstdint>

#include "pc/clock.h"

namespace {

// 1996-05-14 12:00:00: any fixed moment serves; a weekday, at noon.
std::time_t virtual_origin = 832075200;

// The host's calendar, read precisely: time() may lag the second's turn by a
// kernel tick, and calendar_next_second_us must agree with what is shown.
timespec host_calendar() {
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    return wall;
}

}  // namespace

std::time_t calendar_now() {
    if (!clock_is_virtual()) return host_calendar().tv_sec;
    return virtual_origin + std::time_t(clock_now_us() / 1000000);
}

uint64_t calendar_next_second_us() {
    const uint64_t now = clock_now_us();
    if (clock_is_virtual()) return (now / 1000000 + 1) * 1000000;
    // The host's calendar second turns at its own moments, not the clock's,
    // and the clock may run ahead of the host.
    const timespec wall = host_calendar();
    return now - clock_host_wait_us(now) + uint64_t(1000000000 - wall.tv_nsec + 999) / 1000;
}

bool calendar_local(std::time_t t, std::tm* out) {
    if (clock_is_virtual()) return gmtime_r(&t, out) != nullptr;
    return localtime_r(&t, out) != nullptr;
}

void calendar_set_origin(std::time_t origin) { virtual_origin = origin; }
