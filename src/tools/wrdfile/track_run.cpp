#include "tools/wrdfile/track_run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cd/cdplay.h"
#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/dosfs.h"
#include "pc/console.h"

namespace {

// Each try lets the machine's clock and a session script's tray actions
// move on. True once the disc is readable.
bool wait_for_disc(DiscWait wait, int* lowest, int* highest, int* leadout) {
    const uint64_t give_up = clock_now_us() + kDiscWaitUs;
    while (CD_GetDiskInfo(lowest, highest, leadout) == -1) {
        if (wait == DiscWait::a_few_seconds && clock_now_us() >= give_up) return false;
        console_wait_event();
        console_pump();
    }
    return true;
}

// Without a drive no disc can come: a run that would give up does so at once.
bool drive_ready(const char* name, bool drive_found, DiscWait wait, int* lowest, int* highest, int* leadout) {
    if (wait == DiscWait::a_few_seconds && !drive_found) {
        std::fprintf(stderr, "%s: no CD-ROM drive\n", name);
        return false;
    }
    if (!wait_for_disc(wait, lowest, highest, leadout)) {
        std::fprintf(stderr, "%s: no readable disc in the drive\n", name);
        return false;
    }
    return true;
}

// A file left behind half written would pass for a complete one.
void remove_partial_output(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(dosfs_host_path(path.c_str()), ignored)) dos_remove(path.c_str());
}

}  // namespace

int track_run_begin(const char* name, int argc, char** argv, const char* in_mode, const char* out_mode,
                    DiscWait wait, TrackRun* run) {
    *run = TrackRun{};
    run->name = name;
    CD_GetVer();
    const bool drive_found = CD_DrvSet() == 0;
    if (argc != 4) {
        dos_printf("\n%s [track] [inputfile] [outputfile]\n", name);
        return -1;
    }
    int lowest = 0, highest = 0, leadout = 0;
    if (!drive_ready(name, drive_found, wait, &lowest, &highest, &leadout)) return -1;
    run->in = dos_fopen(argv[2], in_mode);
    if (run->in == nullptr) {
        dos_printf("\nfile not found\n");
        return -1;
    }
    run->out_path = argv[3];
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

int track_run_finish(TrackRun* run) {
    // A failed write leaves the stream's error flag set; the flush writes
    // what is still buffered and the close what the file system kept back.
    errno = 0;
    bool written = std::fflush(run->out) == 0 && std::ferror(run->out) == 0;
    int error = errno;
    if (std::fclose(run->out) != 0 && written) {
        written = false;
        error = errno;
    }
    run->out = nullptr;
    track_run_close(run);
    if (written) return 0;
    std::fprintf(stderr, "%s: %s could not be written%s%s\n", run->name, run->out_path.c_str(),
                 error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
    remove_partial_output(run->out_path);
    return -1;
}
