// The jacket square's two states: the wallpaper (drawn once from wl.oj and
// kept as a copy of the square, so bringing it back is block copies only)
// and the disc's picture, drawn by bmpshow.
#include "library/wl.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/kwait.h"
#include "gui/kanji.h"
#include "library/bmp.h"
#include "pc/dosfs.h"
#include "pc/grx.h"
#include "player/cdlist.h"

namespace {

constexpr int kSquareX = 10;
constexpr int kSquareY = 10;
constexpr int kSquareSize = 240;
constexpr int kWallpaperRowBytes = kSquareSize / 2;
constexpr size_t kWallpaperBytes = size_t(kWallpaperRowBytes) * kSquareSize;  // 28800

// The wallpaper's pixels; a short file leaves the rest at colour 0.
std::vector<uint8_t> data;
// The square as the wallpaper drew it; nullptr when none was loaded.
GrContext* scr = nullptr;
// The picture name shown last. Two spaces, which no stored name can be,
// once the disc has gone, so the next disc always draws.
char bname[kCdlFileBytes + 1] = "";
// 1 while the wallpaper is in the square (also when it failed to load).
int wflag = 0;

// A picture name opens a file in bmp\ only: a name holding a path
// separator or a drive colon (outside a double-byte character) opens none.
bool is_base_name(const char* name) {
    for (const char* c = name; *c != '\0'; ++c) {
        if (iskanji(static_cast<unsigned char>(*c)) && c[1] != '\0') {
            ++c;
        } else if (*c == '\\' || *c == '/' || *c == ':') {
            return false;
        }
    }
    return true;
}

void draw_wallpaper() {
    for (int r = 0; r < kSquareSize; ++r) {
        const int y = kSquareY + kSquareSize - 1 - r;
        for (int b = 0; b < kWallpaperRowBytes; ++b) {
            const uint8_t pixels = data[size_t(r) * kWallpaperRowBytes + size_t(b)];
            GrPlot(kSquareX + 2 * b, y, pixels >> 4);
            GrPlot(kSquareX + 2 * b + 1, y, pixels & 0x0F);
        }
    }
}

int load_wallpaper() {
    FILE* in = dos_fopen("wl.oj", "rb");
    if (in == nullptr) return -1;
    // Only the first 28800 bytes are pixels; the rest is never read. A
    // shorter file leaves the rest of the pixels 0.
    data.assign(kWallpaperBytes, 0);
    [[maybe_unused]] const size_t read = std::fread(data.data(), 1, kWallpaperBytes, in);
    std::fclose(in);
    draw_wallpaper();
    if (scr == nullptr) scr = GrCreateContext(kSquareSize, kSquareSize);
    if (scr == nullptr) return -1;
    GrBitBlt(scr, 0, 0, nullptr, kSquareX, kSquareY, kSquareX + kSquareSize - 1, kSquareY + kSquareSize - 1);
    return 0;
}

// At step k the bottom k rows of the wallpaper stand at the top of the
// square; step 0 shows none of it. Paced like the picture's rise.
void slide_down() {
    if (scr == nullptr) return;
    for (int k = 1; k <= kSquareSize; ++k) {
        GrBitBlt(nullptr, kSquareX, kSquareY, scr, 0, kSquareSize - k, kSquareSize - 1, kSquareSize - 1);
        k_wait(1);
    }
}

void show_picture() {
    char name[kCdlFileBytes + 1];
    CDL_GetBmpfile(name);
    if (std::strcmp(name, bname) == 0) return;
    std::strcpy(bname, name);
    char path[sizeof "bmp\\" + kCdlFileBytes + sizeof ".bmp"];
    std::snprintf(path, sizeof path, "bmp\\%s.bmp", name);
    if (wflag == 0) wlshow(1);
    const bool drew = is_base_name(name) && bmpshow(path, kSquareX, kSquareY) == 0;
    wflag = drew ? 0 : 1;
}

}  // namespace

int wlshow(int mode) {
    if (mode == 0) return load_wallpaper();
    if (mode == 1) slide_down();
    return 0;
}

void wl(int mode) {
    if (mode == 0) {
        wlshow(0);
        wflag = 1;
    } else if (mode == 1) {
        std::strcpy(bname, "  ");
        if (wflag == 0) wlshow(1);
        wflag = 1;
    } else if (mode == 2) {
        show_picture();
    }
}
