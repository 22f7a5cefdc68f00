#pragma once
// What the drive knows of the disc in it besides its table of contents, for
// a program that shows a disc its library does not know: the texts the disc
// carries, the lyrics beside its tracks' files, the name of its sheet or
// folder. A service of this machine's drive, which reads its discs from the
// host's files; none of it is there with the tray open or no disc.
#include <map>
#include <string>

#include "media/disc_source.h"
#include "media/lrc_beside.h"

// The disc's texts (CD-Text of a sheet or a pressed disc, tags of an album's
// files) in Shift-JIS, as disc_texts_in_sjis makes them, with a line on
// stderr for each text left out or cut and one counting the characters
// shown as "?".
DiscTexts drive_disc_texts();
// A look-up's texts of the disc (UTF-8, from the service `source`) as they
// enter beside the disc's own: of its title, performer and track titles
// those that replace the disc's (a default or a name of a file or folder;
// never CD-Text or tags), in Shift-JIS as disc_texts_in_sjis makes them,
// with a line on stderr for each text left out and one counting the "?".
DiscTexts drive_disc_texts_looked_up(const DiscTexts& utf8, const std::string& source);
// The LRC file beside each track's file (lrc_beside.h), with a line on
// stderr for each one passed over, else the LRC lyrics in the tags of the
// track's file (lyrics_in_tags.h).
std::map<int, LrcFile> drive_disc_lyrics();
// The base name of the disc's sheet or album folder; empty for a drive's
// disc.
std::string drive_disc_name();
