// A network cover made into a jacket picture, on the look-up's worker
// thread: decoded, scaled to 240 x 240 and brought to 240 colours. The
// Cover Art Archive's front-500 is a JPEG of 500 x 500; a PNG and a large
// 1200 x 1200 JPEG for comparison. Milliseconds a cover.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "../tests/lookup_answers.h"
#include "desktop/cover_art.h"

namespace {

// A photograph-like picture: smooth gradients and a few edges.
std::vector<uint8_t> picture(int side) {
    std::vector<uint8_t> rgb(size_t(side) * size_t(side) * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t* p = rgb.data() + (size_t(y) * size_t(side) + size_t(x)) * 3;
            const bool disc = (x - side / 2) * (x - side / 2) + (y - side / 2) * (y - side / 2) < side * side / 9;
            p[0] = uint8_t(disc ? 240 : 255 * x / side);
            p[1] = uint8_t(disc ? 200 : (x ^ y) & 0x3F);
            p[2] = uint8_t(disc ? 40 : 255 * y / side);
        }
    }
    return rgb;
}

void convert(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        JacketPicture jacket;
        std::string problem;
        if (!jacket_from_cover(bytes, &jacket, &problem)) std::abort();
        benchmark::DoNotOptimize(jacket.pixels.data());
    }
}

void BM_CoverJpeg500(benchmark::State& state) { convert(state, jpeg_of(picture(500), 500, 500)); }
void BM_CoverPng500(benchmark::State& state) { convert(state, png_of(picture(500), 500, 500)); }
void BM_CoverJpeg1200(benchmark::State& state) { convert(state, jpeg_of(picture(1200), 1200, 1200)); }

}  // namespace

BENCHMARK(BM_CoverJpeg500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoverPng500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoverJpeg1200)->Unit(benchmark::kMillisecond);
