#pragma once
// Jacket pictures written for the library: the BMP layout the jacket
// square reads (bmp.h), 8 bits a pixel, bottom row first, a 40-byte
// information header and a full colour table of 256 entries.
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

// Writes a `side` x `side` picture of palette indices (top row first) with
// its colours (at most 256; the rest of the table is black) to `file`,
// open in binary mode. False when a write fails.
bool write_jacket_bmp(FILE* file, int side, const std::vector<std::array<uint8_t, 3>>& palette,
                      const std::vector<uint8_t>& pixels);
