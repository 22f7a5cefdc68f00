// Text output and font loading.
#include <benchmark/benchmark.h>

#include "gui/kanji.h"
#include "pc/dosv.h"
#include "pc/dpmi.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"

namespace {

// A full 640-pixel line: 80 half-width cells of ASCII, kanji, kana and
// half-width katakana.
constexpr char kMixedLine[] =
    "Velcora CD-ROM "                                  // 15 cells
    "\x8A\xBF\x8E\x9A\x82\xA0\x82\xA2\x83\x41\x83\x43"  // kanji, ji, a, i, A, I: 12 cells
    "\xC3\xBD\xC4 "                                     // te su to: 4 cells
    "0123456789 The quick brown fox jumps "            // 37 cells
    "\x88\x9F\x88\xA0\x88\xA1\x88\xA2\x88\xA3\x88\xA4";  // 12 cells
static_assert(sizeof kMixedLine - 1 == 15 + 12 + 4 + 37 + 12);

// The benchmark library calls each function several times: boot once.
void boot_graphics_once()
{
    static const bool booted = [] {
        machine_boot_for_tests();
        GrSetMode(GR_default_graphics);
        return true;
    }();
    (void)booted;
}

void BM_kGrTextXY_MixedLine(benchmark::State& state)
{
    boot_graphics_once();
    for (auto _ : state) benchmark::DoNotOptimize(kGrTextXY(0, 200, kMixedLine, 15, 0));
    state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_kGrTextXY_MixedLine)->Unit(benchmark::kMicrosecond);

void BM_kGrTextXY_MixedLineTransparent(benchmark::State& state)
{
    boot_graphics_once();
    for (auto _ : state) benchmark::DoNotOptimize(kGrTextXY(0, 200, kMixedLine, 15, GrNOCOLOR));
    state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_kGrTextXY_MixedLineTransparent)->Unit(benchmark::kMicrosecond);

// Both Unifont files read and parsed, the service installed on fresh memory.
// Registered last: it resets the memory the text benchmarks drew through.
void BM_dosv_init_FontLoading(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        dpmi_init();
        state.ResumeTiming();
        dosv_init();
    }
}
BENCHMARK(BM_dosv_init_FontLoading)->Unit(benchmark::kMillisecond);

}  // namespace
