#pragma once
// The control panel (play, skip, search, stop, pause, eject and loop
// buttons), the time display and the disc information display, and the
// player's interval function IntCD: the drive poll that drives the whole
// screen.
//
// A disc's road is one-way: drive -> request layer (its poll cache) -> disc
// model -> panels. The poll is the one place where the player calls up into
// the library (the lookup, the track list, the title panel, the lyrics line,
// the pictures) while the library calls down into the player's disc model
// and panels: that cycle is intended, and it lives here only.
#include <cstdint>

#include "gui/gui.h"

// The selected track: played by the play button, set to the current track
// while audio plays, changed by the skip buttons; -22 while no disc is in.
extern int32_t TrackSelect;
// The poll divider: the drive is polled on every CD_INFO_SHOW_LOOP-th call
// of IntCD (the configuration key CDINFO).
extern int32_t CD_INFO_SHOW_LOOP;

// The panel's objects.
extern int32_t ID_ctrl;
extern int32_t ID_ctrl_play_button;
extern int32_t ID_ctrl_bskip_button;
extern int32_t ID_ctrl_bsearch_button;
extern int32_t ID_ctrl_fskip_button;
extern int32_t ID_ctrl_fsearch_button;
extern int32_t ID_ctrl_stop_button;
extern int32_t ID_ctrl_pluse_button;
extern int32_t ID_ctrl_eject_button;
extern int32_t ID_ctrl_loop_button;
extern int32_t ID_ctrl_play_icon;
extern int32_t ID_play_text;
extern int32_t ID_ctrl_bskip_icon;
extern int32_t ID_ctrl_bsearch_icon;
extern int32_t ID_ctrl_fskip_icon;
extern int32_t ID_ctrl_fsearch_icon;
extern int32_t ID_ctrl_stop_icon;
extern int32_t ID_ctrl_pluse_icon;
extern int32_t ID_ctrl_eject_icon;
extern int32_t ID_ctrl_loop_icon;
extern int32_t ID_disk_info_flame;
extern int32_t ID_disk_info_draw;
extern int32_t ID_Locate_flame;
extern int32_t ID_Locate_draw;

// Builds the panel; needs ID_base and the lyrics line to exist.
void CD_CtrlSet();

// What the panel's buttons act on now, as its remote (player/remote.h) asks:
// a readable disc is in; the drive plays; it is paused (stopped where the
// pause button would resume).
bool panel_disc_present();
bool panel_playing();
bool panel_paused();
// A paused play moved to `hsg`: the head goes there and stays, and the
// pause button resumes from there.
void panel_pause_at(int32_t hsg);

// Button functions (the toolkit's (handle, kind); both are ignored).
int Pushplay(int handle, int kind);
int Pushpluse(int handle, int kind);
int Pushfsea(int handle, int kind);
int Pushbsea(int handle, int kind);
int Pushfs(int handle, int kind);
int Pushbs(int handle, int kind);
int Pushstop(int handle, int kind);
int PushEject(int handle, int kind);
int PushLoopFunc(int handle, int kind);

// The interval function, installed with GUI_IntervalFunc.
void IntCD();
// What IntCD's coming calls will do (GUI_SetIntervalOutlook): the calls
// before the next poll only count, unless the level meter measures and draws
// at every call what it has not shown yet.
IntervalOutlook IntCDOutlook();
// Reads CDINFO into CD_INFO_SHOW_LOOP (missing or not a number: 0).
void Cdshowloop();

// Draw functions of the time display and the disc information display.
int LocateFunc(int handle, int kind);
int DiskInfoShow(int handle, int kind);
// The lower row of the time display, at the display's top-left corner.
void LocateRemainFunc(int x, int y);
// Shows (blink 0: blanks) or blinks the insert message in the lyrics line.
void pleseCDinst(int blink);
