#pragma once
// The CD volume of the card's mixer: a narrow vertical slider at the main
// window's right edge, with a small plate above it whose colour (palette
// entry 2) is the volume as a shade of green.
#include <cstdint>

extern int32_t ID_SBvol_plate;
extern int32_t ID_SBvol_scr;
extern int32_t ID_SBvol_p;

// Builds the control, its slider placed by the mixer's CD volume; called once
// at start-up right after in_sb, only when SB is "YES".
void SBcInit();
// The slider's function, called with the slider's handle after every change
// of its position (the kind is ignored): writes the position's volume to the
// mixer and shows it in palette entry 2.
int vfunc(int handle, int kind);

// The CD volume for the desktop's media controls, in the slider's steps:
// 0 (the bottom, silent) to kVolumeLevels - 1 (the top, loudest), where the
// slider stands; -1 when the control does not exist (SB is not "YES").
constexpr int kVolumeLevels = 32;
int SBcLevel();
// Moves the slider to `level` (clamped to the steps) as the user would:
// the slider is drawn there and its function writes the mixer. Nothing
// when the control does not exist.
void SBcSetLevel(int level);

// Mixer access at the card's base port: index to base + 4, data at base + 5.
void sb_writemixer(int reg, int value);
int sb_readmixer(int reg);
// Both CD channels (36h, then 37h) get the value.
void sb_cd_vol(int value);
// The CD volume as the mixer reads it back (the left channel stands for both).
int get_sb_cd_vol();
