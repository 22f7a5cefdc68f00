// The jacket picture. The file is read whole and drawn row by row from the
// bottom up; at every row the old content of the square moves up by one, so
// the picture rises into the square and pushes the old one out at the top.
#include "library/bmp.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "base/kwait.h"
#include "pc/dosfs.h"
#include "pc/grx.h"

namespace {

constexpr int kSquareX = 10;
constexpr int kSquareY = 10;
constexpr int kSquareSize = 240;
constexpr int kFirstPictureColor = 16;
constexpr int kPictureColors = 240;  // indices 0..239 have an entry of their own
constexpr int kFallbackColor = 15;
constexpr int kTolerance = 20;

// Offsets of the fields that are used.
constexpr int kFileSizeAt = 2;
constexpr int kPixelDataAt = 10;
constexpr int kWidthAt = 18;
constexpr int kHeightAt = 22;
constexpr int kColorTableAt = 54;
constexpr int kColorTableEntries = 256;
// Everything in front of the pixel data that is read: a file shorter than
// this has no picture to draw.
constexpr int64_t kHeaderBytes = kColorTableAt + 4 * kColorTableEntries;

struct Rgb {
    uint8_t red, green, blue;
};

// The colour table of the picture shown last.
Rgb col[kColorTableEntries];

uint32_t u32_at(const uint8_t* bytes, int at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The whole file, or nothing when it does not exist or does not fit in memory.
struct FileBytes {
    std::unique_ptr<uint8_t[]> bytes;
    int64_t size = 0;
};

bool read_whole_file(const char* path, FileBytes* file) {
    FILE* in = dos_fopen(path, "rb");
    if (in == nullptr) return false;
    const long length = dos_filelength(in);
    if (length >= 0) file->bytes.reset(new (std::nothrow) uint8_t[size_t(length) + 1]);
    if (file->bytes != nullptr) file->size = int64_t(std::fread(file->bytes.get(), 1, size_t(length), in));
    std::fclose(in);
    return file->bytes != nullptr;
}

void load_colors(const uint8_t* table) {
    for (int i = 0; i < kColorTableEntries; ++i) {
        const uint8_t* entry = table + 4 * i;
        col[i] = {entry[2], entry[1], entry[0]};
        if (i < kPictureColors) GrSetColor(kFirstPictureColor + i, entry[2], entry[1], entry[0]);
    }
}

// Copies the old content, moved up by k rows, into the screen rectangle
// (x1, y1)-(x2, y2), cut to what of it still lies in the square.
void copy_old_band(GrContext* saved, int64_t k, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    constexpr int64_t last = kSquareSize - 1;
    x1 = std::max<int64_t>(x1, kSquareX);
    x2 = std::min<int64_t>(x2, kSquareX + last);
    y1 = std::max<int64_t>(y1, kSquareY);
    y2 = std::min<int64_t>(y2, kSquareY + last - k);
    if (x1 > x2 || y1 > y2) return;
    GrBitBlt(nullptr, int(x1), int(y1), saved, int(x1 - kSquareX), int(y1 - kSquareY + k), int(x2 - kSquareX),
             int(y2 - kSquareY + k));
}

// Step k of the push: the old content moves up by k rows, except over the
// rows of the picture drawn so far (left..right, top..bottom), which only a
// picture of fewer than 239 rows has inside the moving content.
void push_old_content(GrContext* saved, int64_t k, int64_t left, int64_t right, int64_t top, int64_t bottom) {
    constexpr int64_t x2 = kSquareX + kSquareSize - 1;
    constexpr int64_t y2 = kSquareY + kSquareSize - 1;
    copy_old_band(saved, k, kSquareX, kSquareY, x2, top - 1);
    copy_old_band(saved, k, kSquareX, top, left - 1, bottom);
    copy_old_band(saved, k, right + 1, top, x2, bottom);
    copy_old_band(saved, k, kSquareX, bottom + 1, x2, y2);
}

bool within(int a, int b, int tolerance) { return a - b < tolerance && b - a < tolerance; }

}  // namespace

int kingi(int index, int tolerance) {
    const Rgb& c = col[index];
    for (int j = 0; j < kPictureColors; ++j) {
        if (within(col[j].red, c.red, tolerance) && within(col[j].green, c.green, tolerance) &&
            within(col[j].blue, c.blue, tolerance)) {
            return kFirstPictureColor + j;
        }
    }
    return kFallbackColor;
}

void lineplot(const uint8_t* row, int x, int y, int count) {
    for (int i = 0; i < count; ++i) {
        const int c = row[i];
        GrPlot(x + i, y, c < kPictureColors ? kFirstPictureColor + c : kingi(c, kTolerance));
    }
}

int bmpshow(const char* path, int x, int y) {
    FileBytes file;
    if (!read_whole_file(path, &file)) return -1;
    if (file.size < kHeaderBytes) return -1;
    const uint8_t* bytes = file.bytes.get();
    // 64-bit arithmetic throughout: no field of the file can make an offset
    // wrap around and point outside it.
    const int64_t end = std::min<int64_t>(file.size, u32_at(bytes, kFileSizeAt));
    const int64_t first_row = u32_at(bytes, kPixelDataAt);
    const int64_t width = int32_t(u32_at(bytes, kWidthAt));
    const int64_t height = int32_t(u32_at(bytes, kHeightAt));
    load_colors(bytes + kColorTableAt);
    const int64_t row_bytes = (width + 3) / 4 * 4;

    GrContext* saved = GrCreateContext(kSquareSize, kSquareSize);
    if (saved == nullptr) return -1;
    GrBitBlt(saved, 0, 0, nullptr, kSquareX, kSquareY, kSquareX + kSquareSize - 1, kSquareY + kSquareSize - 1);

    // Only the part of a row that lands on the screen is plotted; a width
    // of 0 or less has no rows at all.
    const int plotted = int(std::clamp<int64_t>(GrScreenX() - x, 0, std::max<int64_t>(width, 0)));
    for (int64_t k = 0; row_bytes > 0 && first_row + (k + 1) * row_bytes <= end; ++k) {
        const int64_t screen_row = y + height - k;
        const bool moves = k < kSquareSize;
        const bool lands = 0 <= screen_row && screen_row < GrScreenY();
        push_old_content(saved, k, x, x + plotted - 1, screen_row + 1, y + height);
        if (lands) lineplot(bytes + first_row + k * row_bytes, x, int(screen_row), plotted);
        // One short delay for each step that shows: the rise takes about
        // 0.4 s, on any machine; rows off the screen take no time.
        if (moves || lands) k_wait(1);
    }
    GrDestroyContext(saved);
    return 0;
}
