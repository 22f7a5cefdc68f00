#pragma once
// The machine's calendar clock, as the C library's time() and localtime()
// give it to programs. On the real clock it is the host's local time. On the
// virtual clock it is a fixed date and time plus the virtual seconds, read as
// universal time, so two runs of one script show the same clock, whatever
// the host's date and time zone.
#include <cstdint>
#include <ctime>

// The calendar time now, in seconds.
std::time_t calendar_now();
// The moment, on the machine's clock (clock_now_us), at which calendar_now()
// next moves on: the start of the next calendar second.
uint64_t calendar_next_second_us();
// `t` broken down as the machine's local time; false when it cannot be.
bool calendar_local(std::time_t t, std::tm* out);
