// The object table: creation, attaching and the field accessors.
#include <cstring>

#include "gui/gui.h"
#include "gui/kanji.h"

// Objects live in one fixed table and are named by their index, with 0 meaning no object.
// GUI_Create takes the next slot, the setters fill it in, and GUI_Attach links it to a mother or,
// for a dialog, opens or closes it through the dialog stack. The setters only store values, so a
// change shows when the object is next drawn.
GuiObject obj[kObjSlots];
int32_t objmax = 0;

namespace {

constexpr int kTextLimit = kTextBytes - 1;
constexpr int kRowLimit = kListRowBytes - 1;

// For a dialog `mother` is only a switch: 0 closes the newest open dialog, whatever `dialog` says,
// and another value opens this one.
void attach_dialog(int mother, int dialog) {
    if (mother == 0) {
        SuperClassID = GON_SuperClassDel();
        return;
    }
    // A full stack opens nothing: the dialog stays closed and the loops go on as before.
    if (!GON_SuperClassAdd(dialog)) return;
    SuperClassID = dialog;
    // -1 is no handle, so an open dialog is nobody's child; the modal loop reaches it through
    // SuperClassID.
    obj[dialog].mother = -1;
}

// Copies at most `limit` bytes of `src` into `dst`, stopping before a
// double-byte character that would not fit whole.
void copy_text(char* dst, const char* src, int limit) {
    // `dst` needs limit + 1 bytes for the terminator. With a limit of 99 and 98 bytes copied, a
    // double-byte character would need 100, so the text ends at 98.
    int n = 0;
    while (src[n] != '\0' && n < limit) {
        const bool lead = iskanji(static_cast<unsigned char>(src[n]));
        if (lead && src[n + 1] != '\0') {
            if (n + 2 > limit) break;
            dst[n] = src[n];
            dst[n + 1] = src[n + 1];
            n += 2;
        } else {
            dst[n] = src[n];
            ++n;
        }
    }
    dst[n] = '\0';
}

}  // namespace

int GUI_Create(int32_t klass) {
    // The table is full: nothing is created, and 0 (no object) tells the caller.
    if (objmax + 1 >= kObjSlots) return 0;
    const int handle = ++objmax;
    GuiObject& o = obj[handle];
    o = GuiObject{};
    o.klass = klass;
    o.c1 = 14;
    o.c2 = 15;
    o.c3 = 13;
    if (klass == kClassList) {
        // -1 matches no row, so a new list shows no selection. The zeroed block makes its rows
        // empty strings.
        o.para4 = -1;
        o.uni = new char[kListRows * kListRowBytes]();
    }
    return handle;
}

void GUI_Attach(int mother, int child) {
    GuiObject& c = obj[child];
    if (c.klass == kClassDialog) {
        attach_dialog(mother, child);
    } else if (mother != 0 && obj[mother].klass == kClassMenuItem && c.klass == kClassPullDown) {
        // The menu item is kept in `rmother` instead, so the pull-down does not count as the
        // item's child.
        c.mother = 0;
        c.rmother = mother;
    } else {
        c.mother = mother;
    }
}

int GUI_GetMother(int handle) { return obj[handle].mother; }
int GUI_GetRMother(int handle) { return obj[handle].rmother; }
int GUI_GetClass(int handle) { return obj[handle].klass; }

void GUI_SetSize(int handle, int x1, int y1, int x2, int y2) {
    GuiObject& o = obj[handle];
    o.x1 = x1;
    o.y1 = y1;
    o.x2 = x2;
    o.y2 = y2;
}

void GUI_GetSize(int handle, int* x1, int* y1, int* x2, int* y2) {
    const GuiObject& o = obj[handle];
    *x1 = o.x1;
    *y1 = o.y1;
    *x2 = o.x2;
    *y2 = o.y2;
}

void GUI_SetColor(int handle, int32_t c1, int32_t c2, int32_t c3) {
    GuiObject& o = obj[handle];
    o.c1 = c1;
    o.c2 = c2;
    o.c3 = c3;
}

void GUI_GetColor(int handle, int32_t* c1, int32_t* c2, int32_t* c3) {
    const GuiObject& o = obj[handle];
    *c1 = o.c1;
    *c2 = o.c2;
    *c3 = o.c3;
}

void GUI_SetText(int handle, const char* text) { copy_text(obj[handle].text, text, kTextLimit); }

// Copies up to the terminator, so a buffer sized for the text that was set is enough.
void GUI_GetText(int handle, char* buffer) {
    const char* text = obj[handle].text;
    std::memcpy(buffer, text, std::strlen(text) + 1);
}

void GUI_SetFunc(int handle, GuiFunc func) { obj[handle].func = func; }

// Only the pointer is stored, and GIN_Icon reads through it at each draw, so the data must outlive
// the object's use.
void GUI_SetUni(int handle, void* data) { obj[handle].uni = data; }

void GUI_SetList(int handle, int row, const char* text) {
    if (row < 0 || row >= kListRows) return;
    char* rows = static_cast<char*>(obj[handle].uni);
    copy_text(rows + row * kListRowBytes, text, kRowLimit);
}

// The class decides the meaning. A list takes first shown row, row count, visible lines and
// selected row; a scroll takes position, total and page.
void GUI_SetPara(int handle, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
    GuiObject& o = obj[handle];
    o.para1 = p1;
    o.para2 = p2;
    o.para3 = p3;
    o.para4 = p4;
}

void GUI_GetPara(int handle, int32_t* p1, int32_t* p2, int32_t* p3, int32_t* p4) {
    const GuiObject& o = obj[handle];
    *p1 = o.para1;
    *p2 = o.para2;
    *p3 = o.para3;
    *p4 = o.para4;
}

// G_HanteiKey compares this with the code from getkey, and only for buttons and draw-buttons.
void GUI_SetShortCutKey(int handle, int32_t key) { obj[handle].key = key; }

void GUI_GetMouseXY(int handle, int32_t* x, int32_t* y) {
    *x = obj[handle].mx;
    *y = obj[handle].my;
}

int gui_create_at(int32_t klass, int mother, int x1, int y1, int x2, int y2) {
    const int handle = GUI_Create(klass);
    if (handle == 0) return 0;
    GUI_SetSize(handle, x1, y1, x2, y2);
    // Mother 0 must not reach GUI_Attach: for a dialog that would close the newest open one.
    if (mother != 0) GUI_Attach(mother, handle);
    return handle;
}
