// The drive poll's three requests (the player sends them about ten times a
// second; together they should stay well under 50 us), and loading a sheet
// of 99 tracks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/test_discs.h"
#include "cd/cdplay.h"
#include "pc/cdrom.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"

namespace {

// Both benchmarks share this one fixed path and delete it when they finish, so each must call this
// again before writing its disc; a folder left by an earlier run is accepted as it is.
std::string bench_folder() {
    std::string folder = (std::filesystem::temp_directory_path() / "velcora-bench-cd").string();
    std::filesystem::create_directories(folder);
    return folder;
}

// The settings go into the environment before the machine and the drive boot.
void boot_drive(const std::string& sheet) {
    setenv("VELCORA_CD", sheet.c_str(), 1);
    setenv("VELCORA_AUDIO", "off", 1);
    machine_boot_for_tests();
    cdrom_boot();
}

void BM_PollRequests(benchmark::State& state) {
    std::string folder = bench_folder();
    boot_drive(make_silent_disc(folder, "poll", 12, 20000));
    CD_GetVer();
    CD_DrvSet();
    // 240000 is 12 x 20000, the figures the disc was made with, so the play spans all its tracks.
    CD_Play(0, 240000);
    for (auto _ : state) {
        CD_GetDiskInfoSetBuf();
        CD_LocateSetBuf();
        CD_ChkDriveSetBuf();
        benchmark::DoNotOptimize(CD_Locate());
    }
    // The drive is shut down before the folder with its disc is deleted.
    cdrom_shutdown();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PollRequests);

void BM_Load99TrackSheet(benchmark::State& state) {
    std::string folder = bench_folder();
    std::string sheet = make_silent_disc(folder, "tracks99", 99, 3000);
    // Booted without the sheet, so that loading it happens in the timed loop alone.
    boot_drive("none");
    for (auto _ : state) {
        cdrom_load(sheet.c_str());
        benchmark::DoNotOptimize(cdrom_toc());
    }
    cdrom_shutdown();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Load99TrackSheet)->Unit(benchmark::kMicrosecond);

}  // namespace
