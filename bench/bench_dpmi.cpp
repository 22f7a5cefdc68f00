// The cost of the virtual PC's core services on the system's hot paths: a
// drive request (three of them each poll) and a key through the BIOS buffer.
#include <benchmark/benchmark.h>

#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/clock_testing.h"
#include "pc/dpmi.h"

namespace {

void power_on() {
    clock_init(ClockMode::simulated);
    dpmi_init();
    bios_init();
}

// Stands for the CD extension: marks the request header done.
void answer_request(RealModeRegs& regs) {
    uint32_t header = (uint32_t(regs.x.es) << 4) + regs.x.bx;
    dpmi_poke_word(header + 3, 0x0100);
}

// As a drive request is sent: a block of conventional memory, the request
// copied in, INT 2Fh, the request copied back, the block freed.
void BM_DeviceRequestRoundTrip(benchmark::State& state) {
    power_on();
    dpmi_set_real_vector(0x2F, dpmi_install_routine(answer_request));
    uint8_t request[26] = {26, 0, 3};
    for (auto _ : state) {
        DosBlock block;
        dpmi_dos_alloc(sizeof request / 16 + 1, &block);
        uint32_t linear = uint32_t(block.segment) << 4;
        dosmemput(request, sizeof request, linear);
        RealModeRegs regs{};
        regs.x.ax = 0x1510;
        regs.x.es = block.segment;
        dpmi_simulate_interrupt(0x2F, &regs);
        dosmemget(linear, sizeof request, request);
        dpmi_dos_free(block.selector);
        benchmark::DoNotOptimize(request);
    }
}
BENCHMARK(BM_DeviceRequestRoundTrip);

void BM_KeyThroughTheBiosBuffer(benchmark::State& state) {
    power_on();
    for (auto _ : state) {
        bios_key_push(331);
        benchmark::DoNotOptimize(kbhit());
        benchmark::DoNotOptimize(getkey());
    }
}
BENCHMARK(BM_KeyThroughTheBiosBuffer);

}  // namespace
