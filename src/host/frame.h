#pragma once
// The picture the display shows: the framebuffer's palette indices through
// the DAC, with the pointer on top, scaled by whole pixels onto a 32-bit
// surface; the rows that differ from what was last shown; the place and
// scale of the picture on a surface and on the desktop. No host calls here.
#include <cstdint>
#include <vector>

#include "host/backend.h"

constexpr int kFrameWidth = kScreenWidth;
constexpr int kFrameHeight = kScreenHeight;

// Where the 8-bit components of a 32-bit pixel sit, and the bits that are
// always set (an opaque alpha).
struct PixelLayout {
    int red_shift, green_shift, blue_shift;
    uint32_t always_set;
};
constexpr PixelLayout kArgb8888{16, 8, 0, 0xFF000000u};

// The 256 palette entries as pixels of `layout`, components as the display
// shows them (dac_to_8bit).
struct FramePalette {
    uint32_t pixel[256];
};
FramePalette frame_palette(const uint8_t* dac, PixelLayout layout);

// The picture's place on a surface: each screen pixel a `scale` x `scale`
// block, the top-left one at (left, top). Parts beyond the surface are cut.
struct FrameLayout {
    int scale;
    int left, top;
};
// The largest whole scale that fits `width` x `height` (at least 1), centred
// between black bars.
FrameLayout frame_layout(int width, int height);
// The screen pixel under surface point (x, y), kept on the screen.
void frame_point_to_screen(const FrameLayout& layout, int& x, int& y);
// The surface point at the centre of screen pixel (x, y).
void frame_point_to_surface(const FrameLayout& layout, int& x, int& y);

// A 32-bit surface: `pitch` pixels from one row to the next.
struct FrameTarget {
    uint32_t* pixels;
    int pitch;
    int width, height;
};
// Writes screen rows first..last, columns left_column..right_column (all by
// default), the pointer's pixels on top, onto `target` as `layout` places
// them. The pointer's pixels are palette indices too, so a palette fade dims
// it with the screen.
void compose_rows(const uint8_t* framebuffer, const FramePalette& palette, const PointerImage& pointer, int first,
                  int last, const FrameLayout& layout, const FrameTarget& target, int left_column = 0,
                  int right_column = kFrameWidth - 1);

// Consecutive screen rows first..last, and the columns left..right of them
// that changed: in a row that a palette change redraws, those from the first
// pixel of a changed colour to the last; every column of a row the pointer
// redraws.
struct RowRun {
    int first, last;
    int left = 0, right = kFrameWidth - 1;
};

// What the display last showed (screen pixels, palette, pointer), to find
// the rows that now differ from it.
class ShownFrame {
public:
    // Compares the screen with what was shown: the rows drawn on since the
    // last call (`drawn`), the palette (a change of a few colours: the rows
    // and the pointer that show them; of more: every row) and the pointer
    // (its old and new rows). Remembers the screen as shown and
    // returns the rows that differ, as runs top to bottom with the columns
    // that differ in them; none when no pixel the display shows changed.
    const std::vector<RowRun>& take_changes(const uint8_t* framebuffer, const uint8_t* dac,
                                            const PointerImage& pointer, ScreenRows drawn);
    // The surface lost its picture: the next call returns every row.
    void forget() { valid_ = false; }

private:
    void mark_rows_showing(const int* colours, int count, const PointerImage& pointer);
    void mark_pointer_rows(int y, int height);
    void mark_whole_row(int y);
    // Row y changed in columns left..right too.
    void mark_columns(int y, int left, int right);

    bool valid_ = false;
    std::vector<uint8_t> pixels_ = std::vector<uint8_t>(kFrameWidth * kFrameHeight);
    uint8_t dac_[256 * 3] = {};
    bool pointer_visible_ = false;
    int pointer_x_ = 0, pointer_y_ = 0, pointer_width_ = 0, pointer_height_ = 0;
    std::vector<int16_t> pointer_pixels_;
    bool changed_[kFrameHeight] = {};
    int left_[kFrameHeight] = {}, right_[kFrameHeight] = {};  // the changed columns of a changed row
    std::vector<RowRun> runs_;
};

// The window scale for a desktop whose usable area is `width` x `height`:
// the requested one (1-4) when the picture fits at it, else the largest
// that fits; with no request (0) the largest that fits, at most 4. Never
// below 1.
constexpr int kLargestAutomaticScale = 4;
int frame_scale_for_desktop(int requested, int width, int height);
