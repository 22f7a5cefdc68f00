/*
 * A press returns only after ColorSwap has run its whole fade, since PushCC calls it directly.
 */
#include "look/ccange.h"

#include "base/main_window.h"
#include "gui/gui.h"
#include "look/color.h"

int32_t ID_CC_Bo = 0;

void CCangeInit() {
    ID_CC_Bo = GUI_Create(kClassButton);
    GUI_SetSize(ID_CC_Bo, 610, 40, 630, 60);
    GUI_SetFunc(ID_CC_Bo, PushCC);
    GUI_Attach(ID_base, ID_CC_Bo);
}

int PushCC(int, int) {
    ColorSwap();
    return 0;
}
