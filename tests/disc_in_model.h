#pragma once
// The drive at start-up and at its first poll, as the player sees them: the
// drive fixed, the three cached answers taken, the disc read into the model.
#include "cd/cdplay.h"
#include "pc/cdrom.h"
#include "player/cdlist.h"

inline void read_disc_into_model() {
    cdrom_boot();
    CD_GetVer();
    CD_DrvSet();
    CD_GetDiskInfoSetBuf();
    CD_LocateSetBuf();
    CD_ChkDriveSetBuf();
    CDL_Set();
}
