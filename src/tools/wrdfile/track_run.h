#pragma once
// The start of a run of a tool that works on one track of the disc in the
// drive, "NAME track inputfile outputfile", as the timing tool starts: the
// drive is asked for the disc, the input is opened and the output created,
// and the track's span on the disc is found; and the end of a converter's
// run, whose output is complete only when every byte of it was written.
#include <cstdint>
#include <cstdio>
#include <string>

struct TrackRun {
    const char* name = "";
    std::string out_path;  // as given on the command line
    FILE* in = nullptr;
    FILE* out = nullptr;
    int track = 0;
    int start = 0;  // HSG address of the track's start
    int end = 0;    // the next track's start, or the lead-out after the last
};

// How long a run waits for a readable disc. The timing tool waits until
// there is one, however long the user takes to insert it; a converter,
// which nobody attends, gives up after a few seconds of the machine's
// clock (time for a drive to spin a disc up) and says why.
enum class DiscWait { until_readable, a_few_seconds };
constexpr uint64_t kDiscWaitUs = 4'000'000;

// Returns 0 with both files open, or -1 once the error has been printed
// (usage, no drive or no readable disc, input not found, output not
// created, a track not on the disc; the output stays empty in the last
// case). The usage and file errors go to the screen as the timing tool
// prints them; the drive errors, which only `a_few_seconds` gives, to
// stderr. `in_mode` and `out_mode` are those of dos_fopen. On success the
// track number has been printed.
int track_run_begin(const char* name, int argc, char** argv, const char* in_mode, const char* out_mode,
                    DiscWait wait, TrackRun* run);
// Closes the files still open.
void track_run_close(TrackRun* run);
// Flushes and closes the output, then the input. Returns 0 when every write
// of the output, its flush and its close succeeded; otherwise -1 after a
// line on stderr naming the file and the reason, with the partial output
// removed (when it is a regular file: a device such as /dev/full stays).
int track_run_finish(TrackRun* run);
