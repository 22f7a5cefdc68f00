#pragma once
// Reading the screen back in tests: palette indices of the framebuffer.
#include <cstdint>
#include <vector>

#include "pc/grx.h"

inline int pixel(int x, int y) { return grx_framebuffer()[y * 640 + x]; }

// The screen's pixels inside a rectangle, row by row.
inline std::vector<uint8_t> region(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> pixels;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) pixels.push_back(static_cast<uint8_t>(pixel(x, y)));
    }
    return pixels;
}

// How many pixels of the rectangle have the colour.
inline int count_color(int x1, int y1, int x2, int y2, int color) {
    int n = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) n += pixel(x, y) == color ? 1 : 0;
    }
    return n;
}
