/*
 * Reads decimal numbers from the start of text; the minutes and seconds reader calls the plain one
 * at two fixed columns.
 */
#include "library/line_numbers.h"

namespace {
constexpr int kLargestValue = 999'999'999;
constexpr size_t kSecondsColumn = 3;
}  // namespace

int decimal_value(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    int value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // 99999999 can still take a digit, giving at most 999999999; any larger value sticks
        // there.
        value = value > (kLargestValue - 9) / 10 ? kLargestValue : value * 10 + (text[i] - '0');
    }
    return value;
}

void line_minutes_seconds(std::string_view line, int* minutes, int* seconds) {
    *minutes = decimal_value(line);
    *seconds = line.size() > kSecondsColumn ? decimal_value(line.substr(kSecondsColumn)) : 0;
}
