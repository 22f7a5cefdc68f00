// The library is read whole at every disc insertion and rewritten whole at
// every save. Over a library of 100 000 records (about 78 MB) the lookup
// should take at most twice what `wc -l` needs to read the same file, and
// the save at most three times a `cp` of it followed by one fsync; each
// benchmark reports its time as a multiple of that yardstick, measured on
// the same file in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/scratch_dir.h"
#include "../tests/test_discs.h"
#include "cd/cdplay.h"
#include "library/cdlfile.h"
#include "platform/cdrom.h"
#include "platform/machine.h"
#include "player/cdlist.h"

namespace {

constexpr int kRecords = 100'000;
constexpr int kTracks = 12;
constexpr int kFramesPerSecond = 75;

std::string field(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// Each record has lengths of its own (its first two tracks spell its
// number); the disc in the drive is the last record's, so the whole file is
// read before the match.
int track_seconds(int record, int track) {
    if (track == 1) return 60 + record % 400;
    if (track == 2) return 60 + record / 400 % 400;
    return 60 + track * 13;
}

std::string library_text() {
    std::string text;
    text.reserve(size_t(kRecords) * 800);
    char line[16];
    for (int r = 0; r < kRecords; ++r) {
        text += "##\r\n" + field("Title of record " + std::to_string(r), 42) + "\r\n" + field("Artist", 42) +
                "\r\n" + field("Label", 42) + "\r\n" + field("", 10) + "\r\n12\r\n" + field("PIC", 8) + "\r\n" +
                field("WRD", 6) + "\r\n";
        for (int t = 1; t <= kTracks; ++t) {
            const int seconds = track_seconds(r, t);
            std::snprintf(line, sizeof line, "%02d'%02d\r\n", seconds / 60, seconds % 60);
            text += line + field("Track title " + std::to_string(t), 42) + "\r\n";
        }
    }
    return text;
}

double seconds_of(void (*work)()) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of five runs: the yardstick at its fastest.
double best_of_five(void (*work)()) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) best = std::min(best, seconds_of(work));
    return best;
}

void run(const char* command) {
    if (std::system(command) != 0) std::fprintf(stderr, "failed: %s\n", command);
}

void count_lines() { run("wc -l tond.cdl > /dev/null"); }

void copy_and_sync() {
    run("cp tond.cdl copy.cdl");
    const int fd = open("copy.cdl", O_RDONLY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The scratch folder with the library and the last record's disc in the
// drive, its model built.
struct LibraryFolder {
    ScratchDir dir;
    LibraryFolder() {
        write_host_file("tond.cdl", library_text());
        std::vector<TestTrack> tracks;
        for (int t = 1; t <= kTracks; ++t) {
            tracks.push_back(TestTrack{track_seconds(kRecords - 1, t) * kFramesPerSecond});
        }
        setenv("VELCORA_CD", make_test_disc(".", "disc", tracks).c_str(), 1);
        machine_boot_for_tests();
        cdrom_boot();
        CD_GetVer();
        CD_DrvSet();
        CD_GetDiskInfoSetBuf();
        CD_LocateSetBuf();
        CD_ChkDriveSetBuf();
        CDL_Set();
    }
};

// Made at the first benchmark, removed with its files when the run ends.
LibraryFolder& library_folder() {
    static LibraryFolder folder;
    return folder;
}

// Both sides at their best run, so a busy machine disturbs the ratio least.
void report(benchmark::State& state, double best, double yardstick) {
    state.counters["best_ms"] = best * 1000;
    state.counters["yardstick_ms"] = yardstick * 1000;
    state.counters["times_yardstick"] = best / yardstick;
}

void BM_LibraryLookup(benchmark::State& state) {
    library_folder();
    const double wc = best_of_five(count_lines);
    double best = 1e9;
    for (auto _ : state) {
        CDL_Set();
        best = std::min(best, seconds_of([] { CDLFILE_Read(0); }));
    }
    char title[64];
    CDL_GetTitle(title);
    if (std::string(title) != "Title of record " + std::to_string(kRecords - 1)) state.SkipWithError("no match");
    report(state, best, wc);
}
BENCHMARK(BM_LibraryLookup)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LibrarySave(benchmark::State& state) {
    library_folder();
    const double cp = best_of_five(copy_and_sync);
    double best = 1e9;
    for (auto _ : state) best = std::min(best, seconds_of([] { CDLFILE_Read(1); }));
    report(state, best, cp);
}
BENCHMARK(BM_LibrarySave)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
