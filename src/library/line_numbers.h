#pragma once
// The numbers that the library and lyrics files write at the start of a
// line: a count, and minutes and seconds ("04'05" in the library, " 4: 5:00"
// in a lyrics file).
#include <string_view>

// The decimal value at the start of `text`: leading spaces skipped, reading
// stops at the first other byte; no digits give 0. Values that do not fit
// stay at 999999999, so no count or position derived from it overflows.
int decimal_value(std::string_view text);

// Minutes from the line's first byte, seconds from its fourth; the bytes
// between are not looked at. A line shorter than four bytes has 0 seconds.
void line_minutes_seconds(std::string_view line, int* minutes, int* seconds);
