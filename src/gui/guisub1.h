#pragma once
// Dragging and the window effects of dialogs: the close box press, the drag
// by an exclusive-or outline, moving a tree, and the frame animations that
// MFRAME switches on.

// Follows a press on a close box: -1 when the pointer is not strictly
// inside, 1 when released inside, 0 when it left while held.
int GON_PushCoButton(int x1, int y1, int x2, int y2);
void GON_Drag(int handle);
// Moves the object's top left corner to (x, y), its whole tree with it.
void GUI_SetMove(int handle, int x, int y);
void GOI_Setm(int handle);

void GON_DialogFopen(int handle);
void GON_DialogFclose(int handle);
void GON_DialogFmove(int handle, int x, int y);
// Glides the pointer to (x, y) in 100 short steps.
void GON_MouseNyan(int x, int y);
// The point f per cent of the way from a to b (truncating).
void EGR_PointXX(int ax, int ay, int bx, int by, int f, int* x, int* y);
// 1 when MFRAME is "YES"; read (and the short delay calibrated) on the first call.
int GM();
