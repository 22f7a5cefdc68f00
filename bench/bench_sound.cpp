// The sound card's cost to the player: every pass of the player's loop with
// the card enabled records 18 samples and waits for the card's interrupt.
// The wait halts in cpu_idle, so on the real clock a measurement should cost
// little processor time beyond the millisecond it lasts.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>

#include "base/tok.h"
#include "pc/clock.h"
#include "pc/clock_testing.h"
#include "pc/cpu.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "pc/sb16.h"
#include "sound/sb.h"

namespace {

// A loud tone on the CD input, so the card's input path does real work.
void tone(uint64_t start_us, uint32_t period_us, int16_t* frames, int count) {
    for (int i = 0; i < count; ++i) {
        const int16_t v = ((start_us / period_us + uint64_t(i)) / 20) % 2 ? 20000 : -20000;
        frames[2 * i] = frames[2 * i + 1] = v;
    }
}

void power_on(ClockMode mode) {
    machine_boot_for_tests();
    clock_init(mode);
    setenv("BLASTER", "A220 I5 D1", 1);
    unsetenv("VELCORA_SB");
    sound_machine_boot();
    sb16_set_cd_input(tone);
    char irq[] = "SB_IRQ=5";
    char dma[] = "SB_DMA=1";
    TokSetup(irq);
    TokSetup(dma);
    sb_init();
}

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void measure_once(uint8_t* data) {
    SoundRec(18000, data, 18);
    while (sb_dma_active) cpu_idle();
}

// One level measurement on the real clock. The counter is the processor time
// a minute of measurements costs, at the player's pace of a pass every 10 ms
// plus the measurement itself; the player's budget is 1.5 s for the whole.
void BM_LevelMeasurementRealClock(benchmark::State& state) {
    power_on(ClockMode::real);
    uint8_t data[18];
    const double cpu_start = process_cpu_seconds();
    const uint64_t wall_start = clock_now_us();
    for (auto _ : state) measure_once(data);
    const double cpu = process_cpu_seconds() - cpu_start;
    const double wall = double(clock_now_us() - wall_start) / 1e6;
    const double per_measurement_wall = wall / double(state.iterations());
    const double measurements_per_minute = 60.0 / (0.010 + per_measurement_wall);
    state.counters["cpu_s_per_minute"] = cpu / double(state.iterations()) * measurements_per_minute;
    state.counters["wall_us"] = per_measurement_wall * 1e6;
    sb_cleanup();
}
BENCHMARK(BM_LevelMeasurementRealClock)->Iterations(2000)->UseRealTime();

// The emulation's own cost of a measurement, with no waiting in it.
void BM_LevelMeasurementVirtualClock(benchmark::State& state) {
    power_on(ClockMode::simulated);
    uint8_t data[18];
    for (auto _ : state) measure_once(data);
    sb_cleanup();
}
BENCHMARK(BM_LevelMeasurementVirtualClock);

// A long recording through both bounce buffers, on the virtual clock.
void BM_Recording32001Bytes(benchmark::State& state) {
    power_on(ClockMode::simulated);
    static uint8_t data[32001];
    for (auto _ : state) {
        SoundRec(18000, data, sizeof data);
        while (sb_dma_active) cpu_idle();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sizeof data));
    sb_cleanup();
}
BENCHMARK(BM_Recording32001Bytes);

}  // namespace
