#pragma once
// Folders as discs. A folder of sound files (FLAC, WAV, AIFF, Ogg Vorbis,
// Opus, MP3) is an album: its files in name order are the tracks, back to
// back, each rounded up to whole sectors, so an album ripped track by track
// has the track lengths of the disc it came from. A folder of CUE sheets and
// album folders is a changer; a folder that holds sheets is never an album.
// A sound file with its sheet inside (embedded_sheet.h) counts as a sheet.
#include <memory>
#include <string>
#include <vector>

#include "media/disc_source.h"

// The discs a folder offers, in name order: the folder itself when it is an
// album (sound files and no sheet), else its CUE sheets and album folders.
// None (with a line in `problems`) when it holds neither. Sound files beside
// sheets are no album: a line in `problems` says they are passed over.
std::vector<std::string> discs_in_folder(const std::string& folder, std::vector<std::string>* problems);

// An album folder as a disc. A file that cannot be read is left out; null
// when no track remains. Every fault found goes into `problems`.
std::unique_ptr<DiscSource> open_disc_folder(const std::string& folder, std::vector<std::string>* problems);

// Sound files as a disc, in the order given, one track each, as an album
// folder is (a single file named on the command line is a disc of one
// track). `name` names the disc in `problems`.
std::unique_ptr<DiscSource> open_disc_files(const std::string& name, std::vector<std::string> files,
                                            std::vector<std::string>* problems);

// Whether `name` is a sound file an album is made of, by its suffix.
bool is_sound_file(const std::string& name);
