#pragma once
// A sound file's decoder, as a track hears it: frames of `channels()`
// samples at `rate()` from a chosen frame on. MP3 is decoded with libmpg123
// (gapless, so the LAME tag's encoder delay and padding are cut as a
// player cuts them); the other kinds (WAVE, AIFF, FLAC, Ogg Vorbis, Opus)
// with libsndfile. Neither library writes on stderr through it.
#include <cstdint>
#include <memory>
#include <string>

class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // The frames the decoder delivers from the first to the last, counted
    // from the audio when the file was opened, whatever its header claims:
    // MP3 by a scan of its frames, the others by reading the end of the
    // stream where the header's count is plausible and the stream can seek
    // there, else FLAC by a scan of its frames and the rest by decoding them
    // through.
    int64_t frames() const { return frames_; }
    // Moves to `frame`; false when the decoder cannot go there.
    virtual bool seek(int64_t frame) = 0;
    // Up to `count` frames into `out` from where the decoder stands;
    // returns how many were read (0 at the end or on a fault).
    virtual int64_t read(int16_t* out, int64_t count) = 0;
    virtual int64_t read(float* out, int64_t count) = 0;

protected:
    int rate_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
};

// Null with `error` set (a reason in this system's words) when the file
// cannot be decoded.
std::unique_ptr<SoundDecoder> open_sound_decoder(const std::string& path, std::string* error);

// The decoders of each library, which open_sound_decoder chooses between.
std::unique_ptr<SoundDecoder> open_mp3_decoder(const std::string& path, std::string* error);
std::unique_ptr<SoundDecoder> open_sndfile_decoder(const std::string& path, std::string* error);
