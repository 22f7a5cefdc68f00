// Reading the track lengths of an album folder of MP3s: 12 tracks, 60
// minutes at 128 kbit/s, each length from a scan of the file's frames (no
// decode). Goal: at most 300 ms for the album, tags included. The same
// album in FLAC, for comparison: each file looked into for a sheet inside,
// its header's count confirmed at the end of its stream.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "media/disc_folder.h"

namespace {

constexpr int kTracks = 12;
constexpr int64_t kTrackFrames = 5 * 60 * 44100;

// One five-minute track of near silence (LAME encodes it quickly, and a
// frame at a constant bit rate is as long whatever it holds), copied.
std::string make_album(const char* extension, int format) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (std::string("velcora-bench-album-") + extension);
    std::filesystem::create_directories(folder);
    const std::filesystem::path first = folder / (std::string("01 track.") + extension);
    if (!std::filesystem::exists(first)) {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = format;
        const std::string partial = (folder / (std::string("making.") + extension)).string();
        SNDFILE* file = sf_open(partial.c_str(), SFM_WRITE, &info);
        if (file == nullptr) return {};
        int mode = SF_BITRATE_MODE_CONSTANT;
        if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        std::vector<float> block(44100 * 2);
        for (size_t i = 0; i < block.size(); ++i) block[i] = float(i % 64) / 65536.0f;
        for (int64_t written = 0; written < kTrackFrames; written += 44100) sf_writef_float(file, block.data(), 44100);
        sf_close(file);
        std::filesystem::rename(partial, first);
    }
    for (int t = 2; t <= kTracks; ++t) {
        const std::filesystem::path copy =
            folder / ((t < 10 ? "0" : "") + std::to_string(t) + " track." + extension);
        if (!std::filesystem::exists(copy)) std::filesystem::copy_file(first, copy);
    }
    return folder.string();
}

void album_lengths(benchmark::State& state, const std::string& album) {
    if (album.empty()) {
        state.SkipWithError("cannot write the album's first file");
        return;
    }
    for (auto _ : state) {
        std::vector<std::string> problems;
        auto disc = open_disc_folder(album, &problems);
        if (disc == nullptr || disc->toc().tracks.size() != size_t(kTracks)) {
            state.SkipWithError("the album did not open whole");
            break;
        }
        benchmark::DoNotOptimize(disc->toc().leadout);
    }
}

void BM_AlbumOfMp3Lengths(benchmark::State& state) {
    album_lengths(state, make_album("mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III));
}
BENCHMARK(BM_AlbumOfMp3Lengths)->Unit(benchmark::kMillisecond);

void BM_AlbumOfFlacLengths(benchmark::State& state) {
    album_lengths(state, make_album("flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
}
BENCHMARK(BM_AlbumOfFlacLengths)->Unit(benchmark::kMillisecond);

}  // namespace
