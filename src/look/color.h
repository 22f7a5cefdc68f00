#pragma once
// The user interface's 16 colours: the colour table loaded from color.set,
// the fades between black, half and full brightness, and the rotation of
// the colour components.

constexpr int kUiColors = 16;

// All 16 hardware entries black, color.set loaded into the table (a missing
// file leaves it black), the short delay calibrated.
void ColorSet();
// The opening fade: from black up to half brightness (127/255).
void ColorNomal();
// Full to half brightness (128/255): the disc has gone.
void ColorDark();
// Half to full brightness: a disc has arrived.
void ColorUnDark();
// Rotates the components of every table entry, then fades half to full.
void ColorSwap();
// Write and read one table entry (components 0 to 255).
void _SetColor(int index, int red, int green, int blue);
void _GetColor(int index, int* red, int* green, int* blue);
// Rotates one entry: the new (red, green, blue) is the old (blue, red, green).
void _cswap(int index);
// The fade step: 1 when PAL is "YES", otherwise 127. Read at every step.
int palef();
