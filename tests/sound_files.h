#pragma once
// Sound files for tests, made by the tests through libsndfile: a sine tone,
// or samples that count up so a reader can tell where each one came from.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SoundFileSpec {
    int format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    int rate = 44100;
    int channels = 2;
    int64_t frames = 44100;
    double tone_hz = 0;  // 0: counting samples, first_value + frame + channel
    int first_value = 0;
};

// Tags as libsndfile writes them (SF_STR_TITLE and so on, UTF-8).
using SoundFileTags = std::vector<std::pair<int, std::string>>;

inline bool write_sound_file(const std::string& path, const SoundFileSpec& wanted, const SoundFileTags& tags = {}) {
    SF_INFO info{};
    info.samplerate = wanted.rate;
    info.channels = wanted.channels;
    info.format = wanted.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    for (const auto& [kind, text] : tags) sf_set_string(file, kind, text.c_str());
    std::vector<int16_t> samples(size_t(wanted.frames) * size_t(wanted.channels));
    for (int64_t i = 0; i < wanted.frames; ++i) {
        for (int c = 0; c < wanted.channels; ++c) {
            samples[size_t(i * wanted.channels + c)] =
                wanted.tone_hz > 0 ? int16_t(std::lround(8000.0 * std::sin(2.0 * M_PI * wanted.tone_hz * double(i) / wanted.rate)))
                                 : int16_t((wanted.first_value + i + c) % 30000);
        }
    }
    if ((wanted.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        // libsndfile 1.2.0's MP3 encoder garbles 16-bit writes, and the seek
        // table of its variable bitrate files sends a decoder's seeks astray;
        // floats at a constant bitrate make a file as LAME makes one.
        int mode = SF_BITRATE_MODE_CONSTANT;
        sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        std::vector<float> floats(samples.begin(), samples.end());
        for (float& sample : floats) sample /= 32768.0f;
        sf_writef_float(file, floats.data(), wanted.frames);
    } else {
        sf_writef_short(file, samples.data(), wanted.frames);
    }
    sf_close(file);
    return true;
}

// A stereo sound file's frames (the machine's WAV output), 16-bit and
// interleaved; none when it cannot be read.
inline std::vector<int16_t> read_stereo_frames(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr || info.channels != 2) {
        if (file != nullptr) sf_close(file);
        return {};
    }
    std::vector<int16_t> stereo(size_t(info.frames) * 2);
    stereo.resize(size_t(sf_readf_short(file, stereo.data(), info.frames)) * 2);
    sf_close(file);
    return stereo;
}

// The frequency of the tone in a run of mono samples, from its rising zero
// crossings; 0 for silence.
inline double tone_frequency(const int16_t* mono, size_t count, size_t stride, double rate) {
    int rises = 0;
    for (size_t i = 1; i < count; ++i) {
        if (mono[(i - 1) * stride] < 0 && mono[i * stride] >= 0) ++rises;
    }
    return rises * rate / double(count);
}
