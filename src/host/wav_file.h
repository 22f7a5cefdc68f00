#pragma once
// A WAV file the machine's sound goes into (VELCORA_AUDIO=wav:PATH): 44.1 kHz
// 16-bit stereo, its header kept valid after every write, so a run that
// ends abruptly still leaves a playable file.
#include <cstddef>
#include <cstdint>
#include <string>

class WavFile {
public:
    // Opens `path` for writing. When it cannot, says so on stderr and every
    // write does nothing.
    explicit WavFile(const std::string& path);
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    bool is_open() const { return file_ != nullptr; }
    // Appends `frames` interleaved stereo frames.
    void write(const int16_t* stereo, size_t frames);

private:
    void* file_ = nullptr;  // the SNDFILE, kept out of the callers' sight
};
