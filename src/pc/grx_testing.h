#pragma once
// Tests read the screen back pixel by pixel.
#include "pc/grx.h"

// The colour at (x, y) of the screen.
GrColor GrPixel(int x, int y);
