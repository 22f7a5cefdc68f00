#pragma once
// The disc library tond.cdl: one text record per annotated disc (its texts
// and the length of every track, which is the disc's key). Lookup copies a
// matching record into the disc model; save writes the model's texts back,
// in place of the disc's old record or appended.
//
// The library and the player call each other only through the drive poll
// (IntCD, player/cdctrl.h): the poll calls the lookup and the panels here,
// which read and write the player's disc model. That is the one cycle
// between the two.
#include <cstdio>

// mode 0: look the disc in the drive up (and load its lyrics);
// mode 1: save the disc model's record into the library.
void CDLFILE_Read(int mode);
// At start, before anything reads the library: one library, one player.
// Locks tond.cdl's real file, whichever folder or link leads to it (see
// lock_replaced_file). False, with a line on stderr naming the library,
// when another running player has it.
bool library_lock_take();
// At start, before the first save: finishes or removes what a save that
// was killed left behind (see recover_replaced_file).
void library_tidy_after_killed_save();
// How many discs' records the saves of this run could not write into the
// library (each said on stderr when it failed). They are kept in memory,
// found by lookups, and written by the next save that succeeds; a program
// that ends with some lost them.
int library_unsaved_records();
// Creates (or truncates) tond.cdl holding the current disc's record only.
void CDLFILE_Add();
// Writes the current disc's record, taken from the disc model, to `file`,
// open in binary mode (see fputline).
void CDLFILE_AddL1(FILE* file);
// Writes `text` and the line end CR LF to `file`, which is open in binary
// mode (dos_fopen with "wb"): the library spells its line ends itself.
void fputline(const char* text, FILE* file);
// Fills `text` with spaces up to `width` bytes and ends it there (a longer
// text is cut). The buffer holds at least width + 1 bytes.
void pluss(char* text, int width);
// Two decimal digits of `n` with a leading zero, and a terminator.
void conv(char* buffer, int n);
