#pragma once
// The remote control on the control panel: the media keys' and the
// desktop's media controls' commands act as clicks on the panel's buttons
// (desktop/media_remote.h), and the desktop's controls are told what the
// panel shows. The panel's poll (IntCD) calls it.

// The remote as the program starts it: it ages commands on the machine's
// clock, offers the desktop's controls on the real clock only, and reads the
// program's Shift-JIS texts for the bus.
void remote_attach_to_machine();

// Takes the oldest command waiting, if any, and acts on it: a click on its
// button, which then shows pressed for a moment; a repeat mode is the loop
// button pressed until it shows the mode; a volume is the slider moved. A
// seek waits for the poll (remote_serve_seek).
void remote_serve();
// Serves the seek waiting, if any, from the head the poll has just read
// (never from one seen earlier, before a dialog held the program): a play
// goes on from the new place, as a click on the position bar makes it; a
// paused play stays paused there; past the track's end is the next track;
// a place in another track than the one shown, or outside it, is none.
// True when the drive was asked to move.
bool remote_serve_seek();
// Releases a button a command pressed, at the second poll since.
void remote_release_press();
// True while a button a command pressed shows pressed (a poll will release it).
bool remote_press_shown();
// True from a seek's command until the poll after the one that served it has
// shown where the head went.
bool remote_seek_unshown();
// Tells the desktop's media controls what the panel shows: the track of the
// time display with its title, the disc's title, artist and picture (the
// default texts of a disc without a record are left out), the repeat mode
// and the CD volume.
void remote_publish();
