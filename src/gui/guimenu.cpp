// Menus. A pull-down is part of a visible tree only while the press on its
// item is being followed; it saves the screen under itself while shown.
#include "gui/guimenu.h"

#include <algorithm>
#include <cstring>

#include "gui/gui.h"
#include "gui/kanji.h"

namespace {

// Runs menus by nesting one press loop inside another for each open level. Pressing an item
// attaches and shows its registered pull-down, and a press inside that pull-down starts the same
// loop again for the item hit there. A choice made at the innermost level goes into exe, which
// makes the outer loops return in turn, each level removing its own highlight and pull-down. The
// chosen item's function runs after the outermost press has cleaned up, so kai must rise and fall
// in pairs.
int32_t kai = 0;  // items whose press is in progress: the open cascade's depth
int32_t exe = 0;  // the chosen item, 0 while none

constexpr int32_t kCompact = 15;  // c1 of an item drawn in the pull-down style
constexpr int kCompactRow = 17;
constexpr int kButtonRow = 20;

// Bytes, not characters: a half-width character is one byte and 8 pixels, a full-width one two
// bytes and 16, so 8 pixels a byte fits both.
int text_bytes(const GuiObject& o) { return static_cast<int>(std::strlen(o.text)); }

bool compact(const GuiObject& o) { return o.c1 == kCompact; }

bool inside_inclusive(const GuiObject& o, int x, int y) {
    return o.x1 <= x && x <= o.x2 && o.y1 <= y && y <= o.y2;
}

bool inside_strictly(const GuiObject& o, int x, int y) { return o.x1 < x && x < o.x2 && o.y1 < y && y < o.y2; }

void draw_item(int item) {
    const GuiObject& o = obj[item];
    if (compact(o)) {
        // A compact item without text is a separator: two lines, and press_item ignores it.
        if (o.text[0] == '\0') {
            GrLine(o.x1 + 8, o.y1 + 7, o.x2 - 8, o.y1 + 7, o.c3);
            GrLine(o.x1 + 8, o.y1 + 8, o.x2 - 8, o.y1 + 8, o.c2);
            return;
        }
        kGrTextXY(o.x1 + 13, o.y1, o.text, 0, GrNOCOLOR);
        if (GON_FindRMenu(item) != 0) {
            GrLine(o.x2 - 9, o.y1 + 2, o.x2 - 9, o.y1 + 12, o.c2);
            GrLine(o.x2 - 9, o.y1 + 2, o.x2 - 4, o.y1 + 7, o.c2);
            GrLine(o.x2 - 9, o.y1 + 12, o.x2 - 4, o.y1 + 7, o.c3);
        }
        return;
    }
    UserFrame(o.x1, o.y1, o.x2, o.y2, o.c2, o.c3);
    UserFrame(o.x1 + 1, o.y1 + 1, o.x2 - 1, o.y2 - 1, o.c2, o.c3);
    GrFilledBox(o.x1 + 2, o.y1 + 2, o.x2 - 2, o.y2 - 2, o.c1);
    kGrTextXY(o.x1 + 23, o.y1 + 4, o.text, 0, GrNOCOLOR);
    GrLine(o.x1 + 5, o.y2 - 10, o.x1 + 15, o.y2 - 10, o.c3);
    GrLine(o.x1 + 5, o.y2 - 10, o.x1 + 10, o.y2 - 5, o.c3);
    GrLine(o.x1 + 15, o.y2 - 10, o.x1 + 10, o.y2 - 5, o.c2);
}

// The exclusive-or fill undoes itself when repeated, so a compact item needs exactly one
// unhighlight for each highlight.
void highlight(const GuiObject& o) {
    if (compact(o)) {
        GrFilledBox(o.x1, o.y1, o.x2, o.y2, GrXOR | 15);
        return;
    }
    GrBox(o.x1, o.y1, o.x2, o.y2, o.c1);
    GrBox(o.x1 + 1, o.y1 + 1, o.x2 - 1, o.y2 - 1, o.c1);
}

void unhighlight(const GuiObject& o) {
    if (compact(o)) {
        GrFilledBox(o.x1, o.y1, o.x2, o.y2, GrXOR | 15);
        return;
    }
    UserFrame(o.x1, o.y1, o.x2, o.y2, o.c2, o.c3);
    UserFrame(o.x1 + 1, o.y1 + 1, o.x2 - 1, o.y2 - 1, o.c2, o.c3);
}

// Lays out the pull-down's items below or beside its item and takes the
// rectangle that holds them.
void place_pulldown(int pulldown) {
    // The pull-down must be attached already, because its item is reached through mother.
    const GuiObject& item = obj[obj[pulldown].mother];
    const bool cascade = GON_MenuLocate(pulldown) == 1;
    const int x = cascade ? item.x2 + 1 : item.x1;
    const int y = cascade ? item.y1 - 2 : item.y2 + 1;
    int row = cascade ? item.y1 : item.y2 + 3;
    const int w = getmaxlen(pulldown);
    int last_end = row - 1;
    gui_for_each_child(pulldown, [&](int i) {
        GuiObject& o = obj[i];
        const int height = compact(o) ? kCompactRow : kButtonRow;
        // Two compact items below an item with y2 = 40 get the rows 43-59 and 60-76, and the frame
        // then spans 41 to 78.
        GUI_SetSize(i, x + 2, row, x + w - 2, row + height - 1);
        last_end = o.y2;
        row += height;
    });
    GUI_SetSize(pulldown, x, y, x + w, last_end + 2);
}

// Follows the pointer while an item's press lasts. Returns true when the
// press ended in a choice of this item.
bool follow_item_press(int item) {
    const GuiObject& o = obj[item];
    for (;;) {
        int x = 0;
        int y = 0;
        const int down = MouseWait(&x, &y);
        const bool open = GON_FindMenu(item) != 0;
        if (down != 0 && open) GON_MenuIf(item, x, y);
        // Tested right after the nested press: with a choice made the button is up, and the open
        // branch below would go on waiting.
        if (exe != 0) return false;
        if (open) {
            // An open menu survives a release anywhere; it closes when the button is down outside
            // both the item and its pull-down.
            if (inside_inclusive(o, x, y) || tmenu(item, x, y) != 0 || down == 0) continue;
            return false;
        }
        // Leaving is tested before the release, so letting go outside the item chooses nothing.
        if (!inside_inclusive(o, x, y)) return false;
        if (down == 0) return true;
    }
}

void press_item(int item) {
    const GuiObject& o = obj[item];
    if (o.text[0] == '\0') return;
    // exe keeps the previous choice after its function has run; left set, it would end the new
    // press at once.
    if (kai == 0) exe = 0;
    ++kai;
    highlight(o);
    // Attaching comes first, since GON_FindMenu, GIN_MenuY and place_pulldown all go by mother.
    GON_M_att(item);
    const int pulldown = GON_FindMenu(item);
    if (pulldown != 0) GIN_MenuY(pulldown, 1);
    const bool chosen = follow_item_press(item);
    unhighlight(o);
    const int open = GON_FindMenu(item);
    if (open != 0) {
        GIN_MenuY(open, 10);
        GON_M_unatt(item);
    }
    --kai;
    if (chosen && GON_FindRMenu(item) == 0) exe = item;
    // At depth 0 the nested levels have erased their pull-downs, so the function starts on the
    // restored screen.
    if (kai == 0 && exe != 0) GUI_ExeFunc(exe);
}

}  // namespace

void GIN_MenuX(int bar) {
    const GuiObject& b = obj[bar];
    int s = b.x1;
    gui_for_each_child(bar, [&](int i) {
        const int n = text_bytes(obj[i]);
        // With the bar at x1 = 0, texts of 4 and 6 bytes give items at 0-62 and 63-141.
        GUI_SetSize(i, s, b.y1, s + 8 * n + 30, b.y1 + 20);
        s += 8 * n + 31;
    });
    gui_show_children(bar);
}

void GIN_MenuY(int pulldown, int kind) {
    if (kind == 1) {
        if (obj[pulldown].mother <= 0) return;
        // The rectangle must be set before GON_ShowMenu saves the screen under it, and the face
        // filled before the items are drawn on it.
        place_pulldown(pulldown);
        GON_ShowMenu(pulldown);
        gui_show_children(pulldown);
    } else if (kind == 10) {
        GON_EraseMenu(pulldown);
    }
}

void GIN_MenuItem(int item, int kind) {
    if (kind == 1) draw_item(item);
    else if (kind == 2) press_item(item);
}

int GON_FindMenu(int item) {
    for (int i = 2; i <= objmax; ++i) {
        if (obj[i].mother == item) return i;
    }
    return 0;
}

int GON_FindRMenu(int item) {
    for (int i = 2; i <= objmax; ++i) {
        if (obj[i].rmother == item) return i;
    }
    return 0;
}

// Goes by rmother, so the answer is the same whether or not the pull-down is attached.
int GON_MenuLocate(int pulldown) {
    const int item = obj[pulldown].rmother;
    const int holder = obj[item].mother;
    return holder > 0 && obj[holder].klass == kClassPullDown ? 1 : 0;
}

int getmaxlen(int pulldown) {
    int longest = 0;
    gui_for_each_child(pulldown, [&](int i) { longest = std::max(longest, text_bytes(obj[i])); });
    return 8 * longest + 30;
}

void GON_ShowMenu(int pulldown) {
    gui_save_background(pulldown);
    const GuiObject& p = obj[pulldown];
    UserFrame(p.x1, p.y1, p.x2, p.y2, 15, 13);
    UserFrame(p.x1 + 1, p.y1 + 1, p.x2 - 1, p.y2 - 1, 15, 13);
    GrFilledBox(p.x1 + 2, p.y1 + 2, p.x2 - 2, p.y2 - 2, 14);
}

void GON_EraseMenu(int pulldown) { gui_restore_background(pulldown); }

void GON_M_att(int item) {
    for (int i = 2; i <= objmax; ++i) {
        if (obj[i].rmother == item) obj[i].mother = item;
    }
}

void GON_M_unatt(int item) {
    const int pulldown = GON_FindMenu(item);
    // rmother stays set, so the next press on the item can attach the pull-down again.
    if (pulldown != 0) obj[pulldown].mother = 0;
}

void GON_MenuIf(int item, int x, int y) {
    const int pulldown = GON_FindMenu(item);
    if (pulldown == 0) return;
    int target = 0;
    gui_for_each_child(pulldown, [&](int i) {
        if (target == 0 && inside_strictly(obj[i], x, y)) target = i;
    });
    // Pressed once the walk is over, because a press changes mother links in obj.
    if (target != 0) GIN_MenuItem(target, 2);
}

// Edges count here but not in GON_MenuIf, so a press on an item's border picks nothing yet keeps
// the menu open.
int tmenu(int item, int x, int y) {
    const int pulldown = GON_FindMenu(item);
    return pulldown != 0 && inside_inclusive(obj[pulldown], x, y) ? 1 : 0;
}
