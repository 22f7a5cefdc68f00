#pragma once
// The demo album: two discs of our own pieces. Disc 1 comes with its
// library record (Japanese and English texts), a jacket picture and lyrics
// for some of its tracks; disc 2 has none of these, so the player shows it
// with its defaults.
#include <vector>

#include "song.h"

struct AlbumTrack {
    Song song;
    const char* title;                // UTF-8, for the library record
    std::vector<const char*> lyrics;  // UTF-8, one line per melody phrase, from the first
};

struct AlbumDisc {
    const char* sheet;  // the CUE sheet, relative to the demo folder
    const char* image;  // its BIN file, beside the sheet
    std::vector<AlbumTrack> tracks;
};

// The record's texts of disc 1 (UTF-8) and the names of its files.
struct RecordTexts {
    const char* title;
    const char* artist;
    const char* label;
    const char* calendar;
    const char* picture;  // bmp\NAME.bmp
    const char* lyrics;   // wrd\NAME.wrd
};

// Disc 1 first. The folder of the sheets is the changer.
const std::vector<AlbumDisc>& album_discs();
const RecordTexts& first_disc_texts();
