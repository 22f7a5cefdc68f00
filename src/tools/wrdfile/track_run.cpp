#include "tools/wrdfile/track_run.h"

#include <cstdlib>

#include "cd/cdplay.h"
#include "platform/bios.h"
#include "platform/dosfs.h"
#include "platform/host.h"

namespace {

// Waiting for a readable disc has no end; each try lets the machine's clock
// and a session script's tray actions move on.
void wait_for_disc(int* lowest, int* highest, int* leadout) {
    while (CD_GetDiskInfo(lowest, highest, leadout) == -1) {
        host_wait_event();
        host_pump();
    }
}

}  // namespace

int track_run_begin(const char* name, int argc, char** argv, const char* in_mode, const char* out_mode,
                    TrackRun* run) {
    *run = TrackRun{};
    CD_GetVer();
    CD_DrvSet();
    if (argc != 4) {
        dos_printf("\n%s [track] [inputfile] [outputfile]\n", name);
        return -1;
    }
    int lowest = 0, highest = 0, leadout = 0;
    wait_for_disc(&lowest, &highest, &leadout);
    run->in = dos_fopen(argv[2], in_mode);
    if (run->in == nullptr) {
        dos_printf("\nfile not found\n");
        return -1;
    }
    run->out = dos_fopen(argv[3], out_mode);
    if (run->out == nullptr) {
        dos_printf("\nfile not created: %s\n", argv[3]);
        track_run_close(run);
        return -1;
    }
    run->track = std::atoi(argv[1]);
    dos_printf("\n%d\n", run->track);
    // A track below the lowest is refused as one above the highest: there is
    // nothing on the disc for it.
    if (run->track > highest || run->track < lowest) {
        dos_printf("\ncd track [%d]-[%d]", lowest, highest);
        track_run_close(run);
        return -1;
    }
    int control = 0;
    run->end = leadout;
    CD_GetTrack(run->track, &run->start, &control);
    if (run->track < highest) CD_GetTrack(run->track + 1, &run->end, &control);
    return 0;
}

void track_run_close(TrackRun* run) {
    if (run->in != nullptr) std::fclose(run->in);
    if (run->out != nullptr) std::fclose(run->out);
    run->in = run->out = nullptr;
}
