#pragma once
// Text output in Shift-JIS: 8 x 16 half-width and 16 x 16 full-width cells,
// glyphs fetched from the DOS/V font service as each is drawn.
#include "pc/grx.h"

// Draws `text` with its first cell's top left at (x, y). `background` may be
// GrNOCOLOR (transparent). Returns the extender's error code when the font
// service cannot be reached, else 0.
int kGrTextXY(int x, int y, const char* text, GrColor color, GrColor background);
int ___kGrTextXY(int x, int y, const char* text, GrColor color, GrColor background);
// 1 when the byte (as unsigned) is a Shift-JIS lead byte (81h-9Fh, E0h-FCh).
int iskanji(int byte);
