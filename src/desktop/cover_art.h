#pragma once
// A cover picture from the network made into a jacket picture: decoded
// (JPEG or PNG), its middle square scaled to 240 x 240 with a Lanczos
// filter, and brought to at most 240 colours with dithering, as the jacket
// square shows pictures in the palette entries 16 to 255.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct JacketPicture {
    static constexpr int kSide = 240;
    static constexpr int kColors = 240;
    std::vector<std::array<uint8_t, 3>> palette;  // red, green, blue; at most kColors
    std::vector<uint8_t> pixels;                  // kSide * kSide indices, top row first
};

// False, with `problem` set, when `bytes` are no JPEG or PNG picture this
// can decode (or one larger than 8192 pixels a side).
bool jacket_from_cover(const std::string& bytes, JacketPicture* jacket, std::string* problem);
