// The list: a column of 18-pixel text lines showing a window of its 50 rows,
// one of which may be selected.
#include "gui/gui.h"
#include "gui/kanji.h"

namespace {

constexpr GrColor kFace = 14;
constexpr GrColor kLight = 15;
constexpr GrColor kDark = 13;

int line_top(const GuiObject& o, int line) { return o.y1 + kListLineHeight * line; }

// A row's text; rows outside the 50-row area read as empty, so a top or
// count beyond them draws blank lines instead of reading past the rows.
const char* row_text(const GuiObject& o, int row) {
    if (row < 0 || row >= kListRows) return "";
    return static_cast<const char*>(o.uni) + row * kListRowBytes;
}

void draw_strip(const GuiObject& o, int line) {
    const int y = line_top(o, line);
    GrFilledBox(o.x1 + 2, y + 2, o.x2 - 2, y + 17, kFace);
    GrLine(o.x1 + 1, y + 1, o.x2 - 1, y + 1, kLight);
    GrLine(o.x1 + 1, y + 18, o.x2 - 1, y + 18, kDark);
}

// The text of the row shown in `line`; the selected row is inverted.
void draw_row(const GuiObject& o, int line) {
    const int row = o.para1 + line;
    const bool selected = row == o.para4;
    kGrTextXY(o.x1 + 2, line_top(o, line) + 2, row_text(o, row), selected ? kFace : kLight,
              selected ? kLight : kFace);
}

bool row_in_window(const GuiObject& o, int row) { return o.para1 <= row && row < o.para1 + o.para3; }

bool line_used(const GuiObject& o, int line) { return line < o.para2 - o.para1 && line < o.para3; }

void draw_list(const GuiObject& o) {
    const int v = o.para3;
    MouseEraseCursor();
    GrLine(o.x1, o.y1 + 1, o.x1, o.y1 + kListLineHeight * v, kLight);
    GrLine(o.x2, o.y1 + 1, o.x2, o.y1 + kListLineHeight * v, kDark);
    for (int i = 0; i < v; ++i) draw_strip(o, i);
    for (int i = 0; line_used(o, i); ++i) draw_row(o, i);
    MouseDisplayCursor();
}

void press_list(int handle) {
    GuiObject& o = obj[handle];
    int x = 0;
    int y = 0;
    MouseWait(&x, &y);
    const int old = o.para4;
    // The bands overlap by two pixels; the upper line wins.
    for (int i = 0; line_used(o, i); ++i) {
        const int top = line_top(o, i);
        if (top < y && y < top + 20) {
            o.para4 = o.para1 + i;
            break;
        }
    }
    if (row_in_window(o, old)) {
        const int line = old - o.para1;
        kGrTextXY(o.x1 + 2, line_top(o, line) + 2, row_text(o, old), kLight, kFace);
    }
    if (row_in_window(o, o.para4)) draw_row(o, o.para4 - o.para1);
    if (o.func != nullptr) o.func(handle, kKindActivated);
}

}  // namespace

void GIN_List(int handle, int kind) {
    if (kind == 2) press_list(handle);
    else draw_list(obj[handle]);
}

void GUI_ListScr(int handle, int direction) {
    GuiObject& o = obj[handle];
    const int v = o.para3;
    GrContext* screen = GrScreenContext();
    int line = 0;
    if (direction == -1) {
        GrBitBlt(screen, o.x1 + 1, o.y1 + kListLineHeight, screen, o.x1 + 1, o.y1, o.x2,
                 o.y1 + kListLineHeight * (v - 1));
        --o.para1;
    } else if (direction == 1) {
        GrBitBlt(screen, o.x1 + 1, o.y1, screen, o.x1 + 1, o.y1 + kListLineHeight, o.x2,
                 o.y1 + kListLineHeight * v);
        ++o.para1;
        line = v - 1;
    } else {
        return;
    }
    draw_strip(o, line);
    if (line_used(o, line)) draw_row(o, line);
}
