#pragma once
// The track list: one 49-character row per track (number, centred title,
// length) in a list with its scroll bar. A click plays the track, adds it
// to the programme while one is being set up, or edits its title in edit
// mode; while the disc plays the list follows the playing track.
#include <cstdint>

extern int32_t ID_List_Flame;
extern int32_t ID_List_List;
extern int32_t ID_List_Scroll;

// Builds the panel (once, at start-up).
void ListInit();
// Fills the rows from the disc model and shows the list and the scroll.
void ListShow();
// Blanks the list (the disc has gone); no row can be clicked afterwards.
void ListUnShow();
// Follows the playing track; called on every drive poll.
void ListInterval();

// The list's function (a row was clicked); `kind` is not used.
int ListListFunc(int handle, int kind);
// The scroll's function (the scroll moved); `kind` is not used.
int ListScrFunc(int handle, int kind);

// Writes n as two digits with a leading zero into buffer[0..1]; no terminator.
void i2a(int n, char* buffer);
// Fills buffer[0..n-1] with c and ends the text there; n <= 0 gives "".
void bufa(char* buffer, int c, int n);
