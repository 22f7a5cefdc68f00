// Drawing by class, the bevel primitive, and the simple classes: plate,
// button, text, draw area, icon and draw-button.
#include "gui/gui.h"
#include "gui/guimenu.h"
#include "gui/kanji.h"

namespace {

// GI_Show picks the drawing routine by class, and the container classes paint themselves first and
// then their children, which come back through GI_Show, so a whole tree is drawn from its root.
// Buttons and draw-buttons also take kind 2 for a mouse press and kind 3 for a shortcut key, and
// both end in the object's handler. Mouse presses share gui_follow_press, which polls until the
// button is released or the pointer leaves.
constexpr int kIconSize = 32;
constexpr int kIconRowBytes = 4;
constexpr int32_t kShadowColor = 13;

// The two bevel rings of a button, one and two pixels inside its outline.
void button_rings(const GuiObject& o, int32_t light, int32_t dark) {
    UserFrame(o.x1 + 1, o.y1 + 1, o.x2 - 1, o.y2 - 1, light, dark);
    UserFrame(o.x1 + 2, o.y1 + 2, o.x2 - 2, o.y2 - 2, light, dark);
}

void draw_button(int handle) {
    const GuiObject& o = obj[handle];
    // A black outline with open corners.
    GrLine(o.x1 + 1, o.y1, o.x2 - 1, o.y1, 0);
    GrLine(o.x1 + 1, o.y2, o.x2 - 1, o.y2, 0);
    GrLine(o.x1, o.y1 + 1, o.x1, o.y2 - 1, 0);
    GrLine(o.x2, o.y1 + 1, o.x2, o.y2 - 1, 0);
    button_rings(o, 15, 13);
    // The outline and two rings use up three pixels a side: for x from 10 to 50 they take 10 to 12
    // and 48 to 50, and the face fills 13 to 47.
    GrFilledBox(o.x1 + 3, o.y1 + 3, o.x2 - 3, o.y2 - 3, o.c1);
    gui_show_children(handle);
}

void press_button(int handle) {
    const GuiObject& o = obj[handle];
    GUI_ShowPressed(handle, true);
    int x = 0;
    int y = 0;
    const int counts = gui_follow_press(o.x1, o.y1, o.x2, o.y2, &x, &y);
    // The button is raised again before the handler runs, since the handler may erase or redraw
    // this part of the screen.
    GUI_ShowPressed(handle, false);
    if (counts != 0 && o.func != nullptr) o.func(handle, kKindActivated);
}

void press_drawbutton(int handle) {
    GuiObject& o = obj[handle];
    int x = 0;
    int y = 0;
    if (gui_follow_press(o.x1, o.y1, o.x2, o.y2, &x, &y) == 0) return;
    // Stored before the call so that the handler can read the point with GUI_GetMouseXY. A press
    // that left the area keeps the old values.
    o.mx = x;
    o.my = y;
    if (o.func != nullptr) o.func(handle, kKindActivated);
}

}  // namespace

void GUI_Show(int handle) {
    GI_Show(handle);
    // Object 1 is the root of the main window; painting it covers the open dialogs, so they are
    // drawn again on top.
    if (handle == 1) GON_ShowSuperClass();
}

void GI_Show(int handle) {
    switch (obj[handle].klass) {
    case kClassPlate: GIN_Plate(handle); break;
    case kClassButton: GIN_Bottum(handle, 1); break;
    case kClassText: GIN_Text(handle); break;
    case kClassDraw: GIN_Draw(handle); break;
    case kClassIcon: GIN_Icon(handle); break;
    case kClassList: GIN_List(handle, 1); break;
    case kClassScroll: GIN_Scroll(handle, 1); break;
    case kClassDrawButton: GIN_Drawbutton(handle, 1); break;
    case kClassLineEdit: GIN_LineEdit(handle, 1); break;
    case kClassDialog: GIN_DIALOG(handle, 1); break;
    case kClassPullDown: GIN_MenuY(handle, 1); break;
    case kClassMenuBar: GIN_MenuX(handle); break;
    case kClassMenuItem: GIN_MenuItem(handle, 1); break;
    default: break;
    }
}

void gui_show_children(int m) {
    gui_for_each_child(m, [](int child) { GI_Show(child); });
}

void UserFrame(int x1, int y1, int x2, int y2, GrColor light, GrColor dark) {
    // The colours go interior, top, right, bottom, left, and GrNOCOLOR leaves the inside
    // untouched. Swapping light and dark makes the frame look sunken.
    const GrFBoxColors colors{GrNOCOLOR, light, dark, dark, light};
    // GrFramedBox puts its border outside the given box, so shrinking by one pixel lands the ring
    // exactly on x1..x2 and y1..y2.
    GrFramedBox(x1 + 1, y1 + 1, x2 - 1, y2 - 1, 1, &colors);
}

void GIN_Plate(int handle) {
    const GuiObject& o = obj[handle];
    UserFrame(o.x1, o.y1, o.x2, o.y2, o.c2, o.c3);
    GrFilledBox(o.x1 + 1, o.y1 + 1, o.x2 - 1, o.y2 - 1, o.c1);
    gui_show_children(handle);
}

void GIN_Text(int handle) {
    const GuiObject& o = obj[handle];
    kGrTextXY(o.x1, o.y1, o.text, o.c1, GrNOCOLOR);
    gui_show_children(handle);
}

void GIN_Draw(int handle) {
    const GuiObject& o = obj[handle];
    if (o.func != nullptr) o.func(handle, kKindDraw);
    gui_show_children(handle);
}

void GIN_Icon(int handle) {
    const GuiObject& o = obj[handle];
    const auto* bits = static_cast<const unsigned char*>(o.uni);
    if (bits == nullptr) return;
    MouseEraseCursor();
    for (int r = 0; r < kIconSize; ++r) {
        for (int b = 0; b < kIconRowBytes; ++b) {
            const int byte = bits[r * kIconRowBytes + b];
            for (int j = 0; j < 8; ++j) {
                // The highest bit is the leftmost pixel: a byte of 0x80 in column b = 1 sets only
                // x1 + 8.
                if (bit8(byte, 7 - j, 1) == 0) continue;
                const int x = o.x1 + 8 * b + j;
                GrPlot(x, o.y1 + r, o.c1);
                // The shadow falls one row down, and that row is plotted later, so set pixels
                // there paint over it. It makes the icon 33 pixels wide and high.
                GrPlot(x + 1, o.y1 + r + 1, kShadowColor);
            }
        }
    }
    MouseDisplayCursor();
}

void GIN_Bottum(int handle, int kind) {
    if (kind == 1) draw_button(handle);
    else if (kind == 2) press_button(handle);
    else if (kind == 3) GUI_ExeFunc(handle);
}

void GIN_Drawbutton(int handle, int kind) {
    // A draw-button has no look of its own; only its children are visible.
    if (kind == 1) gui_show_children(handle);
    else if (kind == 2) press_drawbutton(handle);
    else if (kind == 3) GUI_ExeFunc(handle);
}

int GUI_ExeFunc(int handle) {
    const GuiFunc func = obj[handle].func;
    // Without a handler the result is the object's own handle.
    if (func == nullptr) return handle;
    return func(handle, kKindActivated);
}

void GUI_ShowPressed(int handle, bool pressed) {
    const GuiObject& o = obj[handle];
    // Painting both rings in the face colour flattens the bevel, which is the pressed look.
    if (pressed) button_rings(o, o.c1, o.c1);
    else button_rings(o, 15, 13);
}

// Takes `width` bits whose highest is number `bit`: bit8(0xB4, 5, 3) shifts right by 3 and masks
// with 7, giving 6.
int bit8(int byte, int bit, int width) { return (byte >> (bit - width + 1)) & ((1 << width) - 1); }

int gui_follow_press(int x1, int y1, int x2, int y2, int* x, int* y) {
    for (;;) {
        // Release is tested before position, so the poll that reports it counts as a click. While
        // the button is held, a point on the border itself already counts as outside.
        if (MouseWait(x, y) == 0) return 1;
        if (!(x1 < *x && *x < x2 && y1 < *y && *y < y2)) return 0;
    }
}
