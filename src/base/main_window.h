#pragma once
// The handles of the main window's nine fixed objects. The start-up creates
// them first, so they are 1 to 9 in this order; every panel attaches its
// objects to them. ID_base is the root of the window.
#include <cstdint>

extern int32_t ID_base;
extern int32_t ID_jaket;
extern int32_t ID_Inge;
extern int32_t ID_Exit_Button;
extern int32_t ID_Exit_Text;
extern int32_t ID_Word_Flame;
extern int32_t ID_Word_Text;
extern int32_t ID_Klogo_Plate;
extern int32_t ID_Klogo_Draw;
