/*
 * Writes 16-bit stereo sound to a WAV file through libsndfile, with a null handle turning writes
 * and closing into no-ops after a failed open.
 */
#include "host/wav_file.h"

#include <sndfile.h>

#include <cstdio>

#include "base/audio_sectors.h"

WavFile::WavFile(const std::string& path) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // With no handle to ask, a null argument gets the reason for the failed open.
        std::fprintf(stderr, "audio: %s: %s; the disc plays silently\n", path.c_str(), sf_strerror(nullptr));
        return;
    }
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    file_ = file;
}

WavFile::~WavFile() {
    if (file_ != nullptr) sf_close(static_cast<SNDFILE*>(file_));
}

void WavFile::write(const int16_t* stereo, size_t frames) {
    // Counts frames, not samples: 100 frames read 200 values from the buffer.
    if (file_ != nullptr) sf_writef_short(static_cast<SNDFILE*>(file_), stereo, sf_count_t(frames));
}
