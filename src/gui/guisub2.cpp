// Dragging a scroll's thumb: the pointer is held to the track while the
// thumb's outline follows it, and the position is worked out at the release.
#include "gui/guisub2.h"

#include "gui/gui.h"

namespace {

constexpr GrColor kFace = 14;

void thumb_outline(const GuiObject& o, int top, int thumb, GrColor light, GrColor dark) {
    UserFrame(o.x1 + 1, top, o.x2 - 1, top + thumb, light, dark);
}

}  // namespace

int GON_ScrDragV(int handle) {
    GuiObject& o = obj[handle];
    const ScrollGeometry g = gui_scroll_geometry(handle);
    int x = 0;
    int y = 0;
    MouseWait(&x, &y);
    const int thumb_top = o.y1 + 18 + g.offset;
    if (!(thumb_top < y && y < thumb_top + g.thumb)) return 0;
    const int grip = y - thumb_top;
    GrFilledBox(o.x1 + 1, o.y1 + 18, o.x2 - 1, o.y2 - 18, kFace);
    MouseSetLimits(x, o.y1 + 18 + grip, x, o.y2 - 18 - g.thumb + grip);
    bool drawn = false;
    int drawn_y = 0;
    while (MouseWait(&x, &y) != 0) {
        if (drawn && y == drawn_y) continue;
        if (drawn) thumb_outline(o, drawn_y - grip, g.thumb, kFace, kFace);
        thumb_outline(o, y - grip, g.thumb, 15, 13);
        drawn = true;
        drawn_y = y;
    }
    if (drawn) thumb_outline(o, drawn_y - grip, g.thumb, kFace, kFace);
    thumb_outline(o, y - grip, g.thumb, 15, 13);
    o.para1 = GON_KeiSan(g.length, y - 18 - o.y1 - grip, o.para2);
    MouseSetLimits(0, 0, GrMaxX(), GrMaxY());
    return GUI_ExeFunc(handle);
}
