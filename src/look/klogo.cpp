#include "look/klogo.h"

#include <cstdio>
#include <vector>

#include "gui/gui.h"
#include "pc/dosfs.h"
#include "pc/grx.h"

namespace {

// Read at most this much; only the first kLogoBytes are pictured.
constexpr size_t kReadLimit = 10000;

}  // namespace

int Klogofunc(int handle, int) {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    GUI_GetSize(handle, &x1, &y1, &x2, &y2);
    klogo(x1 + 1, y1 + 1);
    return 0;
}

void klogo(int x, int y) {
    FILE* file = dos_fopen("l.oj", "rb");
    if (file == nullptr) return;
    // A file shorter than the picture leaves the rest of the buffer zero:
    // the uncovered pixels are drawn in colour 0.
    std::vector<unsigned char> buffer(kReadLimit, 0);
    [[maybe_unused]] const size_t read = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    constexpr int kRowBytes = kLogoWidth / 2;
    for (int r = 0; r < kLogoHeight; ++r) {
        for (int j = 0; j < kLogoWidth; j += 2) {
            const unsigned char pair = buffer[size_t(r * kRowBytes + j / 2)];
            GrPlot(x + j, y + r, pair >> 4);
            GrPlot(x + j + 1, y + r, pair & 0x0F);
        }
    }
    GrLine(x, y, x, y + kLogoHeight, 0);
}
