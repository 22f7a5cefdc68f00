#pragma once
// Pull-down menus: a bar (class 71) of items (class 72), each item with an
// optional pull-down (class 70) registered to it, cascading to the right
// from items inside pull-downs. Worked with the mouse only.

// Lays out the bar's items side by side from its top-left corner and shows
// them.
void GIN_MenuX(int bar);
// Kind 1 shows the pull-down under (or beside) the item it is attached to;
// kind 10 erases it.
void GIN_MenuY(int pulldown, int kind);
// Kind 1 draws the item, kind 2 follows a press on it.
void GIN_MenuItem(int item, int kind);

// The item's attached (open) pull-down, or 0 when none is attached.
int GON_FindMenu(int item);
// The pull-down registered to the item, open or not, or 0 when it has none.
int GON_FindRMenu(int item);
// 1 when the item the pull-down is registered to lies in a pull-down itself
// (the pull-down cascades to the right), else 0.
int GON_MenuLocate(int pulldown);
// The pull-down's width: 8 pixels a byte of its longest item text, plus 30.
int getmaxlen(int pulldown);
// Saves the screen under the pull-down (once) and draws its frame and face.
void GON_ShowMenu(int pulldown);
// Puts the saved screen back and frees it; nothing when none is saved.
void GON_EraseMenu(int pulldown);
// Attaches the item's registered pull-downs to it (they become visible to
// the toolkit's tree walks); GON_M_unatt detaches the attached one.
void GON_M_att(int item);
void GON_M_unatt(int item);
// Passes a press at (x, y) to the item of the item's open pull-down whose
// rectangle strictly holds it; nothing when none does.
void GON_MenuIf(int item, int x, int y);
// 1 when (x, y) lies inside the item's open pull-down (edges included), else 0.
int tmenu(int item, int x, int y);
