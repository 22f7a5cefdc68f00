#pragma once
// Seven-segment digits: each cell is drawn with one-pixel lines, lit
// segments in one colour and unlit ones in a dim colour, so a digit can be
// overwritten in place without clearing what lies under it.

// Value of a cell that draws a dash (the middle segment only).
constexpr int kDegiDash = -2;
// Value of a cell that draws a colon (two dots, nothing else touched).
constexpr int kDegiColon = -3;

// One cell at (x, y), spanning (x, y)-(x + size, y + 2 size). Values 0 to 9
// draw their digit, kDegiDash a dash, kDegiColon a colon; anything else a
// cell with every segment unlit.
void degital(int x, int y, int value, int lit, int unlit, int size);

// The characters of `text` as cells side by side, character i at
// x + i (size + 3); returns the length of the text.
int printdegi(int x, int y, const char* text, int lit, int unlit, int size);
