// Screenshots: the screen as an 8-bit indexed PNG, pixel = palette index,
// palette = the DAC as the display shows it. The pointer is an overlay and
// is not in the picture.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "host/backend_links.h"
#include "host/host.h"

namespace {

void report(const char* path, const char* why) {
    std::fprintf(stderr, "%s: cannot write the screenshot %s: %s\n", program_invocation_short_name, path, why);
}

// libpng reports errors by longjmp; nothing here needs destroying on the way.
bool write_png(std::FILE* file, const char* path) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        report(path, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        report(path, "write failed");
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    const uint8_t* dac = host_screen().dac();
    for (int i = 0; i < 256; ++i) {
        palette[i].red = dac_to_8bit(dac[i * 3]);
        palette[i].green = dac_to_8bit(dac[i * 3 + 1]);
        palette[i].blue = dac_to_8bit(dac[i * 3 + 2]);
    }
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    const uint8_t* framebuffer = host_screen().pixels();
    for (int y = 0; y < kScreenHeight; ++y) png_write_row(png, framebuffer + y * kScreenWidth);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool host_screenshot(const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        report(path, std::strerror(errno));
        return false;
    }
    bool written = write_png(file, path);
    if (std::fclose(file) != 0 && written) {
        report(path, std::strerror(errno));
        written = false;
    }
    return written;
}
