#pragma once
// A new disc's lyrics from the LRC files the user keeps beside it: they
// become one lyrics file in wrd\, converted as lrc2wrd converts each track,
// and the disc model names it, so the lines show at the first play.
#include <map>

#include "pc/drive_disc_info.h"

// For a disc the library does not know. A lyrics file the user made is
// never overwritten: the name is the disc's (its sheet's or folder's first
// six letters and digits, in capitals; "LYRICS" for a drive's disc), or
// that name with a number in its last places when another file has it; a file that already holds these
// very lyrics (the disc inserted before) is taken as it is.
void take_arrival_lyrics();

// The same for LRC texts from elsewhere (a look-up's), by track number:
// true when the disc model names the lyrics file made of them.
bool take_lyrics_of_tracks(const std::map<int, LrcFile>& lrc_files);
