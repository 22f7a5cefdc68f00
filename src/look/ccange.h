#pragma once
// The colour-change button of the main window.
#include <cstdint>

extern int32_t ID_CC_Bo;

// Builds the button at (610, 40)-(630, 60) on ID_base.
void CCangeInit();
// The button's function: rotates the colours. Both arguments are ignored.
int PushCC(int handle, int kind);
