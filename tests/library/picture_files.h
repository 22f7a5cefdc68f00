#pragma once
// Picture files for the jacket square's tests, made here: 8-bit BMPs laid
// out as a paint program writes them, and raw 4-bit wallpapers.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgb8 {
    uint8_t red, green, blue;
};

inline void put_u16(std::string* bytes, size_t at, uint32_t value) {
    (*bytes)[at] = char(value & 0xFF);
    (*bytes)[at + 1] = char(value >> 8 & 0xFF);
}
inline void put_u32(std::string* bytes, size_t at, uint32_t value) {
    put_u16(bytes, at, value & 0xFFFF);
    put_u16(bytes, at + 2, value >> 16);
}

// A bottom-up 8-bit BMP; index(column, file_row) gives each pixel, file row
// 0 being the bottom row. Rows take the standard 32-bit aligned length.
inline std::string bmp_bytes(int width, int height, const std::vector<Rgb8>& colors,
                             const std::function<uint8_t(int, int)>& index) {
    const size_t stride = size_t((width * 8 + 31) / 32 * 4);
    const size_t offset = 14 + 40 + 256 * 4;
    std::string bytes(offset + stride * size_t(height), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put_u32(&bytes, 2, uint32_t(bytes.size()));
    put_u32(&bytes, 10, uint32_t(offset));
    put_u32(&bytes, 14, 40);
    put_u32(&bytes, 18, uint32_t(width));
    put_u32(&bytes, 22, uint32_t(height));
    put_u16(&bytes, 26, 1);
    put_u16(&bytes, 28, 8);
    put_u32(&bytes, 34, uint32_t(stride * size_t(height)));
    for (size_t i = 0; i < colors.size() && i < 256; ++i) {
        bytes[54 + 4 * i] = char(colors[i].blue);
        bytes[54 + 4 * i + 1] = char(colors[i].green);
        bytes[54 + 4 * i + 2] = char(colors[i].red);
    }
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) bytes[offset + stride * size_t(r) + size_t(c)] = char(index(c, r));
    }
    return bytes;
}

// A colour table with a different colour in every entry.
inline std::vector<Rgb8> ramp_colors() {
    std::vector<Rgb8> colors(256);
    for (int i = 0; i < 256; ++i) colors[size_t(i)] = {uint8_t(i), uint8_t(255 - i), 128};
    return colors;
}

// A 240 x 240 wallpaper cut to `length` bytes; pixel value (x, stored row).
inline std::string wallpaper_bytes(size_t length, const std::function<uint8_t(int, int)>& value) {
    std::string bytes(28800, '\0');
    for (int r = 0; r < 240; ++r) {
        for (int b = 0; b < 120; ++b) {
            bytes[size_t(r * 120 + b)] = char(value(2 * b, r) << 4 | value(2 * b + 1, r));
        }
    }
    bytes.resize(length, '\x5A');
    return bytes;
}
