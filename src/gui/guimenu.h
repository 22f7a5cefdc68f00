#pragma once
// Pull-down menus: a bar (class 71) of items (class 72), each item with an
// optional pull-down (class 70) registered to it, cascading to the right
// from items inside pull-downs. Worked with the mouse only.

void GIN_MenuX(int bar);
// Kind 1 shows the pull-down under (or beside) the item it is attached to;
// kind 10 erases it.
void GIN_MenuY(int pulldown, int kind);
// Kind 1 draws the item, kind 2 follows a press on it.
void GIN_MenuItem(int item, int kind);

int GON_FindMenu(int item);
int GON_FindRMenu(int item);
int GON_MenuLocate(int pulldown);
int getmaxlen(int pulldown);
void GON_ShowMenu(int pulldown);
void GON_EraseMenu(int pulldown);
void GON_M_att(int item);
void GON_M_unatt(int item);
void GON_MenuIf(int item, int x, int y);
int tmenu(int item, int x, int y);
