#pragma once
// The widget toolkit: numbered objects in trees, drawn straight on the
// screen, with a polling event loop and modal dialogs. Handle 1 is the main
// window's root plate; 0 means no object.
#include <cstdint>

#include "pc/grx.h"

// --- object table -----------------------------------------------------------

// An object's function, called with (handle, kind).
using GuiFunc = int (*)(int handle, int kind);

// Classes.
constexpr int32_t kClassPlate = 1;
constexpr int32_t kClassButton = 2;
constexpr int32_t kClassText = 3;
constexpr int32_t kClassDraw = 4;
constexpr int32_t kClassIcon = 5;
constexpr int32_t kClassList = 6;
constexpr int32_t kClassScroll = 7;
constexpr int32_t kClassDrawButton = 8;
constexpr int32_t kClassLineEdit = 50;
constexpr int32_t kClassDialog = 60;
constexpr int32_t kClassPullDown = 70;
constexpr int32_t kClassMenuBar = 71;
constexpr int32_t kClassMenuItem = 72;

// Kinds passed to an object's function.
constexpr int kKindDraw = 1;
constexpr int kKindActivated = 2;
constexpr int kKindCloseBox = 20;
constexpr int kKindTitleBar = 21;

constexpr int kObjSlots = 330;  // handles 1 to 329
constexpr int kTextBytes = 100;  // text field: at most 99 bytes and the terminator

struct GuiObject {
    int32_t mother;   // 0 attached to nothing, -1 an opened dialog
    int32_t klass;    // class number
    int32_t rmother;  // registered mother (pull-downs: the item they belong to)
    int32_t x1, y1, x2, y2;
    int32_t c1, c2, c3;  // palette indices
    char text[kTextBytes];
    GuiFunc func;
    void* uni;        // class data: an icon's bitmap, a list's rows
    GrContext* back;  // saved background of an open dialog or pull-down
    int32_t para1, para3, para2, para4;
    int32_t key;      // shortcut key code
    int32_t mx, my;   // pointer at the end of a draw-button press
};

// The table; slot 0 is never used. Every tree walk scans handles 2 to objmax.
extern GuiObject obj[kObjSlots];
extern int32_t objmax;

// Creates an object and returns its handle; past handle 329 it creates
// nothing and returns 0.
int GUI_Create(int32_t klass);
void GUI_Attach(int mother, int child);
// Creates an object of `klass` with the rectangle, attached to `mother`
// (to nothing when 0). Returns its handle, or 0 when the table is full.
int gui_create_at(int32_t klass, int mother, int x1, int y1, int x2, int y2);
int GUI_GetMother(int handle);
int GUI_GetRMother(int handle);
int GUI_GetClass(int handle);

void GUI_SetSize(int handle, int x1, int y1, int x2, int y2);
void GUI_GetSize(int handle, int* x1, int* y1, int* x2, int* y2);
void GUI_SetColor(int handle, int32_t c1, int32_t c2, int32_t c3);
void GUI_GetColor(int handle, int32_t* c1, int32_t* c2, int32_t* c3);
// Texts are cut at 99 bytes, list rows at 79, never inside a double-byte character.
void GUI_SetText(int handle, const char* text);
void GUI_GetText(int handle, char* buffer);
void GUI_SetFunc(int handle, GuiFunc func);
void GUI_SetUni(int handle, void* data);
// A row outside 0 to 49 is ignored.
void GUI_SetList(int handle, int row, const char* text);
void GUI_SetPara(int handle, int32_t p1, int32_t p2, int32_t p3, int32_t p4);
void GUI_GetPara(int handle, int32_t* p1, int32_t* p2, int32_t* p3, int32_t* p4);
void GUI_SetShortCutKey(int handle, int32_t key);
void GUI_GetMouseXY(int handle, int32_t* x, int32_t* y);

// Calls f(i) for every child i of object m (the handles 2 to objmax whose
// mother is m), in handle order. Handle 1 is never anybody's child.
template <class F>
void gui_for_each_child(int m, F f) {
    for (int i = 2; i <= objmax; ++i) {
        if (obj[i].mother == m) f(i);
    }
}

// --- event loop ------------------------------------------------------------

extern int32_t acc;           // handle chosen by the last hit or key test
extern int32_t ActEditor;     // the active line editor, 0 for none
extern int32_t SuperClassID;  // the current modal dialog, 0 for none

void GUI_Main();
void ___GUI_Main();
void SuperClassMain();
void GUI_Terminat();
void GUI_IntervalFunc(void (*function)());
// What the interval function's coming calls will do, so that the passes
// between them need not wake the host one by one. Without it the loop knows
// only that the passes before a call change nothing of their own.
struct IntervalOutlook {
    int32_t quiet_calls = 0;   // coming calls that change nothing on the screen
    bool frame_paced = false;  // the call after them draws what only a frame shows
    // As long as the drive answers as it did at the last poll, the coming
    // calls that change nothing on the screen, polls among them (none more
    // than quiet_calls when not above it); the screen changes by itself all
    // the same at `settled_change_us` on the machine's clock (the clock's
    // next second; UINT64_MAX: never), shown by the first poll whose call
    // comes then or later. A poll comes at every `calls_per_poll`-th call.
    int32_t settled_quiet_calls = 0;
    int32_t calls_per_poll = 1;
    uint64_t settled_change_us = UINT64_MAX;
};
void GUI_SetIntervalOutlook(IntervalOutlook (*function)());
// GUILOOP, the passes per interval call; below 1 (or absent) counts as 1.
void GUI_SetGUILoop();
int MouseWait(int* x, int* y);
void G_Hantei(int m, int x, int y);
void G_HanteiKey(int m, int key);
void G_Execute(int handle);
void G_ExecuteKey(int handle);

// The application's answer to the window being closed. It runs at the start
// of the next pass of the main or modal loop, never inside a drawing or a
// press that is being followed, so it may close dialogs and call GUI_Terminat.
void GUI_SetCloseFunc(void (*function)());
// The display's close handler once a close function is set: notes the
// request for the next pass.
void GUI_CloseRequest();

// --- drawing and presses ---------------------------------------------------

void GUI_Show(int handle);
void GI_Show(int handle);
// Shows the children of m in handle order.
void gui_show_children(int m);
void UserFrame(int x1, int y1, int x2, int y2, GrColor light, GrColor dark);
void GIN_Plate(int handle);
void GIN_Text(int handle);
void GIN_Draw(int handle);
void GIN_Icon(int handle);
void GIN_Bottum(int handle, int kind);
void GIN_Drawbutton(int handle, int kind);
// Calls the object's function with (handle, 2); returns its result, or the
// handle when it has none.
int GUI_ExeFunc(int handle);
// A button drawn pressed (its rings in its face colour, as while the left
// button holds it) or raised again. A press that comes without the pointer
// (a media key, the desktop's media controls) shows on screen this way.
void GUI_ShowPressed(int handle, bool pressed);
int bit8(int byte, int bit, int width);

// Follows a held left button until it is released (returns 1) or the pointer
// leaves the strict inside of the rectangle (returns 0); x and y receive the
// last pointer position.
int gui_follow_press(int x1, int y1, int x2, int y2, int* x, int* y);

// --- list and scroll -------------------------------------------------------

constexpr int kListRows = 50;
constexpr int kListRowBytes = 80;
constexpr int kListLineHeight = 18;

void GIN_List(int handle, int kind);
void GUI_ListScr(int handle, int direction);
void GIN_Scroll(int handle, int kind);
int GON_ScrPushCo(int handle, int x1, int y1, int x2, int y2, int step);
int GON_KeiSan(int a, int b, int c);

// --- line editor -----------------------------------------------------------

void GIN_LineEdit(int handle, int kind);
void GUI_ActEdit(int handle);
void te_brank(int handle);
void TE_strdel(char* text, int n);
void TE_strins(char* text, int byte, int n);

// --- dialogs ---------------------------------------------------------------

constexpr int kDialogStack = 100;

void GIN_DIALOG(int handle, int kind);
void GON_DialogAct(int handle, int kind);
void GON_SuperClassInit();
// Pushes the dialog; a full stack opens nothing and answers false.
bool GON_SuperClassAdd(int handle);
int GON_SuperClassDel();
void GON_ShowSuperClass();
void GUI_Erase(int handle);

// The saved-background slot shared by dialogs and pull-downs: saving copies
// the screen under the object's rectangle into a new context (nothing when
// one is saved already); restoring puts the whole context back at (x1, y1)
// and frees it.
void gui_save_background(int handle);
void gui_restore_background(int handle);
