// The display's costs: a full-screen fill, one composed frame (the
// framebuffer through the DAC with the pointer on top, scaled), the look for
// changed rows, and, where a window can be opened, a whole frame presented
// on it.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/frame.h"
#include "pc/grx.h"
#include "host/host_window.h"
#include "host/host_window_testing.h"
#include "pc/console.h"

namespace {

void fill_screen_pattern() {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) GrPlot(x, y, (x ^ y) & 0xFF);
}

void pointer_on() {
    MouseInit();
    MouseDisplayCursor();
    MouseWarp(320, 240);
}

void BM_FullScreenFilledBox(benchmark::State& state) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    const GrColor op = GrColor(state.range(0));
    int color = 0;
    for (auto _ : state) {
        GrFilledBox(0, 0, 639, 479, op | (++color & 0xFF));
        benchmark::DoNotOptimize(grx_framebuffer()[640 * 480 - 1]);
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_FullScreenFilledBox)->Arg(GrWRITE)->Arg(GrXOR)->ArgName("op");

void BM_ComposeFrame(benchmark::State& state) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    fill_screen_pattern();
    pointer_on();
    const int scale = int(state.range(0));
    std::vector<uint32_t> out(size_t(640 * scale) * size_t(480 * scale));
    const FrameTarget target{out.data(), 640 * scale, 640 * scale, 480 * scale};
    for (auto _ : state) {
        const FramePalette palette = frame_palette(grx_dac(), kArgb8888);
        compose_rows(grx_framebuffer(), palette, grx_pointer_image(), 0, 479, {scale, 0, 0}, target);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ComposeFrame)->Arg(1)->Arg(2)->ArgName("scale");

// The display's look for changes after a redraw that changed no pixel (the
// level meter drawing its bars again): the rows drawn on are compared only.
void BM_FindChangedRowsAfterSameDrawing(benchmark::State& state) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    GrClearScreen(5);
    pointer_on();
    ShownFrame shown;
    shown.take_changes(grx_framebuffer(), grx_dac(), grx_pointer_image(), grx_take_drawn_rows());
    const int rows = int(state.range(0));
    for (auto _ : state) {
        GrFilledBox(0, 0, 639, rows - 1, 5);
        benchmark::DoNotOptimize(
            shown.take_changes(grx_framebuffer(), grx_dac(), grx_pointer_image(), grx_take_drawn_rows()).size());
    }
}
BENCHMARK(BM_FindChangedRowsAfterSameDrawing)->Arg(16)->Arg(480)->ArgName("rows");

// A window on a desktop; SDL's invisible fallback drivers do not count.
bool window_can_open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool visible = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return visible;
}

void BM_PresentFrameOnWindow(benchmark::State& state) {
    if (!window_can_open()) {
        state.SkipWithError("no window can be opened here");
        return;
    }
    setenv("VELCORA_DISPLAY", "window", 1);
    setenv("VELCORA_SCALE", "1", 1);
    console_init("bench");
    GrSetMode(GR_width_height_graphics, 640, 480);
    fill_screen_pattern();
    pointer_on();
    for (auto _ : state) window_present();
    GrSetMode(GR_default_text);
    console_shutdown();
}
BENCHMARK(BM_PresentFrameOnWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
