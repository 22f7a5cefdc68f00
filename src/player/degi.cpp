#include "player/degi.h"

#include <cstring>

#include "pc/grx.h"

namespace {

// Segments in drawing order.
enum Segment { kTop, kMiddle, kBottom, kUpperLeft, kLowerLeft, kUpperRight, kLowerRight, kSegments };

constexpr unsigned bit(Segment s) { return 1u << s; }

// The segments each digit lights.
constexpr unsigned kDigitSegments[10] = {
    bit(kTop) | bit(kUpperRight) | bit(kLowerRight) | bit(kBottom) | bit(kLowerLeft) | bit(kUpperLeft),
    bit(kUpperRight) | bit(kLowerRight),
    bit(kTop) | bit(kUpperRight) | bit(kBottom) | bit(kLowerLeft) | bit(kMiddle),
    bit(kTop) | bit(kUpperRight) | bit(kLowerRight) | bit(kBottom) | bit(kMiddle),
    bit(kUpperRight) | bit(kLowerRight) | bit(kUpperLeft) | bit(kMiddle),
    bit(kTop) | bit(kLowerRight) | bit(kBottom) | bit(kUpperLeft) | bit(kMiddle),
    bit(kTop) | bit(kLowerRight) | bit(kBottom) | bit(kLowerLeft) | bit(kUpperLeft) | bit(kMiddle),
    bit(kTop) | bit(kUpperRight) | bit(kLowerRight) | bit(kUpperLeft),
    bit(kTop) | bit(kUpperRight) | bit(kLowerRight) | bit(kBottom) | bit(kLowerLeft) | bit(kUpperLeft) |
        bit(kMiddle),
    bit(kTop) | bit(kUpperRight) | bit(kLowerRight) | bit(kUpperLeft) | bit(kMiddle),
};

unsigned lit_segments(int value) {
    if (value >= 0 && value <= 9) return kDigitSegments[value];
    if (value == kDegiDash) return bit(kMiddle);
    return 0;
}

void draw_colon(int x, int y, GrColor color, int size) {
    const int h = size / 2;
    GrHLine(x + h - 2, x + h + 2, y + h, color);
    GrHLine(x + h - 2, x + h + 2, y + h + size, color);
}

void draw_segment(int x, int y, Segment s, GrColor color, int size) {
    switch (s) {
    case kTop: GrHLine(x + 1, x + size - 1, y, color); break;
    case kMiddle: GrHLine(x + 1, x + size - 1, y + size, color); break;
    case kBottom: GrHLine(x + 1, x + size - 1, y + 2 * size, color); break;
    case kUpperLeft: GrVLine(x, y + 1, y + size - 1, color); break;
    case kLowerLeft: GrVLine(x, y + size + 1, y + 2 * size - 1, color); break;
    case kUpperRight: GrVLine(x + size, y + 1, y + size - 1, color); break;
    case kLowerRight: GrVLine(x + size, y + size + 1, y + 2 * size - 1, color); break;
    case kSegments: break;
    }
}

}  // namespace

void degital(int x, int y, int value, int lit, int unlit, int size) {
    if (value == kDegiColon) {
        draw_colon(x, y, lit, size);
        return;
    }
    // A colon the cell showed before lies between the segments: erase it.
    draw_colon(x, y, 0, size);
    const unsigned on = lit_segments(value);
    for (int s = kTop; s < kSegments; ++s) {
        const auto segment = static_cast<Segment>(s);
        draw_segment(x, y, segment, (on & bit(segment)) != 0 ? lit : unlit, size);
    }
}

int printdegi(int x, int y, const char* text, int lit, int unlit, int size) {
    const int length = static_cast<int>(std::strlen(text));
    for (int i = 0; i < length; ++i) {
        const auto code = static_cast<signed char>(text[i]);
        int value = code - '0';
        if (code == '-') value = kDegiDash;
        else if (code == ':') value = kDegiColon;
        degital(x + i * (size + 3), y, value, lit, unlit, size);
    }
    return length;
}
