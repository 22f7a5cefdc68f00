// The library is read whole at every disc insertion and rewritten whole at
// every save. At 1 000 to 1 000 000 records (the largest about 780 MB) the
// lookup should take at most twice what `wc -l` needs to read the same
// file, and the save at most two and a half times a `cp` of it followed by
// one fsync; the memory either needs must not grow with the file (reported
// as the growth of the peak resident size during one call).
// Each benchmark reports its time as a multiple of that yardstick, measured
// on the same file in the same run, one yardstick run beside each run of the
// work so both see the machine as loaded as it is, in processor time (user + system, the
// yardstick's child processes included: it hardly changes with the load of
// a shared machine) and in wall time (which holds the waits for the disk).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/scratch_dir.h"
#include "../tests/disc_in_model.h"
#include "../tests/test_discs.h"
#include "cd/cdplay.h"
#include "library/cdlfile.h"
#include "pc/cdrom.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "player/cdlist.h"

extern char** environ;

namespace {

constexpr int kTracks = 12;
constexpr int kFramesPerSecond = 75;

std::string field(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// Each record has lengths of its own (its first two tracks spell its
// number, from 60 s up). The disc in the drive is the last record's, whose
// first track is shorter than any other's, so at every size the whole file
// is read before the match.
int track_seconds(int record, int track) {
    if (track == 1) return 60 + record % 400;
    if (track == 2) return 60 + record / 400 % 400;
    return 60 + track * 13;
}

int target_seconds(int track) { return track == 1 ? 59 : track_seconds(0, track); }

const char kTargetTitle[] = "Title of the disc in the drive";

std::string record_text(const std::string& title, int (*seconds_of_track)(int, int), int record) {
    std::string text = "##\r\n" + field(title, 42) + "\r\n" + field("Artist", 42) + "\r\n" + field("Label", 42) +
                       "\r\n" + field("", 10) + "\r\n12\r\n" + field("PIC", 8) + "\r\n" + field("WRD", 6) + "\r\n";
    char line[16];
    for (int t = 1; t <= kTracks; ++t) {
        const int seconds = seconds_of_track(record, t);
        std::snprintf(line, sizeof line, "%02d'%02d\r\n", seconds / 60, seconds % 60);
        text += line + field("Track title " + std::to_string(t), 42) + "\r\n";
    }
    return text;
}

std::string library_text(int records) {
    std::string text;
    text.reserve(size_t(records) * 800);
    for (int r = 0; r < records - 1; ++r) text += record_text("Title of record " + std::to_string(r), track_seconds, r);
    text += record_text(kTargetTitle, [](int, int track) { return target_seconds(track); }, 0);
    return text;
}

// Processor time of this process and of its waited-for children.
double cpu_seconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

struct Cost {
    double cpu = 1e9;
    double wall = 1e9;
};

void keep_best(Cost* best, const Cost& one) {
    best->cpu = std::min(best->cpu, one.cpu);
    best->wall = std::min(best->wall, one.wall);
}

// What one run of `work` costs on each clock.
template <typename Work>
Cost cost_of(Work work) {
    const double cpu = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {cpu_seconds() - cpu, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// Runs a command without a shell, so only the command itself is measured.
void run(std::vector<const char*> argv) {
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || status != 0) {
        std::fprintf(stderr, "failed: %s\n", argv[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
}

void count_lines() { run({"wc", "-l", "tond.cdl"}); }

void copy_and_sync() {
    run({"cp", "tond.cdl", "copy.cdl"});
    const int fd = open("copy.cdl", O_RDONLY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The scratch folder with the target record's disc in the drive; the
// library in it has `records` records.
class LibraryFolder {
public:
    LibraryFolder() {
        std::vector<TestTrack> tracks;
        for (int t = 1; t <= kTracks; ++t) tracks.push_back(TestTrack{target_seconds(t) * kFramesPerSecond});
        setenv("VELCORA_CD", make_test_disc(".", "disc", tracks).c_str(), 1);
        machine_boot_for_tests();
        read_disc_into_model();
    }
    void hold(int records) {
        if (records == records_) return;
        write_host_file("tond.cdl", library_text(records));
        records_ = records;
    }

private:
    ScratchDir dir_;
    int records_ = 0;
};

// Made at the first benchmark, removed with its files when the run ends.
LibraryFolder& library_folder(int records) {
    static LibraryFolder folder;
    folder.hold(records);
    return folder;
}

// Kilobytes of a "VmRSS:"-style line of /proc/self/status.
long status_kb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return -1;
}

// How far the peak resident size rises above the present one during `work`.
template <typename Work>
long peak_growth_kb(Work work) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from the present size
    const long before = status_kb("VmRSS:");
    work();
    return status_kb("VmHWM:") - before;
}

void report(benchmark::State& state, const Cost& best, const Cost& yardstick) {
    state.counters["cpu_ms"] = best.cpu * 1000;
    state.counters["yardstick_cpu_ms"] = yardstick.cpu * 1000;
    state.counters["times_yardstick_cpu"] = best.cpu / yardstick.cpu;
    state.counters["wall_ms"] = best.wall * 1000;
    state.counters["yardstick_wall_ms"] = yardstick.wall * 1000;
    state.counters["times_yardstick_wall"] = best.wall / yardstick.wall;
}

// One run of the yardstick (not timed by the benchmark itself) and one of
// the work, each kept when it is the best so far: the work at its fastest,
// so a busy machine disturbs the ratio least.
template <typename Yardstick, typename Work>
void run_beside(benchmark::State& state, Yardstick yardstick, Work work, Cost* best_yardstick, Cost* best) {
    state.PauseTiming();
    keep_best(best_yardstick, cost_of(yardstick));
    state.ResumeTiming();
    keep_best(best, cost_of(work));
}

// Libraries of a thousand to a million records, ten runs each, in ms.
void at_library_sizes(benchmark::internal::Benchmark* runs) {
    for (int records : {1'000, 10'000, 100'000, 1'000'000}) runs->Arg(records);
    runs->Unit(benchmark::kMillisecond)->Iterations(10);
}

void BM_LibraryLookup(benchmark::State& state) {
    library_folder(int(state.range(0)));
    Cost wc;
    Cost best;
    for (auto _ : state) {
        CDL_Set();
        run_beside(state, count_lines, [] { CDLFILE_Read(0); }, &wc, &best);
    }
    char title[64];
    CDL_GetTitle(title);
    if (std::string(title).rfind(kTargetTitle, 0) != 0) state.SkipWithError("no match");
    report(state, best, wc);
    state.counters["peak_growth_kb"] = double(peak_growth_kb([] { CDLFILE_Read(0); }));
}
BENCHMARK(BM_LibraryLookup)->Apply(at_library_sizes);

void BM_LibrarySave(benchmark::State& state) {
    library_folder(int(state.range(0)));
    Cost cp;
    Cost best;
    for (auto _ : state) run_beside(state, copy_and_sync, [] { CDLFILE_Read(1); }, &cp, &best);
    report(state, best, cp);
    state.counters["peak_growth_kb"] = double(peak_growth_kb([] { CDLFILE_Read(1); }));
}
BENCHMARK(BM_LibrarySave)->Apply(at_library_sizes);

}  // namespace
