// The programme cells' and the position bar's drawing costs: what a disc's
// arrival draws (all marks of a 30-track disc, all 25 cells) and what every
// poll of a playing disc costs them when neither the highlight nor the line
// moves, which is most polls.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/test_discs.h"
#include "app/velcora.h"
#include "cd/cdplay.h"
#include "gui/gui.h"
#include "pc/cdrom.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "player/cdlist.h"
#include "player/lh.h"
#include "player/prog.h"

namespace {

void poll() {
    CD_GetDiskInfoSetBuf();
    CD_LocateSetBuf();
    CD_ChkDriveSetBuf();
}

// The main window's root, the two panels and a 30-track disc (a data track
// first) playing track 3.
void boot_player() {
    static const bool booted = [] {
        const std::string folder = (std::filesystem::temp_directory_path() / "velcora-bench-progbar").string();
        std::filesystem::create_directories(folder);
        std::vector<TestTrack> tracks(30, TestTrack{9000});
        tracks[0].data = true;
        setenv("VELCORA_CD", make_test_disc(folder, "disc", tracks).c_str(), 1);
        setenv("VELCORA_AUDIO", "off", 1);
        machine_boot_for_tests();
        cdrom_boot();
        CD_GetVer();
        CD_DrvSet();
        GrSetMode(GR_width_height_graphics, 640, 480);
        ID_base = GUI_Create(kClassPlate);
        GUI_SetSize(ID_base, 0, 0, 639, 479);
        LoH_Init();
        ProgInit();
        GUI_Show(ID_base);
        poll();
        CDL_Set();
        CDL_Play(3);
        poll();
        return true;
    }();
    (void)booted;
}

void BM_BarFullDrawing(benchmark::State& state) {
    boot_player();
    for (auto _ : state) LoH_Showfunc(0, kLoHFull);
}
BENCHMARK(BM_BarFullDrawing)->Unit(benchmark::kMicrosecond);

void BM_CellsFilled(benchmark::State& state) {
    boot_player();
    for (auto _ : state) ProgShow();
}
BENCHMARK(BM_CellsFilled)->Unit(benchmark::kMicrosecond);

void BM_PerPollUnchanged(benchmark::State& state) {
    boot_player();
    ProgInter(0);
    LoH_Showfunc(0, kLoHPosition);
    for (auto _ : state) {
        ProgInter(0);
        LoH_Showfunc(0, kLoHPosition);
    }
}
BENCHMARK(BM_PerPollUnchanged);

}  // namespace
