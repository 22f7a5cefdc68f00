#pragma once
// Indexed PNG files: 8 bits a pixel, one palette of up to 256 colours.
#include <array>
#include <cstdint>
#include <span>

using PngColor = std::array<uint8_t, 3>;  // red, green, blue

// Writes `pixels` (`width` x `height` palette indices, row by row) with
// `palette` to `path`. False, with `why` set, when it cannot be written
// (a partial file may be left; callers write to a temporary name).
bool write_indexed_png(const char* path, int width, int height, const uint8_t* pixels,
                       std::span<const PngColor> palette, const char** why);
