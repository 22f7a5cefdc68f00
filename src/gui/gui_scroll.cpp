// The vertical scroll: an arrow button at each end with auto-repeat, and a
// track with a thumb whose length and place stand for page and position.
#include "base/kwait.h"
#include "gui/gui.h"
#include "gui/guisub2.h"

namespace {

constexpr GrColor kFace = 14;
constexpr GrColor kLight = 15;
constexpr GrColor kDark = 13;
constexpr int kArrowHeight = 16;
constexpr int kInitialDelayTurns = 60;

bool strictly_inside(int x, int y, int x1, int y1, int x2, int y2) {
    return x1 < x && x < x2 && y1 < y && y < y2;
}

void draw_arrow_buttons(const GuiObject& o) {
    const int cx = o.x1 + (o.x2 - o.x1) / 2;
    UserFrame(o.x1, o.y1, o.x2, o.y1 + 16, kLight, kDark);
    UserFrame(o.x1 + 1, o.y1 + 1, o.x2 - 1, o.y1 + 15, kLight, kDark);
    GrFilledBox(o.x1 + 2, o.y1 + 2, o.x2 - 2, o.y1 + 14, kFace);
    for (int i = 0; i <= 5; ++i) GrLine(cx - i, o.y1 + 5 + i, cx + i, o.y1 + 5 + i, kLight);
    UserFrame(o.x1, o.y2 - 16, o.x2, o.y2, kLight, kDark);
    UserFrame(o.x1 + 1, o.y2 - 15, o.x2 - 1, o.y2 - 1, kLight, kDark);
    GrFilledBox(o.x1 + 2, o.y2 - 14, o.x2 - 2, o.y2 - 2, kFace);
    for (int i = 0; i <= 5; ++i) GrLine(cx + 5 - i, o.y2 - 11 + i, cx - 5 + i, o.y2 - 11 + i, kLight);
}

void draw_track(int handle) {
    GuiObject& o = obj[handle];
    if (o.para3 > o.para2) o.para3 = o.para2;
    GrFilledBox(o.x1 + 1, o.y1 + 18, o.x2 - 1, o.y2 - 18, kFace);
    // A scroll that stands for nothing shows an empty track.
    if (o.para2 <= 0) return;
    const ScrollGeometry g = gui_scroll_geometry(handle);
    UserFrame(o.x1 + 1, o.y1 + 18 + g.offset, o.x2 - 1, o.y1 + 18 + g.offset + g.thumb, kLight, kDark);
}

void arrow_look(int x1, int y1, int x2, int y2, GrColor light, GrColor dark) {
    UserFrame(x1, y1, x2, y2, light, dark);
    UserFrame(x1 + 1, y1 + 1, x2 - 1, y2 - 1, light, dark);
}

void step_position(int handle, int step) {
    obj[handle].para1 += step;
    GIN_Scroll(handle, 300);
    GUI_ExeFunc(handle);
}

void press_scroll(int handle) {
    const GuiObject& o = obj[handle];
    // Without a total there is nothing to move (and no position to divide by).
    if (o.para2 <= 0) return;
    int x = 0;
    int y = 0;
    MouseWait(&x, &y);
    const int p0 = o.para1;
    GON_ScrDragV(handle);
    if (strictly_inside(x, y, o.x1, o.y1, o.x2, o.y1 + kArrowHeight) && p0 > 0) {
        GON_ScrPushCo(handle, o.x1, o.y1, o.x2, o.y1 + kArrowHeight, -1);
    }
    if (strictly_inside(x, y, o.x1, o.y2 - kArrowHeight, o.x2, o.y2) && p0 < o.para2 - o.para3) {
        GON_ScrPushCo(handle, o.x1, o.y2 - kArrowHeight, o.x2, o.y2, +1);
    }
}

}  // namespace

ScrollGeometry gui_scroll_geometry(int handle) {
    const GuiObject& o = obj[handle];
    const int length = o.y2 - o.y1 - 36;
    if (o.para2 <= 0) return {length, 0, 0};
    return {length, o.para3 * length / o.para2, o.para1 * length / o.para2};
}

void GIN_Scroll(int handle, int kind) {
    if (kind == 1) {
        draw_arrow_buttons(obj[handle]);
        UserFrame(obj[handle].x1, obj[handle].y1 + 17, obj[handle].x2, obj[handle].y2 - 17, kDark, kLight);
        draw_track(handle);
    } else if (kind == 300) {
        draw_track(handle);
    } else if (kind == 2) {
        press_scroll(handle);
    }
}

int GON_ScrPushCo(int handle, int x1, int y1, int x2, int y2, int step) {
    const int total = obj[handle].para2;
    const int page = obj[handle].para3;
    int x = 0;
    int y = 0;
    MouseWait(&x, &y);
    if (!strictly_inside(x, y, x1, y1, x2, y2)) return -1;
    arrow_look(x1, y1, x2, y2, kFace, kFace);
    step_position(handle, step);
    // The pause is counted in short delays: an application whose start did
    // not measure them (the player's palette does) has them measured here.
    if (!k_wait_calibrated()) k_wait(0);
    for (int i = 0; i < kInitialDelayTurns; ++i) {
        k_wait(1);
        k_wait(1);
        if (MouseWait(&x, &y) == 0) {
            arrow_look(x1, y1, x2, y2, kLight, kDark);
            return 1;
        }
    }
    int result = 0;
    for (;;) {
        const int down = MouseWait(&x, &y);
        const int position = obj[handle].para1;
        // The turn that sees the release or the leaving still steps.
        if (0 < position && position < total - page) step_position(handle, step);
        if (down == 0) {
            result = 1;
            break;
        }
        if (!strictly_inside(x, y, x1, y1, x2, y2)) {
            result = 0;
            break;
        }
    }
    arrow_look(x1, y1, x2, y2, kLight, kDark);
    return result;
}

int GON_KeiSan(int a, int b, int c) {
    // A track without inner length maps every offset to the start.
    if (a == 0) return 0;
    return b * c / a;
}
