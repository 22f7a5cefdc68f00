// The jacket square's animations, in milliseconds: a 240 x 240 picture
// pushed up into the square (file read included), with ordinary colour
// indices and with every pixel needing the colour search of indices 240 and
// up; and the wallpaper's slide-down. The delay that paces each step (about
// 0.4 s a run once calibrated at start-up) is left uncalibrated here, so
// the figures are the drawing work alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/library/picture_files.h"
#include "library/bmp.h"
#include "library/wl.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"

namespace {

void write_file(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The machine and a folder of picture files, made once for all runs.
void prepare() {
    static const bool ready = [] {
        machine_boot_for_tests();
        GrSetMode(GR_width_height_graphics, 640, 480);
        std::string folder = (std::filesystem::temp_directory_path() / "velcora-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) std::abort();
        std::filesystem::current_path(folder);
        std::filesystem::create_directory("bmp");
        write_file("bmp/ramp.bmp",
                   bmp_bytes(240, 240, ramp_colors(), [](int c, int r) { return uint8_t((c + r) % 240); }));
        // Every pixel 240 or above, and no colour near them: the longest search.
        std::vector<Rgb8> far(256, Rgb8{0, 0, 0});
        for (int i = 240; i < 256; ++i) far[size_t(i)] = {255, 255, 255};
        write_file("bmp/high.bmp", bmp_bytes(240, 240, far, [](int c, int r) { return uint8_t(240 + (c + r) % 16); }));
        write_file("wl.oj", wallpaper_bytes(28800, [](int x, int r) { return uint8_t((x / 8 + r / 8) % 16); }));
        wl(0);
        return true;
    }();
    (void)ready;
}

void BM_PushUpPicture(benchmark::State& state, const char* path) {
    prepare();
    for (auto _ : state) benchmark::DoNotOptimize(bmpshow(path, 10, 10));
}
BENCHMARK_CAPTURE(BM_PushUpPicture, ordinary_colours, "bmp\\ramp.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PushUpPicture, all_searched_colours, "bmp\\high.bmp")->Unit(benchmark::kMillisecond);

void BM_SlideDownWallpaper(benchmark::State& state) {
    prepare();
    for (auto _ : state) wlshow(1);
}
BENCHMARK(BM_SlideDownWallpaper)->Unit(benchmark::kMillisecond);

}  // namespace
