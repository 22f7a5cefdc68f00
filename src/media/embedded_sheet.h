#pragma once
// Cue sheets kept inside sound files, as users keep whole albums in one
// file: FLAC's CUESHEET metadata block (what `flac --cuesheet` writes), or
// a CUESHEET tag (a Vorbis comment of a FLAC or an Ogg file).
#include <string>

// Whether `path` names a file that can carry a sheet inside (FLAC, Ogg).
bool may_carry_sheet(const std::string& path);

// The sheet `path` carries, as the text of a sheet whose one FILE is `path`
// itself (its FILE lines, which name the file the sheet was made for,
// replaced): the metadata block's tracks, indices, ISRCs and pre-emphasis
// flags; a tag's sheet as written. False when it carries none.
bool embedded_sheet_of(const std::string& path, std::string* sheet);
