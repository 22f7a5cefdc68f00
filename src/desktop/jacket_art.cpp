/*
 * Turns a jacket's 8-bit BMP into a PNG in the user's cache folder and answers with its file URI,
 * or with an empty string when a step fails. jacket_art_url reads the whole file, decode_bmp
 * checks and unpacks it, and name_of derives the PNG's name from the BMP's bytes, so a picture
 * already cached is not written again. written_png carries the last path from call to call, so
 * that a new picture replaces the old one.
 */
#include "desktop/jacket_art.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "desktop/disc_uri.h"
#include "desktop/user_folders.h"
#include "host/png_file.h"

namespace fs = std::filesystem;

namespace {

// The BMP header fields the picture needs (little-endian).
constexpr size_t kPixelDataAt = 10;
constexpr size_t kInfoSizeAt = 14;
constexpr size_t kWidthAt = 18;
constexpr size_t kHeightAt = 22;
constexpr size_t kBitsAt = 28;
constexpr size_t kCompressionAt = 30;
constexpr size_t kColorTableAt = 14;  // plus the info header's size
constexpr size_t kColors = 256;
// Far beyond any jacket; keeps a broken header from asking for gigabytes.
constexpr int64_t kLargestSide = 4096;

std::string written_png;  // the PNG this program wrote last

// The caller makes sure that at + 3 is inside the bytes. Widening before the shift keeps a high
// top byte out of the sign bit of an int.
uint32_t u32_at(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// One palette index per pixel, width * height of them, without the BMP's row padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // top row first
    std::vector<PngColor> palette;
};

// An uncompressed 8-bit BMP, bottom-up or top-down.
bool decode_bmp(const std::vector<uint8_t>& bytes, Picture* picture) {
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const int64_t width = int32_t(u32_at(bytes, kWidthAt));
    // A negative height marks a top-down picture. In 64 bits even the lowest 32-bit value has an
    // absolute value.
    const int64_t signed_height = int32_t(u32_at(bytes, kHeightAt));
    const int64_t height = std::abs(signed_height);
    const uint16_t bits = uint16_t(bytes[kBitsAt] | bytes[kBitsAt + 1] << 8);
    if (bits != 8 || u32_at(bytes, kCompressionAt) != 0) return false;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return false;
    // Offsets are summed in 64 bits, so header values near 4 GiB cannot wrap round and pass the
    // size check below.
    const uint64_t table = kColorTableAt + uint64_t(u32_at(bytes, kInfoSizeAt));
    const uint64_t first_row = u32_at(bytes, kPixelDataAt);
    // Stored rows are padded to a multiple of four bytes: a width of 5 takes 8.
    const uint64_t row_bytes = uint64_t(width + 3) / 4 * 4;
    // With a 40-byte info header the table starts at 54 and ends at 1078; a 200 by 200 picture
    // stored right after it needs 41078 bytes.
    if (table + 4 * kColors > bytes.size() || first_row + row_bytes * uint64_t(height) > bytes.size()) return false;
    picture->width = int(width);
    picture->height = int(height);
    picture->palette.resize(kColors);
    for (size_t i = 0; i < kColors; ++i) {
        const uint8_t* quad = &bytes[table + 4 * i];  // blue, green, red, unused
        picture->palette[i] = {quad[2], quad[1], quad[0]};
    }
    picture->pixels.resize(size_t(width * height));
    for (int64_t y = 0; y < height; ++y) {
        // Bottom-up, with a height of 3, the top row (y = 0) is stored row 2.
        const int64_t stored = signed_height > 0 ? height - 1 - y : y;
        const uint8_t* row = &bytes[first_row + uint64_t(stored) * row_bytes];
        std::copy(row, row + width, picture->pixels.begin() + y * width);
    }
    return true;
}

// FNV-1a, 64 bits: a name for the picture's bytes.
std::string name_of(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (const uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "jacket-%016llx.png", static_cast<unsigned long long>(hash));
    return name;
}

bool write_png_atomically(const fs::path& png, const Picture& picture, std::string* problem) {
    std::error_code error;
    fs::create_directories(png.parent_path(), error);
    // Beside the final file, so the rename stays within one file system; the process id keeps two
    // running programs off each other's work file.
    const fs::path temporary = png.string() + ".tmp" + std::to_string(getpid());
    const char* why = "";
    if (!write_indexed_png(temporary.c_str(), picture.width, picture.height, picture.pixels.data(), picture.palette,
                           &why)) {
        fs::remove(temporary, error);
        *problem = why;
        return false;
    }
    fs::rename(temporary, png, error);
    if (error) {
        fs::remove(temporary, error);
        *problem = error.message();
        return false;
    }
    return true;
}

}  // namespace

std::string jacket_art_url(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture picture;
    if (!decode_bmp(bytes, &picture)) return {};
    const fs::path folder = user_folder("XDG_CACHE_HOME", ".cache");
    if (folder.empty()) return {};
    const fs::path png = folder / name_of(bytes);
    std::error_code error;
    if (!fs::exists(png, error)) {
        std::string problem;
        if (!write_png_atomically(png, picture, &problem)) {
            std::fprintf(stderr, "%s: cannot keep the jacket picture in %s: %s\n", program_invocation_short_name,
                         png.c_str(), problem.c_str());
            return {};
        }
    }
    // The old picture goes only once the new one is in place, and showing the same jacket again
    // removes nothing.
    if (!written_png.empty() && written_png != png.string()) fs::remove(written_png, error);
    // Set for a PNG found in the cache too, so that one is also removed when another jacket
    // follows.
    written_png = png.string();
    return file_uri_of(png.string());
}
