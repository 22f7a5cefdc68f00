// The jacket picture. The file's header is read, then each row that lands
// on the screen, drawn from the bottom up; at every row the old content of the square moves up by one, so
// the picture rises into the square and pushes the old one out at the top.
#include "library/bmp.h"

#include <algorithm>
#include <cstdio>
#include <vector>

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

// A picture of the jacket's square takes some 57 KB; a file that claims
// more than this (in its size field, or as its rows) is no jacket, and is
// read only as far as this.
constexpr int64_t kMostPictureBytes = 8 * 1024 * 1024;

// The picture's file as far as it is read: its header and colour table in
// memory, its rows read one at a time where they land on the screen, so a
// file of any size costs a row's bytes.
class PictureFile {
public:
    explicit PictureFile(const char* path) : in_(dos_fopen(path, "rb")) {
        if (in_ != nullptr) size_ = dos_filelength(in_);
    }
    ~PictureFile() {
        if (in_ != nullptr) std::fclose(in_);
    }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    bool opened() const { return in_ != nullptr; }
    int64_t size() const { return size_; }
    // `length` bytes from `offset`; false when the file does not hold them.
    bool read(int64_t offset, size_t length, uint8_t* into) const {
        return std::fseek(in_, long(offset), SEEK_SET) == 0 && std::fread(into, 1, length, in_) == length;
    }

private:
    FILE* in_;
    int64_t size_ = -1;
};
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
    const PictureFile file(path);
    if (!file.opened()) return -1;
    uint8_t bytes[kHeaderBytes];
    if (file.size() < kHeaderBytes || !file.read(0, sizeof bytes, bytes)) return -1;
    // 64-bit arithmetic throughout: no field of the file can make an offset
    // wrap around and point outside it.
    const int64_t claimed = u32_at(bytes, kFileSizeAt);
    const int64_t first_row = u32_at(bytes, kPixelDataAt);
    const int64_t width = int32_t(u32_at(bytes, kWidthAt));
    const int64_t height = int32_t(u32_at(bytes, kHeightAt));
    if (claimed > kMostPictureBytes || file.size() > kMostPictureBytes) {
        std::fprintf(stderr, "%s: %s: %lld bytes, and its header claims %lld; only its first %lld MB are read\n",
                     program_invocation_short_name, path, static_cast<long long>(file.size()),
                     static_cast<long long>(claimed), static_cast<long long>(kMostPictureBytes >> 20));
    }
    const int64_t end = std::min({file.size(), claimed, kMostPictureBytes});
    load_colors(bytes + kColorTableAt);
    const int64_t row_bytes = (width + 3) / 4 * 4;

    GrContext* saved = GrCreateContext(kSquareSize, kSquareSize);
    if (saved == nullptr) return -1;
    GrBitBlt(saved, 0, 0, nullptr, kSquareX, kSquareY, kSquareX + kSquareSize - 1, kSquareY + kSquareSize - 1);

    // Only the part of a row that lands on the screen is read and plotted;
    // a width of 0 or less has no rows at all.
    const int plotted = int(std::clamp<int64_t>(GrScreenX() - x, 0, std::max<int64_t>(width, 0)));
    std::vector<uint8_t> row(static_cast<size_t>(plotted));
    for (int64_t k = 0; row_bytes > 0 && first_row + (k + 1) * row_bytes <= end; ++k) {
        const int64_t screen_row = y + height - k;
        const bool moves = k < kSquareSize;
        const bool lands = 0 <= screen_row && screen_row < GrScreenY();
        push_old_content(saved, k, x, x + plotted - 1, screen_row + 1, y + height);
        if (lands && file.read(first_row + k * row_bytes, row.size(), row.data())) {
            lineplot(row.data(), x, int(screen_row), plotted);
        }
        // One short delay for each step that shows: the rise takes about
        // 0.4 s, on any machine; rows off the screen take no time.
        if (moves || lands) k_wait(1);
    }
    GrDestroyContext(saved);
    return 0;
}
