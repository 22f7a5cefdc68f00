#include "tools/lrc2wrd/lrc2wrd.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lrc2wrd/lrc.h"
#include "tools/wrdfile/track_run.h"
#include "tools/wrdfile/wrdfile.h"

namespace {

std::string read_all(FILE* in) {
    std::string bytes;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, got);
    return bytes;
}

// A line's time as the disc position a key press at that moment of the
// track would have stamped, to the nearest frame; a time before the track's
// start (from an offset) is its start.
int position_of(int ms, const TrackRun& run) {
    int64_t frames = (int64_t(std::max(ms, 0)) * 75 + 500) / 1000;
    return int(std::min<int64_t>(run.start + frames, INT32_MAX));
}

}  // namespace

int lrc2wrd(int argc, char** argv) {
    TrackRun run;
    if (track_run_begin("lrc2wrd", argc, argv, "rb", "w", DiscWait::a_few_seconds, &run) != 0) return -1;
    std::vector<LrcLine> lines = lrc_parse(read_all(run.in));
    std::vector<WrdStamp> entries;
    int late = 0;
    for (const LrcLine& line : lines) {
        int position = position_of(line.ms, run);
        if (position > run.end) {
            ++late;
        } else if (int(entries.size()) < kWrdMostEntries) {
            entries.push_back({position, wrd_fit_text(line.text)});
        }
    }
    if (lines.empty()) std::fprintf(stderr, "lrc2wrd: %s has no time-stamped lines\n", argv[2]);
    if (late > 0) {
        std::fprintf(stderr, "lrc2wrd: %d of the lines come after the end of track %d and are left out\n", late, run.track);
    }
    int kept = int(lines.size()) - late;
    if (kept > kWrdMostEntries) {
        std::fprintf(stderr, "lrc2wrd: the lyrics have more than %d lines; the first %d are used\n", kWrdMostEntries,
                     kWrdMostEntries);
    }
    std::fprintf(run.out, "%d\n", int(entries.size()));
    wrd_put_track(run.out, run.track);
    for (const WrdStamp& entry : entries) {
        wrd_put_stamp(run.out, entry.position);
        std::fprintf(run.out, "%s\n", entry.text.c_str());
    }
    wrd_put_stamp(run.out, run.end);
    return track_run_finish(&run);
}
