// Screenshots: the screen as an 8-bit indexed PNG, pixel = palette index,
// palette = the DAC as the display shows it. The pointer is an overlay and
// is not in the picture.
#include <cstdio>

#include "host/backend_links.h"
#include "host/host.h"
#include "host/png_file.h"

namespace {

void report(const char* path, const char* why) {
    std::fprintf(stderr, "%s: cannot write the screenshot %s: %s\n", program_invocation_short_name, path, why);
}

}  // namespace

bool host_screenshot(const char* path) {
    PngColor palette[256];
    const uint8_t* dac = host_screen().dac();
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) palette[i][size_t(c)] = dac_to_8bit(dac[i * 3 + c]);
    }
    const char* why = "";
    if (write_indexed_png(path, kScreenWidth, kScreenHeight, host_screen().pixels(), palette, &why)) return true;
    report(path, why);
    return false;
}
