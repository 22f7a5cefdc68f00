#pragma once
// The player's outermost frame: the main window's fixed objects, the order
// in which every panel is built, the run of the event loop and the shutdown.
#include "base/main_window.h"

// Builds the main window, runs the event loop, shuts down; returns with the
// screen back in text mode. The result carries no meaning (0).
int velcora();
// Empties the dialog stack, creates the fixed objects, lets every panel build
// its objects in their order and installs the interval function; draws nothing.
void build_main_window();
// The banner: fades in and out in palette entry 15 while the rest is black.
void opening();
// The Exit button's function (also the Esc key and closing the window):
// asks the event loop to end. Both arguments are ignored.
int Pushexit(int handle, int kind);
// A close asked from outside the program (a termination signal): the Exit
// path at the start of the event loop's next pass, without the closing
// effect, so the program saves, restores the screen and ends at once.
// Outside the event loop (start-up, the closing effect) nothing is left to
// save, and the program ends with status 0 there and then.
void velcora_close_at_once();
