#pragma once
// The program's mouse pointer: an arrow of 12 x 16 pixels.

constexpr int kPointerWidth = 12;
constexpr int kPointerHeight = 16;

// 0 transparent, 1 black (colour 0), 2 white (colour 15); row by row. The
// hot spot is column 1, row 1: the white pixel just inside the tip.
extern char ru[kPointerWidth * kPointerHeight];

// Builds the arrow and installs it as the pointer; when it cannot be built
// the previous pointer stays.
void GUI_SetMouseDrag();
