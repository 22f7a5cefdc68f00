#pragma once
// A sound file (WAVE, FLAC, AIFF, Ogg, Opus, MP3, as sound_decoder.h
// decodes them) heard as a CD track hears it: 44.1 kHz 16-bit stereo. Files at other rates are
// resampled with libsamplerate; mono plays on both sides, and of more
// channels the first two are the pair.
#include <cstdint>
#include <memory>
#include <string>

class AudioFile {
public:
    // Null with `error` set (the reason) when the file cannot be decoded.
    static std::unique_ptr<AudioFile> open(const std::string& path, std::string* error);
    virtual ~AudioFile() = default;
    // Its length in 44.1 kHz sample frames: what its decoder delivers, not
    // what its header claims.
    virtual int64_t frames() const = 0;
    // Writes up to `count` stereo frames from 44.1 kHz frame `frame` into
    // `stereo`; what lies past the end of the file is left as it is. Not for
    // two threads at once.
    virtual void read(int64_t frame, int count, int16_t* stereo) = 0;
};
