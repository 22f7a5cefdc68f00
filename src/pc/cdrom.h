#pragma once
// The machine's CD-ROM drive: a tray, a disc or none, the disc's table of
// contents, and audio play with a head that moves 75 sectors a second on
// the machine's clock. The disc comes from VELCORA_CD: a CUE sheet, a
// folder of sound files (an album), a folder of sheets and album folders (a
// changer: each closing of the tray loads the next, in name order), a real
// drive's device, "none" (empty tray) or "off" (no drive and no CD-ROM
// extension). What the drive knows of its disc besides is in
// pc/drive_disc_info.h.
#include <cstdint>
#include <string>

#include "media/disc_source.h"

// Power-on of the drive and its extension: reads VELCORA_CD, VELCORA_CDLETTER
// and VELCORA_AUDIO, installs the CD-ROM extension on INT 2Fh, loads the disc
// and hands the tray to session scripts and to files dropped on the window.
// Needs the machine booted (memory, clock, display); a second call does nothing.
void cdrom_boot();
// Stops the audio output and completes a WAV file; the next cdrom_boot
// powers the drive on again. Safe to call twice.
void cdrom_shutdown();

// What the drive holds from now on: a sheet, an album or changer folder, a
// device or "none"; the tray closes on it and loads the first disc.
void cdrom_load(const char* setting);

// Whether the drive de-emphasises the tracks flagged for pre-emphasis, as a
// player's output stage does (media/deemphasis.h); on from power-on, for
// the disc in the drive and every later one.
void cdrom_set_deemphasis(bool on);

// The tray. Opening it stops a play; closing it loads the next disc.
void cdrom_eject();
void cdrom_close_tray();
// The disc at `path` (as cdrom_load takes it) goes into the tray. Into an
// empty drive it goes at once. In place of a disc, the tray stays open until
// a disc-information request (cdrom_disc_info) has found the drive empty and
// closes at the next one, or 2 s of the machine's clock after it opened,
// whichever comes first: so a program that polls sees the old disc go and
// the new one come. Eject or close by hand meanwhile ends the wait.
void cdrom_insert(const char* path);
// Called with the sheet, sound file or folder the drive was given (by
// VELCORA_CD, a drop, a script's insert) each time it loads a disc from it;
// never for a device. None until set.
using DiscLoadedListener = void (*)(const char* path);
void cdrom_set_disc_listener(DiscLoadedListener listener);
bool cdrom_tray_open();

// The disc, when the tray is closed on one; null otherwise.
const DiscToc* cdrom_toc();
// The same, as a disc-information request of the drive finds it; the
// request is what a waiting tray waits for (see cdrom_insert).
const DiscToc* cdrom_disc_info();

enum class DriveAnswer { done, not_ready, general_failure };

// Plays `sectors` sectors from HSG `start`, cut at the lead-out. A count of 0
// moves the head there without playing. A start off the disc fails.
DriveAnswer cdrom_play(int32_t start, int32_t sectors);
// Stops (pauses) a play; the head stays where it stopped.
DriveAnswer cdrom_stop();
// True while a play runs; it ends by itself at the end of its range, the
// head then just past the last sector played.
bool cdrom_playing();
int32_t cdrom_head();
// True while the drive would answer a request as it answered the last: the
// tray holds a disc image or album that is not playing, or nothing, and only
// a request of the program or a host event (input, a drop, a session
// script's line, a remote command) can change that. A real drive's disc may
// be put in or taken out by hand, a playing head moves, and a tray waiting
// to close on an inserted disc closes by itself: false for those.
bool cdrom_answers_hold();
