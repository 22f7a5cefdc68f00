/*
 * Reads the whole input, parses it into timed lines, fits them to the track's span and writes the
 * result, with track_run_begin opening both files beforehand and track_run_finish closing them and
 * giving the exit status of the conversion.
 */
#include "tools/lrc2wrd/lrc2wrd.h"

#include <string>
#include <vector>

#include "lyrics/lrc.h"
#include "lyrics/lrc_wrd.h"
#include "tools/wrdfile/track_run.h"

namespace {

std::string read_all(FILE* in) {
    std::string bytes;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, got);
    return bytes;
}

}  // namespace

int lrc2wrd(int argc, char** argv) {
    TrackRun run;
    if (track_run_begin("lrc2wrd", argc, argv, "rb", "w", DiscWait::a_few_seconds, &run) != 0) return -1;
    int lacking = 0;
    std::vector<LrcLine> lines = lrc_parse(read_all(run.in), &lacking);
    TrackLyrics lyrics = lrc_on_track(lines, run.track, run.start, run.end);
    lrc_report("lrc2wrd", argv[2], lyrics, lacking);
    wrd_write_tracks(run.out, {lyrics});
    return track_run_finish(&run);
}
