#pragma once
// The start of a run of a tool that works on one track of the disc in the
// drive, "NAME track inputfile outputfile", as the timing tool starts: the
// drive is asked for the disc (waiting until one is readable), the input is
// opened and the output created, and the track's span on the disc is found.
#include <cstdio>

struct TrackRun {
    FILE* in = nullptr;
    FILE* out = nullptr;
    int track = 0;
    int start = 0;  // HSG address of the track's start
    int end = 0;    // the next track's start, or the lead-out after the last
};

// Returns 0 with both files open, or -1 once the error has been printed
// (usage, input not found, output not created, a track not on the disc;
// the output stays empty in the last case). `in_mode` and `out_mode` are
// those of dos_fopen. On success the track number has been printed.
int track_run_begin(const char* name, int argc, char** argv, const char* in_mode, const char* out_mode,
                    TrackRun* run);
// Closes the files still open.
void track_run_close(TrackRun* run);
