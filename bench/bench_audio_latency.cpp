// How soon the speakers follow the drive through PulseAudio, heard where a
// listener hears it: on the monitor of the server's default sink, recorded
// by parecord in 10 ms blocks (a block counts at its arrival, so every figure
// is an upper bound). The disc's first track is a loud tone, its second
// silence. Goals: play to first sound within 50 ms (100 ms when the device
// had closed after a second of nothing), stop and seek within 50 ms.
//
// Needs a PulseAudio server and parecord: bench/perf_audio.sh starts a
// private one with a null sink. Without a server every case is skipped.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/cdrom.h"
#include "pc/clock.h"
#include "pc/clock_testing.h"
#include "host/live_audio.h"
#include "host/live_audio_testing.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "pc/sb16.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kTrackSectors = 20 * 75;
constexpr int kLoud = 2000;

std::string disc_folder;

// A two-track disc in a folder of its own, removed at exit: a 440 Hz tone,
// then silence.
std::string make_disc() {
    char folder[] = "/tmp/velcora-latency-XXXXXX";
    if (mkdtemp(folder) == nullptr) return {};
    disc_folder = folder;
    std::atexit([] { std::filesystem::remove_all(disc_folder); });
    const std::string bin = std::string(folder) + "/disc.bin";
    const int fd = open(bin.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<int16_t> samples(size_t(kTrackSectors) * 588 * 2 * 2, 0);
    for (size_t i = 0; i < size_t(kTrackSectors) * 588; ++i) {
        samples[2 * i] = samples[2 * i + 1] = int16_t(12000 * std::sin(2 * M_PI * 440.0 * double(i) / 44100));
    }
    if (write(fd, samples.data(), samples.size() * 2) < 0) std::perror("write");
    close(fd);
    const std::string cue = std::string(folder) + "/disc.cue";
    FILE* sheet = std::fopen(cue.c_str(), "w");
    std::fprintf(sheet, "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                        "  TRACK 02 AUDIO\n    INDEX 01 00:20:00\n");
    std::fclose(sheet);
    return cue;
}

// The sink's monitor, block by block: the time each block arrived and
// whether it was loud.
class Monitor {
public:
    bool start() {
        pipe_ = popen("exec parecord --raw --format=s16le --rate=44100 --channels=2 --latency-msec=5 "
                      "-d @DEFAULT_MONITOR@ 2>/dev/null", "r");
        if (pipe_ == nullptr) return false;
        reader_ = std::thread([this] {
            std::vector<int16_t> block(441 * 2);
            while (std::fread(block.data(), sizeof(int16_t), block.size(), pipe_) == block.size()) {
                int peak = 0;
                for (int16_t s : block) peak = std::max(peak, std::abs(int(s)));
                std::lock_guard<std::mutex> hold(lock_);
                blocks_.push_back({Clock::now(), peak >= kLoud});
            }
        });
        return true;
    }
    // Blocks received so far.
    size_t blocks() {
        std::lock_guard<std::mutex> hold(lock_);
        return blocks_.size();
    }
    // The first block from `since` on that is loud (or quiet); false after
    // two seconds without one.
    bool wait_for(bool loud, Clock::time_point since, Clock::time_point* at) {
        const auto give_up = since + std::chrono::seconds(2);
        size_t next = 0;
        while (Clock::now() < give_up) {
            {
                std::lock_guard<std::mutex> hold(lock_);
                for (; next < blocks_.size(); ++next) {
                    if (blocks_[next].at >= since && blocks_[next].loud == loud) {
                        *at = blocks_[next].at;
                        return true;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    struct Block {
        Clock::time_point at;
        bool loud;
    };
    FILE* pipe_ = nullptr;
    std::thread reader_;
    std::mutex lock_;
    std::vector<Block> blocks_;
};

Monitor* monitor = nullptr;
bool ready = false;

void settle(std::chrono::milliseconds how_long) { std::this_thread::sleep_for(how_long); }

bool power_on() {
    if (monitor != nullptr) return ready;
    machine_boot_for_tests();
    clock_init(ClockMode::real);
    setenv("VELCORA_AUDIO", "pulse", 1);
    setenv("VELCORA_CD", make_disc().c_str(), 1);
    unsetenv("VELCORA_SB");
    sound_machine_boot();
    cdrom_boot();
    monitor = new Monitor;
    ready = live_audio_device_open() && monitor->start();
    // The recorder's first half second, before its stream has settled, is not measured.
    while (ready && monitor->blocks() < 50) settle(std::chrono::milliseconds(10));
    return ready;
}

// One latency: `act` at the start, until the monitor hears `loud`.
bool measure(benchmark::State& state, bool loud, void (*act)()) {
    const auto began = Clock::now();
    act();
    Clock::time_point heard;
    if (!monitor->wait_for(loud, began, &heard)) {
        state.SkipWithError("the monitor never heard the change");
        return false;
    }
    state.SetIterationTime(std::chrono::duration<double>(heard - began).count());
    return true;
}

void play_tone() { cdrom_play(0, kTrackSectors); }
void play_silence() { cdrom_play(kTrackSectors, kTrackSectors); }
void stop() { cdrom_stop(); }

void BM_FirstSoundAfterIdleClose(benchmark::State& state) {
    if (!power_on()) return state.SkipWithError("no PulseAudio server or no parecord");
    for (auto _ : state) {
        state.PauseTiming();
        cdrom_stop();
        while (live_audio_device_open()) settle(std::chrono::milliseconds(20));
        settle(std::chrono::milliseconds(200));
        state.ResumeTiming();
        if (!measure(state, true, play_tone)) break;
    }
    cdrom_stop();
}

void BM_FirstSound(benchmark::State& state) {
    if (!power_on()) return state.SkipWithError("no PulseAudio server or no parecord");
    for (auto _ : state) {
        cdrom_stop();
        settle(std::chrono::milliseconds(300));
        if (!measure(state, true, play_tone)) break;
    }
    cdrom_stop();
}

void BM_Stop(benchmark::State& state) {
    if (!power_on()) return state.SkipWithError("no PulseAudio server or no parecord");
    for (auto _ : state) {
        play_tone();
        settle(std::chrono::milliseconds(500));
        if (!measure(state, false, stop)) break;
    }
}

// A seek from the tone into the silent track.
void BM_Seek(benchmark::State& state) {
    if (!power_on()) return state.SkipWithError("no PulseAudio server or no parecord");
    for (auto _ : state) {
        play_tone();
        settle(std::chrono::milliseconds(500));
        if (!measure(state, false, play_silence)) break;
    }
    cdrom_stop();
}

BENCHMARK(BM_FirstSoundAfterIdleClose)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Stop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Seek)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
