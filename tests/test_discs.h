#pragma once
// Discs for tests, made by the tests: a CUE sheet over one BIN. Silent
// tracks are holes of a sparse file, so a disc of any length costs nothing
// on disk; tone tracks carry a sine wave each, to be told apart by ear.
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct TestTrack {
    int32_t sectors = 75;    // from INDEX 01 to the next track's first index
    bool data = false;       // MODE1/2352
    double tone_hz = 0;      // 0: silence
    int32_t index0 = 0;      // sectors of INDEX 00 pregap before INDEX 01, in the file
};

inline std::string msf_of(int64_t sectors) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(sectors / 4500), int(sectors / 75 % 60),
                  int(sectors % 75));
    return text;
}

// A track's samples from `from` (sample frames into its INDEX 00 or 01).
inline void write_tone(int fd, int64_t byte_offset, int64_t frames, double hz) {
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        auto value = int16_t(std::lround(8000.0 * std::sin(2.0 * M_PI * hz * double(i) / 44100.0)));
        samples[size_t(i) * 2] = value;
        samples[size_t(i) * 2 + 1] = value;
    }
    if (pwrite(fd, samples.data(), samples.size() * 2, off_t(byte_offset)) < 0) std::perror("pwrite");
}

// Writes NAME.bin and NAME.cue in `folder`; returns the sheet's path.
inline std::string make_test_disc(const std::string& folder, const std::string& name,
                                  const std::vector<TestTrack>& tracks) {
    std::string bin = folder + "/" + name + ".bin";
    int fd = ::open(bin.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    std::string sheet = "FILE \"" + name + ".bin\" BINARY\n";
    int64_t at = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const TestTrack& track = tracks[i];
        char head[32];
        std::snprintf(head, sizeof head, "  TRACK %02d %s\n", int(i + 1), track.data ? "MODE1/2352" : "AUDIO");
        sheet += head;
        if (track.index0 > 0) sheet += "    INDEX 00 " + msf_of(at) + "\n";
        int64_t length = track.index0 + track.sectors;
        if (track.tone_hz > 0) write_tone(fd, at * 2352, length * 588, track.tone_hz);
        sheet += "    INDEX 01 " + msf_of(at + track.index0) + "\n";
        at += length;
    }
    if (ftruncate(fd, off_t(at * 2352)) != 0) std::perror("ftruncate");
    ::close(fd);
    std::string path = folder + "/" + name + ".cue";
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(sheet.c_str(), file);
    std::fclose(file);
    return path;
}

// A disc of `count` silent audio tracks of `sectors` sectors each.
inline std::string make_silent_disc(const std::string& folder, const std::string& name, int count,
                                    int32_t sectors) {
    return make_test_disc(folder, name, std::vector<TestTrack>(size_t(count), TestTrack{sectors}));
}

// A file of `bytes` zero bytes that takes no room on disk.
inline void write_sparse_file(const std::string& path, int64_t bytes) {
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0 || ftruncate(fd, off_t(bytes)) != 0) std::perror(path.c_str());
    if (fd >= 0) ::close(fd);
}

// A 16-bit WAV file of `frames` frames; channel c of frame i holds
// `first_value + i + c`, so a reader can tell where each sample came from.
inline void write_counting_wav(const std::string& path, int64_t frames, int channels, int rate, int first_value) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<int16_t> samples(size_t(frames) * size_t(channels));
    for (int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) samples[size_t(i * channels + c)] = int16_t((first_value + i + c) % 30000);
    }
    sf_writef_short(file, samples.data(), frames);
    sf_close(file);
}
