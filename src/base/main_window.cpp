/*
 * Defines the shared window handles, each 0 (no object) until start-up fills them.
 */
#include "base/main_window.h"

int32_t ID_base = 0;
int32_t ID_jaket = 0;
int32_t ID_Inge = 0;
int32_t ID_Exit_Button = 0;
int32_t ID_Exit_Text = 0;
int32_t ID_Word_Flame = 0;
int32_t ID_Word_Text = 0;
int32_t ID_Klogo_Plate = 0;
int32_t ID_Klogo_Draw = 0;
