/*
 * Assembles the whole bitmap in one zero-filled string, with headers, colour table and pixels at
 * fixed offsets, then hands it to the stream in a single write; header fields not set here stay 0.
 */
#include "library/jacket_file.h"

#include <string>

namespace {

constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kTableEntries = 256;

// Stores the low `width` bytes, lowest first, whatever the host's byte order. The string must
// already reach at + width.
void put(std::string* bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) (*bytes)[at + size_t(i)] = char(value >> (8 * i) & 0xFF);
}

}  // namespace

bool write_jacket_bmp(FILE* file, int side, const std::vector<std::array<uint8_t, 3>>& palette,
                      const std::vector<uint8_t>& pixels) {
    // Rows are padded to a multiple of four bytes: side 5 gives 8, side 240 stays 240.
    const uint32_t stride = (uint32_t(side) + 3) / 4 * 4;
    const uint32_t offset = kFileHeader + kInfoHeader + 4 * kTableEntries;
    std::string bytes(offset + stride * uint32_t(side), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(&bytes, 2, uint32_t(bytes.size()), 4);
    put(&bytes, 10, offset, 4);
    put(&bytes, 14, kInfoHeader, 4);
    put(&bytes, 18, uint32_t(side), 4);
    put(&bytes, 22, uint32_t(side), 4);
    put(&bytes, 26, 1, 2);
    put(&bytes, 28, 8, 2);
    put(&bytes, 34, stride * uint32_t(side), 4);
    put(&bytes, 46, kTableEntries, 4);
    // Entries are stored blue, green, red; the fourth byte stays 0.
    for (size_t i = 0; i < palette.size() && i < kTableEntries; ++i) {
        bytes[54 + 4 * i] = char(palette[i][2]);
        bytes[54 + 4 * i + 1] = char(palette[i][1]);
        bytes[54 + 4 * i + 2] = char(palette[i][0]);
    }
    for (int row = 0; row < side; ++row) {
        // With side 3, row 0 starts at index 6, the picture's last row. Missing pixels keep index
        // 0.
        const size_t from = size_t(side - 1 - row) * size_t(side);
        for (int x = 0; x < side && from + size_t(x) < pixels.size(); ++x) {
            bytes[offset + stride * uint32_t(row) + uint32_t(x)] = char(pixels[from + size_t(x)]);
        }
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}
