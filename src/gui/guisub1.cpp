// Dialog dragging and window effects. Every outline is an exclusive-or box
// in colour 15, so drawing it twice leaves the screen as it was.
#include "gui/guisub1.h"

#include <cstring>

#include "base/kwait.h"
#include "base/tok.h"
#include "gui/gui.h"

namespace {

// Moves dialogs and animates them with outlines that are drawn and then drawn again to vanish. A
// drag follows the pointer with one outline and touches the dialog's coordinates after the
// release, when the displacement is shared with the whole tree through goi_x and goi_y. The dialog
// animations ask GM first, which also readies the short delay they use, and take their frames from
// EGR_PointXX.
int32_t MFrame = -1;  // -1 not read yet, 0 off, 1 on
int32_t goi_x = 0;
int32_t goi_y = 0;

constexpr GrColor kOutline = GrXOR | 15;

void outline(int x1, int y1, int x2, int y2) { GrBox(x1, y1, x2, y2, kOutline); }

// An outline held for one short delay, then taken away.
void flash_outline(int x1, int y1, int x2, int y2) {
    outline(x1, y1, x2, y2);
    k_wait(1);
    outline(x1, y1, x2, y2);
}

// The frame i per cent of the way from the dialog's centre to its corners.
void centre_frame(const GuiObject& o, int i) {
    // For a dialog with x from 100 to 300, the centre is 200 and i = 50 gives a frame from 150 to
    // 250.
    const int cx = o.x1 + (o.x2 - o.x1) / 2;
    const int cy = o.y1 + (o.y2 - o.y1) / 2;
    int ax = 0, ay = 0, bx = 0, by = 0;
    EGR_PointXX(cx, cy, o.x1, o.y1, i, &ax, &ay);
    EGR_PointXX(cx, cy, o.x2, o.y2, i, &bx, &by);
    flash_outline(ax, ay, bx, by);
}

}  // namespace

int GON_PushCoButton(int x1, int y1, int x2, int y2) {
    int x = 0;
    int y = 0;
    MouseWait(&x, &y);
    if (!(x1 < x && x < x2 && y1 < y && y < y2)) return -1;
    // One colour for both edges while the press is followed; the two-colour frame returns however
    // the press ends.
    UserFrame(x1, y1, x2, y2, 14, 14);
    const int released = gui_follow_press(x1, y1, x2, y2, &x, &y);
    UserFrame(x1, y1, x2, y2, 15, 13);
    return released;
}

void GON_Drag(int handle) {
    const GuiObject& o = obj[handle];
    const int w = o.x2 - o.x1;
    const int h = o.y2 - o.y1;
    int x = 0;
    int y = 0;
    MouseWait(&x, &y);
    const int dx = x - o.x1;
    const int dy = y - o.y1;
    // Keeps the whole dialog on screen: with GrMaxX() = 639, w = 200 and dx = 50 the pointer stays
    // in 50-489, so the left edge stays in 0-439.
    MouseSetLimits(dx, dy, GrMaxX() - w + dx, GrMaxY() - h + dy);
    outline(x - dx, y - dy, x - dx + w, y - dy + h);
    int down = 1;
    while (down != 0) {
        int nx = 0;
        int ny = 0;
        down = MouseWait(&nx, &ny);
        if (nx == x && ny == y && down != 0) continue;
        // One outline is on screen before and after each pass, even when a release without
        // movement draws both at the same place.
        outline(nx - dx, ny - dy, nx - dx + w, ny - dy + h);
        outline(x - dx, y - dy, x - dx + w, y - dy + h);
        x = nx;
        y = ny;
    }
    MouseSetLimits(0, 0, GrMaxX(), GrMaxY());
    // Taken away before the dialog is redrawn; over changed pixels the exclusive-or would leave
    // marks.
    outline(x - dx, y - dy, x - dx + w, y - dy + h);
    const int left = x - dx;
    const int top = y - dy;
    if (left == o.x1 && top == o.y1) return;
    GIN_DIALOG(handle, 5);
    // Must precede GUI_SetMove, since the animation starts from the object's old corner.
    GON_DialogFmove(handle, left, top);
    GUI_SetMove(handle, left, top);
    GIN_DIALOG(handle, 4);
}

void GUI_SetMove(int handle, int x, int y) {
    // Worked out once from the top object: a move from (100, 80) to (130, 60) gives 30 and -20 for
    // every descendant.
    goi_x = x - obj[handle].x1;
    goi_y = y - obj[handle].y1;
    GOI_Setm(handle);
}

void GOI_Setm(int handle) {
    GuiObject& o = obj[handle];
    o.x1 += goi_x;
    o.y1 += goi_y;
    o.x2 += goi_x;
    o.y2 += goi_y;
    gui_for_each_child(handle, [](int child) { GOI_Setm(child); });
}

void GON_DialogFopen(int handle) {
    if (GM() != 1) return;
    const GuiObject& o = obj[handle];
    for (int i = 1; i <= 99; ++i) centre_frame(o, i);
    GON_MouseNyan(o.x1 + (o.x2 - o.x1) / 2, o.y1 + (o.y2 - o.y1) / 2);
}

void GON_DialogFclose(int handle) {
    if (GM() != 1) return;
    const GuiObject& o = obj[handle];
    for (int i = 100; i >= 1; --i) centre_frame(o, i);
}

void GON_DialogFmove(int handle, int x, int y) {
    if (GM() != 1) return;
    const GuiObject& o = obj[handle];
    const int w = o.x2 - o.x1;
    const int h = o.y2 - o.y1;
    for (int t = 0; t <= 100; t += 2) {
        int px = 0;
        int py = 0;
        EGR_PointXX(o.x1, o.y1, x, y, t, &px, &py);
        // The second corner is the first plus w and h, so the size cannot vary through rounding.
        flash_outline(px, py, px + w, py + h);
    }
}

void GON_MouseNyan(int x, int y) {
    int px = 0;
    int py = 0;
    MouseWait(&px, &py);
    for (int i = 1; i <= 100; ++i) {
        int wx = 0;
        int wy = 0;
        EGR_PointXX(px, py, x, y, i, &wx, &wy);
        MouseWarp(wx, wy);
        k_wait(1);
    }
}

// Multiplying before dividing keeps the fraction, and truncation leans towards a: half way from 10
// to 15 is 12, from 15 to 10 it is 13. At 100 the result is exactly b.
void EGR_PointXX(int ax, int ay, int bx, int by, int f, int* x, int* y) {
    *x = ax + (bx - ax) * f / 100;
    *y = ay + (by - ay) * f / 100;
}

int GM() {
    if (MFrame == -1) {
        k_wait(0);
        // Off unless the value matches exactly; the answer is kept, so later changes to MFRAME
        // have no effect.
        MFrame = 0;
        char value[kTextBytes] = {};
        TokGet("MFRAME", value);
        if (std::strcmp(value, "YES") == 0) MFrame = 1;
    }
    return MFrame;
}
