#include "pc/calendar.h"
#include "pc/calendar_testing.h"

#include <cstdint>

#include "pc/clock.h"

namespace {

// 1996-05-14 12:00:00: any fixed moment serves; a weekday, at noon.
std::time_t virtual_origin = 832075200;

}  // namespace

std::time_t calendar_now() {
    if (!clock_is_virtual()) return std::time(nullptr);
    return virtual_origin + std::time_t(clock_now_us() / 1000000);
}

bool calendar_local(std::time_t t, std::tm* out) {
    if (clock_is_virtual()) return gmtime_r(&t, out) != nullptr;
    return localtime_r(&t, out) != nullptr;
}

void calendar_set_origin(std::time_t origin) { virtual_origin = origin; }
