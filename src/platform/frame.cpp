/*
 * Turns the 8-bit palette picture into opaque 32-bit pixels and lays the mouse pointer over it.
 * compose_frame converts the palette once into a table of 256 colours, which both the picture and
 * the pointer then use. The pitch counts pixels, not bytes.
 */
#include "platform/frame.h"

#include <algorithm>

namespace {

void palette_to_argb(const uint8_t* dac, uint32_t* argb) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = dac + i * 3;
        argb[i] = 0xFF000000u | uint32_t(grx_dac_to_8bit(c[0])) << 16 | uint32_t(grx_dac_to_8bit(c[1])) << 8 |
                  grx_dac_to_8bit(c[2]);
    }
}

void overlay_pointer(const PointerImage& pointer, const uint32_t* argb, uint32_t* out, int pitch) {
    if (!pointer.visible || !pointer.pixels) return;
    const int row_first = std::max(0, -pointer.y);
    const int row_last = std::min(pointer.height, kFrameHeight - pointer.y);
    const int column_first = std::max(0, -pointer.x);
    const int column_last = std::min(pointer.width, kFrameWidth - pointer.x);
    for (int row = row_first; row < row_last; ++row) {
        const int16_t* shape = pointer.pixels + row * pointer.width;
        uint32_t* line = out + (pointer.y + row) * pitch + pointer.x;
        for (int column = column_first; column < column_last; ++column) {
            // Negative shape values are transparent and leave the picture showing.
            if (shape[column] >= 0) line[column] = argb[shape[column] & 0xFF];
        }
    }
}

}  // namespace

void compose_frame(const uint8_t* framebuffer, const uint8_t* dac, const PointerImage& pointer,
                   uint32_t* out, int pitch) {
    uint32_t argb[256];
    palette_to_argb(dac, argb);
    for (int y = 0; y < kFrameHeight; ++y) {
        const uint8_t* in = framebuffer + y * kFrameWidth;
        uint32_t* line = out + y * pitch;
        for (int x = 0; x < kFrameWidth; ++x) line[x] = argb[in[x]];
    }
    overlay_pointer(pointer, argb, out, pitch);
}
