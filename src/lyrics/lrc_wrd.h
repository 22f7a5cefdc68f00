#pragma once
// LRC lines placed on tracks of the disc and written as a lyrics file: how
// lrc2wrd converts one track, and how a new disc's LRC files become its
// lyrics file. Times from a track's start become disc positions.
#include <cstdio>
#include <string>
#include <vector>

#include "lyrics/lrc.h"
#include "lyrics/wrd_lines.h"

struct TrackLyrics {
    int track = 0;
    int start = 0;  // HSG address of the track's start
    int end = 0;    // the next track's start, or the lead-out after the last
    std::vector<WrdStamp> entries;
    int stamped = 0;  // the LRC's stamped lines
    int late = 0;     // of them, after the track's end: left out
};

// The lines on the track, each at the disc position a key press at that
// moment of the track would have stamped, to the nearest frame (a time
// before the track's start is its start); at most kWrdMostEntries.
TrackLyrics lrc_on_track(const std::vector<LrcLine>& lines, int track, int start, int end);

// A lyrics file of the tracks in the given order: the count, and for each
// track its "#track#" line, its stamps and texts and its end stamp. Between
// two tracks the end stamp gets a blank text, which clears the line as the
// track ends; the last end stamp stands alone, as the timing tool writes it.
void wrd_write_tracks(FILE* out, const std::vector<TrackLyrics>& tracks);

// Tells on stderr, in lines beginning with `who`, what of the LRC file
// `name` did not make it: no stamped lines, lines after the track's end or
// beyond the table, and `lacking` characters Shift-JIS lacks.
void lrc_report(const char* who, const std::string& name, const TrackLyrics& lyrics, int lacking);
