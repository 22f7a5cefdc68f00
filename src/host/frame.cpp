/*
 * Turns palette indices into scaled 32-bit pixels, and works out how little of the picture has to
 * be redrawn. ShownFrame keeps copies of the last screen, palette and pointer; take_changes
 * compares the new state with them, updates them and returns runs of rows with a column range.
 * Those runs fit the row and column arguments of compose_rows, which puts each row through the
 * palette, lays the pointer over it and widens it. frame_layout works out the scale and origin
 * that drawing and both point conversions use.
 */
#include "host/frame.h"

#include <algorithm>
#include <cstring>

namespace {

// A palette change redraws the rows that show a changed colour; more colours
// at once (a fade) redraw every row.
constexpr int kFewColours = 4;

// Columns x0..x1 of one screen row through the palette, the pointer's
// pixels on top.
void compose_row(const uint8_t* framebuffer, const FramePalette& palette, const PointerImage& pointer, int y, int x0,
                 int x1, uint32_t* out) {
    const uint8_t* in = framebuffer + y * kFrameWidth;
    for (int x = x0; x <= x1; ++x) out[x] = palette.pixel[in[x]];
    const int row = y - pointer.y;
    if (!pointer.visible || !pointer.pixels || row < 0 || row >= pointer.height) return;
    const int16_t* shape = pointer.pixels + row * pointer.width;
    // Only shape columns that land in x0..x1 are visited, so nothing outside that span is written.
    // With pointer.x = -3 and x0 = 0 the loop starts at shape column 3.
    const int column_first = std::max(x0 - pointer.x, 0);
    const int column_last = std::min(pointer.width, x1 + 1 - pointer.x);
    for (int column = column_first; column < column_last; ++column) {
        if (shape[column] >= 0) out[pointer.x + column] = palette.pixel[shape[column] & 0xFF];
    }
}

// Columns x0..x1 of a composed row widened to `scale` pixels each, cut to
// the surface's width.
void widen_row(const uint32_t* row, int x0, int x1, int scale, int left, int width, uint32_t* out) {
    if (left + x0 * scale >= 0 && left + (x1 + 1) * scale <= width) {
        uint32_t* at = out + left + x0 * scale;
        for (int x = x0; x <= x1; ++x) at = std::fill_n(at, scale, row[x]);
        return;
    }
    // Part of the span lies off the surface. For a full row on a 600-wide surface at scale 1, left
    // is -20: x runs from 20 to 619 and fills out[0] to out[599].
    const int x_first = std::max(x0 * scale, -left);
    const int x_last = std::min((x1 + 1) * scale, width - left);
    for (int x = x_first; x < x_last; ++x) out[left + x] = row[x / scale];
}

// The first column from the left where two rows differ (they do somewhere),
// and the last: eight pixels a comparison.
int first_difference(const uint8_t* a, const uint8_t* b) {
    // The rows must differ somewhere, since the byte loop has no bound of its own. The word loop
    // only finds the block of eight that holds the first difference; the byte loop then finds the
    // column.
    int x = 0;
    for (uint64_t wa, wb; x + 8 <= kFrameWidth; x += 8) {
        std::memcpy(&wa, a + x, 8);
        std::memcpy(&wb, b + x, 8);
        if (wa != wb) break;
    }
    while (a[x] == b[x]) ++x;
    return x;
}

int last_difference(const uint8_t* a, const uint8_t* b) {
    // x is one past the columns still to compare. If only column 5 differs, the word loop stops at
    // x = 8 and the byte loop walks from 7 back to 5.
    int x = kFrameWidth;
    for (uint64_t wa, wb; x >= 8; x -= 8) {
        std::memcpy(&wa, a + x - 8, 8);
        std::memcpy(&wb, b + x - 8, 8);
        if (wa != wb) break;
    }
    --x;
    while (a[x] == b[x]) --x;
    return x;
}

}  // namespace

FramePalette frame_palette(const uint8_t* dac, PixelLayout layout) {
    FramePalette palette;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = dac + i * 3;
        palette.pixel[i] = layout.always_set | uint32_t(dac_to_8bit(c[0])) << layout.red_shift |
                           uint32_t(dac_to_8bit(c[1])) << layout.green_shift |
                           uint32_t(dac_to_8bit(c[2])) << layout.blue_shift;
    }
    return palette;
}

FrameLayout frame_layout(int width, int height) {
    // The smaller ratio decides: 1920 x 1080 gives min(3, 2) = 2, with left 320 and top 60. On a
    // surface smaller than the screen the scale stays 1 and left or top goes negative.
    const int scale = std::max(1, std::min(width / kFrameWidth, height / kFrameHeight));
    return {scale, (width - kFrameWidth * scale) / 2, (height - kFrameHeight * scale) / 2};
}

void frame_point_to_screen(const FrameLayout& layout, int& x, int& y) {
    // Division rounding down, also left of and above the picture.
    auto screen = [&](int at, int origin, int size) {
        const int offset = at - origin;
        // At scale 2 an offset of -1 gives -((1 + 1) / 2) = -1, where plain division would give 0;
        // the clamp then brings it to the edge.
        const int pixel = offset >= 0 ? offset / layout.scale : -((-offset + layout.scale - 1) / layout.scale);
        return std::clamp(pixel, 0, size - 1);
    };
    x = screen(x, layout.left, kFrameWidth);
    y = screen(y, layout.top, kFrameHeight);
}

void frame_point_to_surface(const FrameLayout& layout, int& x, int& y) {
    // Half a block in from its corner, so frame_point_to_screen leads back to the same screen
    // pixel.
    x = layout.left + x * layout.scale + layout.scale / 2;
    y = layout.top + y * layout.scale + layout.scale / 2;
}

void compose_rows(const uint8_t* framebuffer, const FramePalette& palette, const PointerImage& pointer, int first,
                  int last, const FrameLayout& layout, const FrameTarget& target, int left_column, int right_column) {
    const int x0 = std::max(left_column, 0);
    const int x1 = std::min(right_column, kFrameWidth - 1);
    if (x0 > x1) return;
    uint32_t row[kFrameWidth];
    // The surface columns of x0..x1, cut to the surface.
    const int x_first = std::max(layout.left + x0 * layout.scale, 0);
    // When this comes out below x_first nothing lies on the surface, and the copy further down
    // must be skipped: its negative width would become a huge size_t.
    const int x_last = std::min(layout.left + (x1 + 1) * layout.scale, target.width);
    for (int y = std::max(first, 0); y <= std::min(last, kFrameHeight - 1); ++y) {
        const int top = layout.top + y * layout.scale;
        const int line_first = std::max(top, 0);
        const int line_last = std::min(top + layout.scale, target.height) - 1;
        if (line_first > line_last) continue;
        compose_row(framebuffer, palette, pointer, y, x0, x1, row);
        uint32_t* out = target.pixels + int64_t(line_first) * target.pitch;
        widen_row(row, x0, x1, layout.scale, layout.left, target.width, out);
        // The further lines of a scaled row repeat the first.
        if (x_first >= x_last) continue;
        for (int line = line_first + 1; line <= line_last; ++line) {
            uint32_t* copy = target.pixels + int64_t(line) * target.pitch;
            std::memcpy(copy + x_first, out + x_first, size_t(x_last - x_first) * sizeof(uint32_t));
        }
    }
}

const std::vector<RowRun>& ShownFrame::take_changes(const uint8_t* framebuffer, const uint8_t* dac,
                                                    const PointerImage& pointer, ScreenRows drawn) {
    int colours[kFewColours];
    int changed_colours = 0;
    bool many_colours = false;
    // The palette seldom changes: one comparison of all of it first.
    const bool same_palette = std::memcmp(dac, dac_, sizeof dac_) == 0;
    for (int colour = 0; colour < 256 && !many_colours && !same_palette; ++colour) {
        if (std::memcmp(dac + colour * 3, dac_ + colour * 3, 3) == 0) continue;
        // A fifth changed colour sets the flag instead of being stored, so colours never
        // overflows, and the loop ends there.
        many_colours = changed_colours == kFewColours;
        if (!many_colours) colours[changed_colours++] = colour;
    }
    const bool everything = !valid_ || many_colours;
    std::fill(std::begin(changed_), std::end(changed_), everything);
    std::fill(std::begin(left_), std::end(left_), 0);
    std::fill(std::begin(right_), std::end(right_), kFrameWidth - 1);
    if (!valid_) {
        // On the first call or after forget, the caller's drawn rows are not enough: every row is
        // compared, so that pixels_ matches the whole screen again.
        drawn.first = 0;
        drawn.last = kFrameHeight - 1;
        drawn.rows.set();
        valid_ = true;
    }
    std::memcpy(dac_, dac, sizeof dac_);
    for (int y = std::max(drawn.first, 0); y <= std::min(drawn.last, kFrameHeight - 1); ++y) {
        if (!drawn.rows.test(size_t(y))) continue;
        const uint8_t* now = framebuffer + y * kFrameWidth;
        uint8_t* shown = pixels_.data() + y * kFrameWidth;
        if (std::memcmp(now, shown, kFrameWidth) == 0) continue;
        // The columns that changed, unless the whole row is redrawn anyway.
        if (!changed_[y]) {
            left_[y] = first_difference(now, shown);
            right_[y] = last_difference(now, shown);
        }
        // Must follow the difference search, which needs the old row; mark_rows_showing below
        // relies on the new one.
        std::memcpy(shown, now, kFrameWidth);
        changed_[y] = true;
    }
    if (!everything && changed_colours > 0) mark_rows_showing(colours, changed_colours, pointer);
    const bool visible = pointer.visible && pointer.pixels;
    const size_t shape_size = visible ? size_t(pointer.width) * size_t(pointer.height) : 0;
    const bool pointer_moved = visible != pointer_visible_ ||
                               (visible && (pointer.x != pointer_x_ || pointer.y != pointer_y_ ||
                                            pointer.width != pointer_width_ || pointer.height != pointer_height_ ||
                                            !std::equal(pointer.pixels, pointer.pixels + shape_size,
                                                        pointer_pixels_.begin(), pointer_pixels_.end())));
    if (pointer_moved) {
        // The old rows are marked from the stored position, before it is overwritten, so that the
        // pointer disappears from where it was.
        if (pointer_visible_) mark_pointer_rows(pointer_y_, pointer_height_);
        if (visible) mark_pointer_rows(pointer.y, pointer.height);
        pointer_visible_ = visible;
        pointer_x_ = pointer.x;
        pointer_y_ = pointer.y;
        pointer_width_ = pointer.width;
        pointer_height_ = pointer.height;
        pointer_pixels_.assign(pointer.pixels, pointer.pixels + shape_size);
    }
    runs_.clear();
    for (int y = 0; y < kFrameHeight; ++y) {
        if (!changed_[y]) continue;
        // Adjacent changed rows join into one run whose columns cover both: row 10 with 5..20 and
        // row 11 with 100..120 become rows 10..11, columns 5..120.
        if (!runs_.empty() && runs_.back().last == y - 1) {
            RowRun& run = runs_.back();
            run.last = y;
            run.left = std::min(run.left, left_[y]);
            run.right = std::max(run.right, right_[y]);
        } else {
            runs_.push_back({y, y, left_[y], right_[y]});
        }
    }
    return runs_;
}

// The rows where a pixel, or the pointer, shows one of `colours`, from the
// first such pixel of a row to its last; every other pixel is as shown
// already.
void ShownFrame::mark_rows_showing(const int* colours, int count, const PointerImage& pointer) {
    for (int y = 0; y < kFrameHeight; ++y) {
        const uint8_t* row = pixels_.data() + y * kFrameWidth;
        int left = kFrameWidth, right = -1;
        for (int i = 0; i < count; ++i) {
            const void* first = std::memchr(row, colours[i], kFrameWidth);
            if (!first) continue;
            left = std::min(left, int(static_cast<const uint8_t*>(first) - row));
            right = std::max(right, int(static_cast<const uint8_t*>(memrchr(row, colours[i], kFrameWidth)) - row));
        }
        if (right >= 0) mark_columns(y, left, right);
    }
    // The pointer's shape is in palette colours too.
    if (pointer.visible && pointer.pixels) mark_pointer_rows(pointer.y, pointer.height);
}

void ShownFrame::mark_pointer_rows(int y, int height) {
    for (int row = std::max(y, 0); row < std::min(y + height, kFrameHeight); ++row) mark_whole_row(row);
}

void ShownFrame::mark_whole_row(int y) { mark_columns(y, 0, kFrameWidth - 1); }

void ShownFrame::mark_columns(int y, int left, int right) {
    // A row not yet marked still holds the full width from the fill in take_changes, so its old
    // bounds count only once changed_ is set, which is why that comes last. Columns 10..20 joined
    // with 300..310 give 10..310.
    left_[y] = changed_[y] ? std::min(left_[y], left) : left;
    right_[y] = changed_[y] ? std::max(right_[y], right) : right;
    changed_[y] = true;
}

int frame_scale_for_desktop(int requested, int width, int height) {
    // A 1920 x 1080 desktop fits scale 2, so a request for 3 gives 2. At 5120 x 2880 six would
    // fit, but with no request the result is 4.
    const int fits = std::max(1, std::min(width / kFrameWidth, height / kFrameHeight));
    return std::min(fits, requested > 0 ? requested : kLargestAutomaticScale);
}
