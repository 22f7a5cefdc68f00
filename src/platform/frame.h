#pragma once
// The picture the display shows: the framebuffer's palette indices through
// the DAC, with the pointer on top, as 32-bit ARGB pixels.
#include <cstdint>

#include "platform/grx.h"

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

// Writes kFrameWidth x kFrameHeight ARGB8888 pixels to `out`, whose rows are
// `pitch` pixels apart. The pointer's pixels are palette indices too, so a
// palette fade dims it with the screen.
void compose_frame(const uint8_t* framebuffer, const uint8_t* dac, const PointerImage& pointer,
                   uint32_t* out, int pitch);
