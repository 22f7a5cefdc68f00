// The toolkit demo: one window with every class of the toolkit, a modal
// dialog with a line editor, a second dialog over it, and a menu bar with
// pull-downs and a three-level cascade. Esc (the Exit button's shortcut) or
// closing the window ends it with status 0.
#include <cstdio>
#include <cstring>

#include "base/tok.h"
#include "gui/gui.h"
#include "gui/guimenu.h"
#include "gui/icons.h"
#include "gui/mopat.h"
#include "pc/dosfs.h"
#include "pc/grx.h"
#include "pc/machine.h"

namespace {

// The list's row count and the rows it shows at once. build_list gives both numbers to the list
// and to its scroll, so a scroll position can be used directly as the list's top row.
constexpr int kRows = 40;
constexpr int kVisibleLines = 10;

// These handles are 0 until the build functions fill them in. They live outside the functions
// because a callback receives only a handle and a kind, while most of the work here is done on
// some other object.
int ID_status = 0;
int ID_status_plate = 0;
int ID_list = 0;
int ID_scroll = 0;
int ID_dialog = 0;
int ID_editor = 0;
int ID_dialog2 = 0;
int ID_drawbutton = 0;

struct Rgb {
    int r, g, b;
};
// The demo's own colours for indices 0 to 15.
constexpr Rgb kPalette[16] = {
    {0, 0, 0},       {24, 40, 140},  {0, 150, 60},    {0, 120, 160},
    {190, 30, 30},   {150, 40, 150}, {170, 100, 20},  {176, 176, 176},
    {88, 88, 88},    {80, 110, 255}, {90, 230, 90},   {90, 230, 230},
    {210, 60, 60},   {70, 72, 92},   {140, 150, 172}, {255, 255, 255},
};

void set_palette() {
    for (int i = 0; i < 16; ++i) GrSetColor(i, kPalette[i].r, kPalette[i].g, kPalette[i].b);
}

// The text goes into ID_status, but it is the plate holding it that is shown, so the background is
// drawn again along with the new line.
void say(const char* text) {
    GUI_SetText(ID_status, text);
    GUI_Show(ID_status_plate);
}

// The box is given as a single point, so only x and y place the text. The handle is returned for
// callers such as build_window, which keeps the status line's.
int make_text(int mother, int x, int y, const char* text, int color) {
    const int handle = gui_create_at(kClassText, mother, x, y, x, y);
    GUI_SetText(handle, text);
    GUI_SetColor(handle, color, 15, 13);
    return handle;
}

// The label is a child of the button, 8 pixels in and centred on a text height of 15: a button
// from y 236 to 262 puts it at 236 + (26 - 15) / 2 = 241. With a null label no text is made, which
// leaves room for an icon.
int make_button(int mother, int x1, int y1, int x2, int y2, const char* label, GuiFunc func) {
    const int handle = gui_create_at(kClassButton, mother, x1, y1, x2, y2);
    GUI_SetFunc(handle, func);
    if (label != nullptr) make_text(handle, x1 + 8, y1 + (y2 - y1 - 15) / 2, label, 0);
    return handle;
}

// --- dialogs -----------------------------------------------------------

void close_dialog(int dialog) {
    // Attaching to 0 takes the dialog off the window but does not destroy it, so its handle stays
    // good and open_dialog or open_dialog2 can attach it again.
    GUI_Attach(0, dialog);
    GUI_Erase(dialog);
}

// Serves both the "Dialog..." button and the menu's "Open dialog..." item. The dialog was built at
// start-up; opening it means hanging it on handle 1, the main window, and giving the keys to its
// editor before it is shown.
int open_dialog(int handle, int) {
    GUI_Attach(1, ID_dialog);
    GUI_ActEdit(ID_editor);
    GUI_Show(ID_dialog);
    say("The dialog is open: type, Enter, then Enter again for O.K.");
    return handle;
}

int accept_dialog(int handle, int) {
    char typed[kTextBytes];
    // The text is copied out while the editor is still active; the editor is then released before
    // its dialog goes.
    GUI_GetText(ID_editor, typed);
    GUI_ActEdit(0);
    close_dialog(ID_dialog);
    char line[kTextBytes];
    std::snprintf(line, sizeof line, "Typed: %.80s", typed);
    say(line);
    return handle;
}

// The close box leaves by the same steps as O.K. but does not read the editor. Other kinds of
// event pass through without effect.
int dialog_event(int handle, int kind) {
    if (kind == kKindCloseBox) {
        GUI_ActEdit(0);
        close_dialog(ID_dialog);
        say("The dialog was closed by its close box");
    }
    return handle;
}

// The editor stays with the first dialog: the second takes the keys while open.
int open_dialog2(int handle, int) {
    GUI_ActEdit(0);
    GUI_Attach(1, ID_dialog2);
    GUI_Show(ID_dialog2);
    return handle;
}

// Undoes open_dialog2 in reverse: the second dialog goes first, then the first dialog's editor
// gets the keys back. The Close button and the close box both come through here, so neither can
// leave the editor without keys.
void close_second_dialog() {
    close_dialog(ID_dialog2);
    GUI_ActEdit(ID_editor);
}

int press_close2(int handle, int) {
    close_second_dialog();
    return handle;
}

int dialog2_event(int handle, int kind) {
    if (kind == kKindCloseBox) close_second_dialog();
    return handle;
}

// Both dialogs are created without being attached, so they stay off the window until opened. The
// children's coordinates are the window's, not the dialog's: the editor at x 136 lies 16 pixels
// inside a dialog that starts at 120.
void build_dialogs() {
    ID_dialog = GUI_Create(kClassDialog);
    GUI_SetSize(ID_dialog, 120, 130, 520, 290);
    GUI_SetText(ID_dialog, "Line editor");
    GUI_SetFunc(ID_dialog, dialog_event);
    make_text(ID_dialog, 136, 162, "Your name:", 0);
    ID_editor = gui_create_at(kClassLineEdit, ID_dialog, 136, 184, 464, 204);
    GUI_SetPara(ID_editor, 0, 0, 40, 0);
    const int ok = make_button(ID_dialog, 136, 236, 216, 262, "O.K.", accept_dialog);
    GUI_SetShortCutKey(ok, 13);
    make_button(ID_dialog, 232, 236, 336, 262, "More...", open_dialog2);

    ID_dialog2 = GUI_Create(kClassDialog);
    GUI_SetSize(ID_dialog2, 220, 200, 460, 320);
    GUI_SetText(ID_dialog2, "Second dialog");
    GUI_SetColor(ID_dialog2, 11, 15, 13);
    GUI_SetFunc(ID_dialog2, dialog2_event);
    make_text(ID_dialog2, 236, 232, "A dialog over a dialog", 0);
    const int close = make_button(ID_dialog2, 236, 270, 316, 296, "Close", press_close2);
    // Enter is also the shortcut of O.K. in the dialog beneath; here it belongs to the dialog on
    // top.
    GUI_SetShortCutKey(close, 13);
}

// --- the main window ---------------------------------------------------

int press_hello(int handle, int) {
    say("Hello from a button");
    return handle;
}

int press_stop(int handle, int) {
    say("The icon button was pressed");
    return handle;
}

int press_exit(int handle, int) {
    // Ends GUI_Main's loop; the mouse and the screen mode are put back by main afterwards, not
    // here.
    GUI_Terminat();
    return handle;
}

// Colour bars of the 16 interface colours.
int draw_bars(int handle, int kind) {
    if (kind != kKindDraw) return handle;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GUI_GetSize(handle, &x1, &y1, &x2, &y2);
    // Whole pixels per bar: the 312 columns from 320 to 631 give 19 each, so the last bar ends at
    // 623 and the 8 columns after it are not painted.
    const int w = (x2 - x1 + 1) / 16;
    for (int i = 0; i < 16; ++i) GrFilledBox(x1 + i * w, y1, x1 + i * w + w - 1, y2, i);
    return handle;
}

int press_bars(int handle, int) {
    int32_t x = 0, y = 0;
    GUI_GetMouseXY(ID_drawbutton, &x, &y);
    char line[kTextBytes];
    std::snprintf(line, sizeof line, "Draw-button released at (%d, %d)", x, y);
    say(line);
    return handle;
}

int press_list(int handle, int) {
    int32_t top = 0, count = 0, visible = 0, selected = 0;
    GUI_GetPara(ID_list, &top, &count, &visible, &selected);
    char line[kTextBytes];
    std::snprintf(line, sizeof line, "List: row %d selected", selected);
    say(line);
    return handle;
}

// The scroll tells the list which row to show first; one row at a time
// moves the screen, a jump redraws the list.
int scroll_list(int handle, int) {
    int32_t position = 0, total = 0, page = 0, unused = 0;
    // The scroll's position is where the user wants the list; the list's own top is where it still
    // stands. Comparing them picks the cheapest redraw: from top 5, position 6 scrolls by 1,
    // position 20 takes the full redraw, and position 5 draws nothing.
    GUI_GetPara(ID_scroll, &position, &total, &page, &unused);
    int32_t top = 0, count = 0, visible = 0, selected = 0;
    GUI_GetPara(ID_list, &top, &count, &visible, &selected);
    if (position == top + 1 || position == top - 1) {
        GUI_ListScr(ID_list, position - top);
    } else if (position != top) {
        // Only the top row changes; count, visible rows and selection are written back as read, so
        // a jump keeps the selected row.
        GUI_SetPara(ID_list, position, count, visible, selected);
        GUI_Show(ID_list);
    }
    return handle;
}

void build_list(int base) {
    ID_list = gui_create_at(kClassList, base, 8, 170, 280, 170 + kListLineHeight * kVisibleLines);
    for (int row = 0; row < kRows; ++row) {
        char text[kListRowBytes];
        std::snprintf(text, sizeof text, "Row %02d of the list", row);
        GUI_SetList(ID_list, row, text);
    }
    // The selection starts at -1, no row, since rows count from 0.
    GUI_SetPara(ID_list, 0, kRows, kVisibleLines, -1);
    GUI_SetFunc(ID_list, press_list);
    ID_scroll = gui_create_at(kClassScroll, base, 282, 170, 300, 170 + kListLineHeight * kVisibleLines);
    GUI_SetPara(ID_scroll, 0, kRows, kVisibleLines, 0);
    GUI_SetFunc(ID_scroll, scroll_list);
}

// The plate created first here is the one the rest of the demo addresses as handle 1: main shows
// it, and the menus and dialogs are attached to it. Its handle is not returned, so creating
// another object ahead of it would break those calls.
void build_window() {
    const int base = GUI_Create(kClassPlate);
    GUI_SetSize(base, 0, 0, 639, 479);
    make_text(base, 400, 8, "Velcora toolkit demo", 1);

    const int buttons = gui_create_at(kClassPlate, base, 8, 36, 300, 150);
    GUI_SetColor(buttons, 7, 15, 13);
    make_text(buttons, 16, 40, "Buttons", 15);
    const int stop = make_button(buttons, 16, 62, 58, 104, nullptr, press_stop);
    // The icon is a child of the button, 5 pixels inside its corner, and stands in for the label.
    const int picture = gui_create_at(kClassIcon, stop, 21, 67, 21, 67);
    GUI_SetUni(picture, stopicon.data());
    GUI_SetColor(picture, 4, 15, 13);
    make_button(buttons, 70, 62, 150, 88, "Hello", press_hello);
    make_button(buttons, 160, 62, 290, 88, "Dialog...", open_dialog);
    const int exit = make_button(buttons, 70, 112, 150, 138, "Exit", press_exit);
    GUI_SetShortCutKey(exit, 27);

    const int bars = gui_create_at(kClassDraw, base, 320, 36, 631, 150);
    GUI_SetFunc(bars, draw_bars);
    // Covers exactly the rectangle of the bars, so a release anywhere on the picture reaches
    // press_bars.
    ID_drawbutton = gui_create_at(kClassDrawButton, bars, 320, 36, 631, 150);
    GUI_SetFunc(ID_drawbutton, press_bars);

    build_list(base);

    const int notes = gui_create_at(kClassPlate, base, 320, 170, 631, 350);
    GUI_SetColor(notes, 14, 13, 15);
    make_text(notes, 332, 180, "Esc ends the demo.", 0);
    make_text(notes, 332, 200, "The list follows its scroll.", 0);
    make_text(notes, 332, 220, "Dialogs move by their caption.", 0);
    make_text(notes, 332, 240, "Menus: File, Cascade, Help.", 0);

    ID_status_plate = gui_create_at(kClassPlate, base, 8, 448, 631, 471);
    GUI_SetColor(ID_status_plate, 0, 13, 15);
    ID_status = make_text(ID_status_plate, 14, 452, "Ready", 15);
}

// --- menus -------------------------------------------------------------

int menu_said(int handle, int) {
    char line[kTextBytes];
    // The caption is read from the object itself, so one function can serve many items; it relies
    // on being called with the item's own handle.
    std::snprintf(line, sizeof line, "Menu: %.80s", obj[handle].text);
    say(line);
    return handle;
}

// A null function is passed for items that only carry a pull-down. The returned handle is what
// make_pulldown hangs the next level on.
int make_item(int mother, const char* text, int32_t face, GuiFunc func) {
    const int item = GUI_Create(kClassMenuItem);
    GUI_SetText(item, text);
    GUI_SetColor(item, face, 15, 13);
    GUI_SetFunc(item, func);
    GUI_Attach(mother, item);
    return item;
}

int make_pulldown(int item) {
    const int pulldown = GUI_Create(kClassPullDown);
    GUI_Attach(item, pulldown);
    return pulldown;
}

void build_menus(int base) {
    const int bar = gui_create_at(kClassMenuBar, base, 8, 6, 8, 6);
    const int file = make_pulldown(make_item(bar, "File", 14, nullptr));
    make_item(file, "Open dialog...", 15, open_dialog);
    make_item(file, "", 15, nullptr);
    make_item(file, "Say hello", 15, press_hello);

    const int one = make_pulldown(make_item(bar, "Cascade", 14, nullptr));
    make_item(one, "Plain item", 15, menu_said);
    // Each level repeats the same pair: an item in the pull-down above, then a new pull-down
    // attached to that item.
    const int two = make_pulldown(make_item(one, "Level two", 15, nullptr));
    make_item(two, "Level two item", 15, menu_said);
    const int three = make_pulldown(make_item(two, "Level three", 15, nullptr));
    make_item(three, "Deep choice", 15, menu_said);
    make_item(three, "Other deep choice", 15, menu_said);

    const int help = make_pulldown(make_item(bar, "Help", 14, nullptr));
    make_item(help, "About", 15, menu_said);
    make_item(help, "Button-style item", 11, menu_said);
}

// The window's close button ends the demo from any state.
void on_close() {
    while (SuperClassID != 0) close_dialog(SuperClassID);
    // The loop above takes dialogs off without running their own functions, so the editor they
    // would have released is released here.
    GUI_ActEdit(0);
    GUI_Terminat();
}

}  // namespace

// The order matters: the graphics mode is set before the palette and the objects, the window is
// built before the menus that attach to it, and the first show waits until everything exists.
// GUI_Main then runs until press_exit or on_close ends it, and both ways out pass through the same
// clean-up.
int main() {
    machine_boot("guidemo");
    // Settings are optional for the demo (GUILOOP, MFRAME).
    if (dos_exists("Velcora.ini")) tokread();
    GrSetMode(GR_width_height_graphics, 640, 480);
    set_palette();
    MouseInit();
    GUI_SetMouseDrag();
    GON_SuperClassInit();
    build_window();
    build_menus(1);
    build_dialogs();
    GUI_SetCloseFunc(on_close);
    GUI_SetGUILoop();
    GUI_Show(1);
    MouseDisplayCursor();
    GUI_Main();
    MouseUnInit();
    GrSetMode(GR_default_text);
    return 0;
}
