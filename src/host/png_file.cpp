/*
 * Writes palette indices as an 8-bit PNG through libpng: the outer function owns the file from
 * opening to closing, the inner one owns libpng's structs and frees them on each way out.
 */
#include "host/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// libpng reports errors by longjmp; nothing here needs destroying on the way.
bool write_png(std::FILE* file, int width, int height, const uint8_t* pixels, std::span<const PngColor> palette,
               const char** why) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Info also stays null when png could not be made, so this one test covers both failures.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *why = "out of memory";
        return false;
    }
    // A libpng error in the calls below jumps back here with a nonzero value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *why = "write failed";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colors[256];
    // Entries past 256 are dropped: a palette of 300 writes 256.
    const size_t count = std::min<size_t>(palette.size(), 256);
    for (size_t i = 0; i < count; ++i) colors[i] = {palette[i][0], palette[i][1], palette[i][2]};
    png_set_PLTE(png, info, colors, int(count));
    png_write_info(png, info);
    // Rows lie without padding: at width 640, row 2 starts at byte 1280.
    for (int y = 0; y < height; ++y) png_write_row(png, pixels + size_t(y) * size_t(width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_indexed_png(const char* path, int width, int height, const uint8_t* pixels,
                       std::span<const PngColor> palette, const char** why) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        *why = std::strerror(errno);
        return false;
    }
    bool written = write_png(file, width, height, pixels, palette, why);
    // Closing flushes buffered bytes, so a full disk may show only here; an earlier failure keeps
    // its own reason.
    if (std::fclose(file) != 0 && written) {
        *why = std::strerror(errno);
        written = false;
    }
    return written;
}
