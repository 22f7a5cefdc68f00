#include "player/degi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/grx.h"

namespace {

// Segments in drawing order.
enum Segment { kTop, kMiddle, kBottom, kUpperLeft, kLowerLeft, kUpperRight, kLowerRight, kSegments };

constexpr unsigned bit(Segment s) { return 1u << s; }

// The segments each digit lights.
constexpr unsigned kDigitSegments[10] = {
    bit(kTop) | bit(kUpperRight) | bit(kLowerRight) | bit(kBottom) | bit(kLowerLeft) | bit(kUpperLeft),
    bit(kUpperRight) | bit(kLowerRight),
    bit(kTop) | bit(kUpperRight) | bit(kBottom) | bit(kLowerLeft) | bit(kMiddle),
    bit(kTop) | bit(kUpperRight) | bit(kLowerRight) | bit(kBottom) | bit(kMiddle),
    bit(kUpperRight) | bit(kLowerRight) | bit(kUpperLeft) | bit(kMiddle),
    bit(kTop) | bit(kLowerRight) | bit(kBottom) | bit(kUpperLeft) | bit(kMiddle),
    bit(kTop) | bit(kLowerRight) | bit(kBottom) | bit(kLowerLeft) | bit(kUpperLeft) | bit(kMiddle),
    bit(kTop) | bit(kUpperRight) | bit(kLowerRight) | bit(kUpperLeft),
    bit(kTop) | bit(kUpperRight) | bit(kLowerRight) | bit(kBottom) | bit(kLowerLeft) | bit(kUpperLeft) |
        bit(kMiddle),
    bit(kTop) | bit(kUpperRight) | bit(kLowerRight) | bit(kUpperLeft) | bit(kMiddle),
};

// A blank works as an empty cell: ' ' - '0' is -16, which gives mask 0, so all seven segments are
// drawn unlit.
unsigned lit_segments(int value) {
    if (value >= 0 && value <= 9) return kDigitSegments[value];
    if (value == kDegiDash) return bit(kMiddle);
    return 0;
}

// With size 10 the dots are five-pixel lines from x + 3 to x + 7, at y + 5 and y + 15, clear of
// every segment.
void draw_colon(int x, int y, GrColor color, int size) {
    const int h = size / 2;
    GrHLine(x + h - 2, x + h + 2, y + h, color);
    GrHLine(x + h - 2, x + h + 2, y + h + size, color);
}

// Segments stop one pixel short of the corners, so no two share a pixel and drawing order cannot
// matter. With size 10 the upper left runs from y + 1 to y + 9, the lower left from y + 11 to y +
// 19.
void draw_segment(int x, int y, Segment s, GrColor color, int size) {
    switch (s) {
    case kTop: GrHLine(x + 1, x + size - 1, y, color); break;
    case kMiddle: GrHLine(x + 1, x + size - 1, y + size, color); break;
    case kBottom: GrHLine(x + 1, x + size - 1, y + 2 * size, color); break;
    case kUpperLeft: GrVLine(x, y + 1, y + size - 1, color); break;
    case kLowerLeft: GrVLine(x, y + size + 1, y + 2 * size - 1, color); break;
    case kUpperRight: GrVLine(x + size, y + 1, y + size - 1, color); break;
    case kLowerRight: GrVLine(x + size, y + size + 1, y + 2 * size - 1, color); break;
    case kSegments: break;
    }
}

// A cell as it was last drawn at its place, and the change count of its
// area right after. The polls redraw their cells with what they hold.
struct DrawnCell {
    int x, y, size;
    int value, lit, unlit;
    uint64_t area_changed_at;
};
// Enough for every cell the displays have; further cells are drawn each time.
constexpr size_t kRememberedCells = 64;
std::vector<DrawnCell> drawn_cells;

// Only written colours leave a cell the same when it is drawn again.
bool plain_write(GrColor color) { return ((color >> 24) & 3) == 0; }

// The cell's rectangle, its colon's dots included.
struct CellArea {
    int x1, y1, x2, y2;
};
CellArea cell_area(int x, int y, int size) {
    const int h = size / 2;
    return {std::min(x, x + h - 2), std::min(y, y + 2 * size), std::max(x + size, x + h + 2), std::max(y, y + 2 * size)};
}

uint64_t area_changed_at(const CellArea& area) { return grx_area_changed_at(area.x1, area.y1, area.x2, area.y2); }

DrawnCell* drawn_cell_at(int x, int y, int size) {
    for (DrawnCell& cell : drawn_cells) {
        if (cell.x == x && cell.y == y && cell.size == size) return &cell;
    }
    return nullptr;
}

void draw_cell(int x, int y, int value, int lit, int unlit, int size) {
    if (value == kDegiColon) {
        draw_colon(x, y, lit, size);
        return;
    }
    // A colon the cell showed before lies between the segments: erase it.
    draw_colon(x, y, 0, size);
    const unsigned on = lit_segments(value);
    for (int s = kTop; s < kSegments; ++s) {
        const auto segment = static_cast<Segment>(s);
        draw_segment(x, y, segment, (on & bit(segment)) != 0 ? lit : unlit, size);
    }
}

}  // namespace

// A cell drawn as it stands, on an area no drawing has changed since, is
// left out: the lines would write what the pixels hold.
void degital(int x, int y, int value, int lit, int unlit, int size) {
    const CellArea area = cell_area(x, y, size);
    DrawnCell* cell = drawn_cell_at(x, y, size);
    if (cell != nullptr && cell->value == value && cell->lit == lit && cell->unlit == unlit &&
        cell->area_changed_at == area_changed_at(area)) {
        return;
    }
    draw_cell(x, y, value, lit, unlit, size);
    if (!plain_write(lit) || !plain_write(unlit)) {
        if (cell != nullptr) drawn_cells.erase(drawn_cells.begin() + (cell - drawn_cells.data()));
        return;
    }
    const DrawnCell drawn{x, y, size, value, lit, unlit, area_changed_at(area)};
    if (cell != nullptr) {
        *cell = drawn;
    } else if (drawn_cells.size() < kRememberedCells) {
        drawn_cells.push_back(drawn);
    }
}

int printdegi(int x, int y, const char* text, int lit, int unlit, int size) {
    const int length = static_cast<int>(std::strlen(text));
    for (int i = 0; i < length; ++i) {
        const auto code = static_cast<signed char>(text[i]);
        int value = code - '0';
        // Must be mapped explicitly: '-' - '0' is -3, which is kDegiColon.
        if (code == '-') value = kDegiDash;
        else if (code == ':') value = kDegiColon;
        // A cell is size + 1 pixels wide, so this pitch leaves two free columns between
        // neighbours.
        degital(x + i * (size + 3), y, value, lit, unlit, size);
    }
    return length;
}
