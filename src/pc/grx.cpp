// The graphics library's drawing side: an 8-bit framebuffer behind a 6-bit
// DAC, off-screen contexts, and block copies. Every primitive clips to its
// context and combines each pixel with the colour's operator.
#include "pc/grx.h"
#include "pc/grx_testing.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "pc/grx_internal.h"
#include "host/host.h"
#include "pc/console.h"

struct GrContext {
    int width;
    int height;
    std::vector<uint8_t> pixels;  // row by row, one palette index each

    uint8_t* row(int64_t y) { return pixels.data() + y * width; }
};

namespace {

// Far beyond what the system asks for (a 240 x 240 square, a dialog's
// background); a larger request is refused like memory running out.
constexpr int64_t kMaxContextPixels = 16 * 1024 * 1024;
// Drawing calls between two looks at the display's frame clock: cheap enough
// for pixel-by-pixel text, often enough that busy animations are seen.
constexpr unsigned kPresentCheckInterval = 64;

// The 16 colours a video BIOS mode set loads into the DAC; the rest are black.
constexpr uint8_t kBiosColors[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

GrContext screen{kScreenWidth, kScreenHeight, std::vector<uint8_t>(kScreenWidth * kScreenHeight)};
uint8_t dac[256 * 3];
bool graphics_mode = false;
uint64_t change_count = 0;
// The change count at the latest new value in each tile of the screen, 32
// columns by 8 rows: fine enough to keep the displays apart, coarse enough
// that asking about a digit's or a text's area looks at a few tiles.
constexpr int kTileColumnShift = 5;
constexpr int kTileRowShift = 3;
constexpr int kTileColumns = (kScreenWidth + (1 << kTileColumnShift) - 1) >> kTileColumnShift;
constexpr int kTileRows = (kScreenHeight + (1 << kTileRowShift) - 1) >> kTileRowShift;
uint64_t tile_changed_at[kTileRows][kTileColumns] = {};
ScreenRows drawn_rows;
unsigned calls_since_present_check = 0;
std::vector<uint8_t> blit_row;  // one source row of a copy within a context

// A colour value split into its operator (high byte) and palette index.
enum class Op : uint8_t { write, exclusive_or, inclusive_or, and_with };
struct Ink {
    Op op;
    uint8_t value;
};

Ink ink_of(GrColor color) { return {Op((color >> 24) & 3), uint8_t(color & 0xFF)}; }

// XOR 0 (GrNOCOLOR), OR 0 and AND FFh change no pixel.
bool changes_nothing(Ink ink) {
    return (ink.value == 0 && (ink.op == Op::exclusive_or || ink.op == Op::inclusive_or)) ||
           (ink.value == 0xFF && ink.op == Op::and_with);
}

inline void apply(uint8_t& pixel, Ink ink) {
    switch (ink.op) {
        case Op::write: pixel = ink.value; break;
        case Op::exclusive_or: pixel ^= ink.value; break;
        case Op::inclusive_or: pixel |= ink.value; break;
        case Op::and_with: pixel &= ink.value; break;
    }
}

// Combines a run of pixels with one value eight at a time.
template <class Combine>
void combine_span(uint8_t* pixels, int64_t count, uint8_t value, Combine combine) {
    const uint64_t word = 0x0101010101010101ull * value;
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, pixels + i, 8);
        eight = combine(eight, word);
        std::memcpy(pixels + i, &eight, 8);
    }
    for (; i < count; ++i) pixels[i] = uint8_t(combine(pixels[i], value));
}

uint64_t exclusive_or(uint64_t a, uint64_t b) { return a ^ b; }
uint64_t inclusive_or(uint64_t a, uint64_t b) { return a | b; }
uint64_t and_with(uint64_t a, uint64_t b) { return a & b; }

// True when every pixel of the run already holds `value`.
bool span_holds(const uint8_t* pixels, int64_t count, uint8_t value) {
    const uint64_t word = 0x0101010101010101ull * value;
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, pixels + i, 8);
        if (eight != word) return false;
    }
    for (; i < count; ++i) {
        if (pixels[i] != value) return false;
    }
    return true;
}

// Applies the ink to a run; false when it certainly changed no pixel (a
// write of what the run already holds: a display redrawn as it was).
bool apply_span(uint8_t* pixels, int64_t count, Ink ink) {
    switch (ink.op) {
        case Op::write:
            if (span_holds(pixels, count, ink.value)) return false;
            std::memset(pixels, ink.value, size_t(count));
            break;
        case Op::exclusive_or: combine_span(pixels, count, ink.value, exclusive_or); break;
        case Op::inclusive_or: combine_span(pixels, count, ink.value, inclusive_or); break;
        case Op::and_with: combine_span(pixels, count, ink.value, and_with); break;
    }
    return true;
}

// Ends every drawing entry point: now and then the display may present.
struct DrawingCall {
    DrawingCall() = default;
    DrawingCall(const DrawingCall&) = delete;
    DrawingCall& operator=(const DrawingCall&) = delete;
    ~DrawingCall() {
        if (++calls_since_present_check < kPresentCheckInterval) return;
        calls_since_present_check = 0;
        console_present_maybe();
    }
};

GrContext& context_or_screen(GrContext* context) { return context ? *context : screen; }

// Drawing on columns x1..x2 of rows first..last of `context` (all on it): on
// the screen, a change to show.
void mark_drawn(const GrContext& context, int64_t x1, int64_t x2, int64_t first, int64_t last) {
    if (&context != &screen) return;
    drawn_rows.first = std::min(drawn_rows.first, int(first));
    drawn_rows.last = std::max(drawn_rows.last, int(last));
    grx_mark_changed();
    for (int64_t y = first; y <= last; ++y) drawn_rows.rows.set(size_t(y));
    for (int64_t row = first >> kTileRowShift; row <= last >> kTileRowShift; ++row) {
        for (int64_t column = x1 >> kTileColumnShift; column <= x2 >> kTileColumnShift; ++column) {
            tile_changed_at[row][column] = change_count;
        }
    }
}

// A pixel that keeps its value is no change for the display to look for.
void plot(GrContext& context, int64_t x, int64_t y, Ink ink) {
    if (x < 0 || y < 0 || x >= context.width || y >= context.height || changes_nothing(ink)) return;
    uint8_t& pixel = context.row(y)[x];
    const uint8_t before = pixel;
    apply(pixel, ink);
    if (pixel != before) mark_drawn(context, x, x, y, y);
}

// The one clipping rectangle fill behind boxes, lines along an axis and the
// frame edges; 64-bit so that coordinates near the int range cannot wrap.
void fill(GrContext& context, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Ink ink) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max<int64_t>(x1, 0);
    y1 = std::max<int64_t>(y1, 0);
    x2 = std::min<int64_t>(x2, context.width - 1);
    y2 = std::min<int64_t>(y2, context.height - 1);
    if (x1 > x2 || y1 > y2 || changes_nothing(ink)) return;
    if (x1 == x2 && ink.op == Op::write) {
        // A column (a segment of a digit): one pixel a row.
        for (int64_t y = y1; y <= y2; ++y) {
            uint8_t& pixel = context.row(y)[x1];
            if (pixel == ink.value) continue;
            pixel = ink.value;
            mark_drawn(context, x1, x1, y, y);
        }
        return;
    }
    for (int64_t y = y1; y <= y2; ++y) {
        if (apply_span(context.row(y) + x1, x2 - x1 + 1, ink)) mark_drawn(context, x1, x2, y, y);
    }
}

// Bresenham's line, endpoints included, in closed form: the pixel at step i
// of the major axis lies i * minor / major away on the minor axis, rounded to
// the nearest (halves away from the start). Only the steps whose major
// coordinate falls on the context are visited, so a line from far outside
// costs no more than one across it.
void line(GrContext& context, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Ink ink) {
    const int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2;
    const int64_t dy = y2 > y1 ? y2 - y1 : y1 - y2;
    const int64_t sx = x2 >= x1 ? 1 : -1;
    const int64_t sy = y2 >= y1 ? 1 : -1;
    const bool x_major = dx >= dy;
    const int64_t major = x_major ? dx : dy;
    const int64_t minor = x_major ? dy : dx;
    const int64_t start = x_major ? x1 : y1;
    const int64_t step = x_major ? sx : sy;
    const int64_t extent = x_major ? context.width : context.height;
    if (major == 0) {
        plot(context, x1, y1, ink);
        return;
    }
    // Steps i in [0, major] with 0 <= start + step * i < extent.
    int64_t first = step > 0 ? -start : start - (extent - 1);
    int64_t last = step > 0 ? extent - 1 - start : start;
    first = std::max<int64_t>(first, 0);
    last = std::min(last, major);
    for (int64_t i = first; i <= last; ++i) {
        const auto offset = int64_t((__int128(2) * i * minor + major) / (__int128(2) * major));
        const int64_t along = start + step * i;
        if (x_major) {
            plot(context, along, y1 + sy * offset, ink);
        } else {
            plot(context, x1 + sx * offset, along, ink);
        }
    }
}

// One edge of a framed box: `width` rows or columns at increasing distance
// from the interior, each as long as the edge at that distance; only the
// distances that land on the screen are drawn.
struct FrameEdge {
    int64_t first_line;  // row or column next to the interior
    int64_t direction;   // -1 away upwards/leftwards, +1 downwards/rightwards
    int64_t from, to;    // extent along the edge next to the interior
    int64_t grow;        // how much longer each further line is at each end
    bool horizontal;
};

void draw_frame_edge(const FrameEdge& edge, int64_t width, Ink ink) {
    const int64_t extent = edge.horizontal ? screen.height : screen.width;
    // Distances i in [0, width) with 0 <= first_line + direction * i < extent.
    int64_t first = edge.direction > 0 ? -edge.first_line : edge.first_line - (extent - 1);
    int64_t last = edge.direction > 0 ? extent - 1 - edge.first_line : edge.first_line;
    first = std::max<int64_t>(first, 0);
    last = std::min(last, width - 1);
    for (int64_t i = first; i <= last; ++i) {
        const int64_t at = edge.first_line + edge.direction * i;
        const int64_t from = edge.from - edge.grow * i;
        const int64_t to = edge.to + edge.grow * i;
        if (edge.horizontal) {
            fill(screen, from, at, to, at, ink);
        } else {
            fill(screen, at, from, at, to, ink);
        }
    }
}

}  // namespace

void grx_mark_changed() { ++change_count; }

int GrSetMode(int mode, int, int, GrColor) {
    if (mode < GR_80_25_text || mode > GR_width_height_color_graphics) return 0;
    const bool graphics = mode >= GR_320_200_graphics;
    if (graphics) {
        std::fill(screen.pixels.begin(), screen.pixels.end(), 0);
        std::memset(dac, 0, sizeof dac);
        std::memcpy(dac, kBiosColors, sizeof kBiosColors);
    }
    graphics_mode = graphics;
    mark_drawn(screen, 0, kScreenWidth - 1, 0, kScreenHeight - 1);
    host_show_screen(graphics);
    return 1;
}

void GrSetColor(int color, int red, int green, int blue) {
    if (color < 0 || color > 255) return;
    // Components beyond 0-255 count as the nearest end; the DAC keeps 6 bits.
    const int components[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) dac[color * 3 + i] = uint8_t(std::clamp(components[i], 0, 255) >> 2);
    grx_mark_changed();
    console_present_maybe();
}

GrColor GrBlack() { return 0; }
int GrMaxX() { return kScreenWidth - 1; }
int GrMaxY() { return kScreenHeight - 1; }
int GrScreenX() { return kScreenWidth; }
int GrScreenY() { return kScreenHeight; }

void GrClearScreen(GrColor color) {
    DrawingCall call;
    fill(screen, 0, 0, kScreenWidth - 1, kScreenHeight - 1, ink_of(color));
}

void GrPlot(int x, int y, GrColor color) {
    DrawingCall call;
    plot(screen, x, y, ink_of(color));
}

void grx_plot_bits(int x, int y, uint8_t bits, GrColor color, GrColor background) {
    DrawingCall call;
    const Ink set = ink_of(color), clear = ink_of(background);
    const bool inside = y >= 0 && y < screen.height && x >= 0 && x <= screen.width - 8;
    const bool transparent = changes_nothing(clear);
    if (!inside || set.op != Op::write || (clear.op != Op::write && !transparent)) {
        for (int bit = 0; bit < 8; ++bit) plot(screen, int64_t(x) + bit, y, (bits & (0x80 >> bit)) ? set : clear);
        return;
    }
    // Written pixels on the screen, the usual text (its background written
    // or left as it is): compared and set in place.
    uint8_t* pixels = screen.row(y) + x;
    bool changed = false;
    for (int bit = 0; bit < 8; ++bit) {
        const bool lit = (bits & (0x80 >> bit)) != 0;
        if (!lit && transparent) continue;
        const uint8_t value = lit ? set.value : clear.value;
        changed |= pixels[bit] != value;
        pixels[bit] = value;
    }
    if (changed) mark_drawn(screen, x, x + 7, y, y);
}

// Outside the screen there is no pixel: the answer is the no-colour value.
GrColor GrPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return GrNOCOLOR;
    return screen.row(y)[x];
}

void GrLine(int x1, int y1, int x2, int y2, GrColor color) {
    DrawingCall call;
    line(screen, x1, y1, x2, y2, ink_of(color));
}

void GrHLine(int x1, int x2, int y, GrColor color) {
    DrawingCall call;
    fill(screen, x1, y, x2, y, ink_of(color));
}

void GrVLine(int x, int y1, int y2, GrColor color) {
    DrawingCall call;
    fill(screen, x, y1, x, y2, ink_of(color));
}

// Each outline pixel is drawn once, so an exclusive-or box drawn twice
// leaves the screen as it was, corners included.
void GrBox(int x1, int y1, int x2, int y2, GrColor color) {
    DrawingCall call;
    const Ink ink = ink_of(color);
    const int64_t left = std::min(x1, x2), right = std::max(x1, x2);
    const int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    fill(screen, left, top, right, top, ink);
    if (bottom != top) fill(screen, left, bottom, right, bottom, ink);
    if (bottom - top < 2) return;
    fill(screen, left, top + 1, left, bottom - 1, ink);
    if (right != left) fill(screen, right, top + 1, right, bottom - 1, ink);
}

void GrFilledBox(int x1, int y1, int x2, int y2, GrColor color) {
    DrawingCall call;
    fill(screen, x1, y1, x2, y2, ink_of(color));
}

// The frame lies outside the interior. The top and bottom edges own the
// corners, diagonal included: at distance i they run i + 1 pixels beyond the
// interior at both ends, the side edges only i. With width 1 the top and
// bottom rows span the whole frame and the sides fill the rows between.
void GrFramedBox(int x1, int y1, int x2, int y2, int width, const GrFBoxColors* colors) {
    DrawingCall call;
    if (!colors) return;
    const int64_t left = std::min(x1, x2), right = std::max(x1, x2);
    const int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    fill(screen, left, top, right, bottom, ink_of(colors->fbx_intcolor));
    if (width <= 0) return;
    const FrameEdge top_edge{top - 1, -1, left - 1, right + 1, 1, true};
    const FrameEdge bottom_edge{bottom + 1, +1, left - 1, right + 1, 1, true};
    const FrameEdge left_edge{left - 1, -1, top, bottom, 1, false};
    const FrameEdge right_edge{right + 1, +1, top, bottom, 1, false};
    draw_frame_edge(top_edge, width, ink_of(colors->fbx_topcolor));
    draw_frame_edge(left_edge, width, ink_of(colors->fbx_leftcolor));
    draw_frame_edge(right_edge, width, ink_of(colors->fbx_rightcolor));
    draw_frame_edge(bottom_edge, width, ink_of(colors->fbx_bottomcolor));
}

GrContext* GrCreateContext(int width, int height, char*, GrContext*) {
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxContextPixels) return nullptr;
    try {
        return new GrContext{width, height, std::vector<uint8_t>(size_t(width) * size_t(height))};
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void GrDestroyContext(GrContext* context) {
    if (context != &screen) delete context;
}

GrContext* GrScreenContext() { return &screen; }

void GrBitBlt(GrContext* destination, int x, int y, GrContext* source, int x1, int y1, int x2,
              int y2, GrColor op) {
    DrawingCall call;
    GrContext& to = context_or_screen(destination);
    GrContext& from = context_or_screen(source);
    const Ink ink{ink_of(op).op, 0};
    int64_t sx1 = std::min(x1, x2), sx2 = std::max(x1, x2);
    int64_t sy1 = std::min(y1, y2), sy2 = std::max(y1, y2);
    int64_t dx = x, dy = y;
    // Clip the source rectangle, moving the destination along with it...
    if (sx1 < 0) dx -= sx1, sx1 = 0;
    if (sy1 < 0) dy -= sy1, sy1 = 0;
    sx2 = std::min<int64_t>(sx2, from.width - 1);
    sy2 = std::min<int64_t>(sy2, from.height - 1);
    // ...then the destination, moving the source.
    if (dx < 0) sx1 -= dx, dx = 0;
    if (dy < 0) sy1 -= dy, dy = 0;
    const int64_t columns = std::min(sx2 - sx1 + 1, to.width - dx);
    const int64_t rows = std::min(sy2 - sy1 + 1, to.height - dy);
    if (columns <= 0 || rows <= 0) return;
    // Within one context, copy rows away from the overlap first and each row
    // through a buffer, so an overlapping copy moves the picture intact.
    const bool same = &to == &from;
    const bool bottom_up = same && dy > sy1;
    if (same) blit_row.resize(size_t(columns));
    for (int64_t r = 0; r < rows; ++r) {
        const int64_t k = bottom_up ? rows - 1 - r : r;
        const uint8_t* in = from.row(sy1 + k) + sx1;
        uint8_t* out = to.row(dy + k) + dx;
        if (same) {
            std::memcpy(blit_row.data(), in, size_t(columns));
            in = blit_row.data();
        }
        if (ink.op == Op::write) {
            std::memcpy(out, in, size_t(columns));
            continue;
        }
        for (int64_t i = 0; i < columns; ++i) apply(out[i], Ink{ink.op, in[i]});
    }
    mark_drawn(to, dx, dx + columns - 1, dy, dy + rows - 1);
}

const uint8_t* grx_framebuffer() { return screen.pixels.data(); }
const uint8_t* grx_dac() { return dac; }
bool grx_in_graphics_mode() { return graphics_mode; }
uint64_t grx_change_count() { return change_count; }

uint64_t grx_area_changed_at(int x1, int y1, int x2, int y2) {
    const int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
    const int64_t right = std::min<int64_t>(std::max(x1, x2), kScreenWidth - 1);
    const int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
    const int64_t bottom = std::min<int64_t>(std::max(y1, y2), kScreenHeight - 1);
    uint64_t latest = 0;
    for (int64_t row = top >> kTileRowShift; row <= bottom >> kTileRowShift; ++row) {
        for (int64_t column = left >> kTileColumnShift; column <= right >> kTileColumnShift; ++column) {
            latest = std::max(latest, tile_changed_at[row][column]);
        }
    }
    return latest;
}

ScreenRows grx_take_drawn_rows() { return std::exchange(drawn_rows, ScreenRows{}); }
