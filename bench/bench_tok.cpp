// The configuration lookup runs at every drive poll and every fade step, so
// it must stay a cheap scan; reading a hostile file must stay quick too.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/scratch_dir.h"
#include "base/tok.h"

namespace {

void BM_TokGetLastOfFullTable(benchmark::State& state) {
    maxtokpal = 0;
    for (int i = 0; i < kTokEntries; ++i) {
        std::string line = "KEY" + std::to_string(i) + "=YES";
        TokSetup(line.data());
    }
    const std::string last = "key" + std::to_string(kTokEntries - 1);
    for (auto _ : state) {
        char value[kTokFieldBytes] = "";
        TokGet(last.c_str(), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_TokGetLastOfFullTable);

void BM_TokreadTenMegabyteLine(benchmark::State& state) {
    ScratchDir directory;
    write_host_file("Velcora.ini", "SB=YES " + std::string(10 * 1024 * 1024, 'x') + "\r\n");
    for (auto _ : state) {
        maxtokpal = 0;
        tokread();
        benchmark::DoNotOptimize(maxtokpal);
    }
    state.SetBytesProcessed(state.iterations() * 10 * 1024 * 1024);
}
BENCHMARK(BM_TokreadTenMegabyteLine)->Unit(benchmark::kMillisecond);

}  // namespace
