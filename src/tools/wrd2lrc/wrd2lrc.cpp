#include "tools/wrd2lrc/wrd2lrc.h"

#include <cstdint>
#include <vector>

#include "pc/bios.h"
#include "tools/wrdfile/track_run.h"
#include "tools/wrdfile/wrdfile.h"

namespace {

// Frames from the track's start as "[mm:ss.xx]", to the nearest hundredth,
// so that lrc2wrd, rounding to the nearest frame, comes back to the same
// frame.
void put_time(FILE* out, int frames) {
    int64_t hundredths = (int64_t(frames) * 400 + 150) / 300;
    std::fprintf(out, "[%02d:%02d.%02d]", int(hundredths / 6000), int(hundredths / 100 % 60), int(hundredths % 100));
}

}  // namespace

int wrd2lrc(int argc, char** argv) {
    TrackRun run;
    if (track_run_begin("wrd2lrc", argc, argv, "r", "wb", DiscWait::a_few_seconds, &run) != 0) return -1;
    std::vector<WrdStamp> stamps = wrd_read(run.in);
    // The last stamp only ends the span of the line before it: the player
    // never shows it.
    if (!stamps.empty()) stamps.pop_back();
    int elsewhere = 0;
    for (const WrdStamp& stamp : stamps) {
        // Stamps taken after the track had ended hold its end.
        if (stamp.position < run.start || stamp.position > run.end) {
            ++elsewhere;
            continue;
        }
        put_time(run.out, stamp.position - run.start);
        std::fprintf(run.out, "%s\n", sjis_to_utf8(stamp.text).c_str());
    }
    if (elsewhere > 0) {
        std::fprintf(stderr, "wrd2lrc: %d of the lines lie outside track %d and are left out\n", elsewhere, run.track);
    }
    return track_run_finish(&run);
}
