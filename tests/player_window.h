#pragma once
// The machine with a disc in the drive and the player's whole window, built
// as the player builds it, and drawn.
#include <cstdint>
#include <cstdlib>

#include "app/velcora.h"
#include "cd/cdplay.h"
#include "gui/gui.h"
#include "look/color.h"
#include "pc/cdrom.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "player/cdctrl.h"
#include "player/remote.h"

// `cd` as VELCORA_CD takes it.
inline void boot_player_window(const char* cd) {
    setenv("VELCORA_CD", cd, 1);
    setenv("VELCORA_AUDIO", "off", 1);
    machine_boot_for_tests();
    cdrom_boot();
    GrSetMode(GR_width_height_graphics, 640, 480);
    ColorSet();
    CD_GetVer();
    CD_DrvSet();
    build_main_window();
    GUI_Show(ID_base);
    remote_attach_to_machine();
}
