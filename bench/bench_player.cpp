// The player's drive poll, about ten times a second: the three requests and
// the redraw of the displays' changed fields (clock, time display, position
// line, programme highlight), while a disc plays and while the drive waits
// for one. Each iteration lets 100 ms of play pass on the virtual clock first,
// so the digits change as they do between two real polls.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "../tests/player_window.h"
#include "../tests/test_discs.h"
#include "pc/cdrom.h"
#include "pc/clock.h"
#include "player/cdctrl.h"

namespace {

constexpr int kPolls = 20'000;  // 2000 s of play

void poll_every_100ms(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        clock_sleep_us(100'000);
        state.ResumeTiming();
        IntCD();
    }
}

void BM_PollWhilePlaying(benchmark::State& state) {
    const std::string folder = (std::filesystem::temp_directory_path() / "velcora-bench-player").string();
    std::filesystem::create_directories(folder);
    // 80 minutes of silence, more than the run plays (kPolls of 100 ms).
    boot_player_window(make_silent_disc(folder, "disc", 20, 4 * 60 * 75).c_str());
    IntCD();  // the disc arrives and plays
    poll_every_100ms(state);
    if (!cdrom_playing()) state.SkipWithError("the disc stopped during the run");
    cdrom_shutdown();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PollWhilePlaying)->Unit(benchmark::kMicrosecond)->Iterations(kPolls);

void BM_PollWithoutDisc(benchmark::State& state) {
    boot_player_window("none");
    poll_every_100ms(state);
    cdrom_shutdown();
}
BENCHMARK(BM_PollWithoutDisc)->Unit(benchmark::kMicrosecond)->Iterations(kPolls);

}  // namespace
