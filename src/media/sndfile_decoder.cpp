#include <FLAC/stream_decoder.h>
#include <sndfile.h>
#include <unistd.h>


#include <algorithm>
#include <vector>

#include "base/regular_file.h"
#include "media/sound_decoder.h"

namespace {

// Frames read from the end of the stream to confirm a header's count.
constexpr sf_count_t kTailFrames = 65536;

// The file through a descriptor of our own, so a FIFO in a file's place is
// not waited on. Null with `error` set.
SNDFILE* open_sound(const std::string& path, SF_INFO* info, std::string* error) {
    bool not_regular = false;
    const int fd = open_regular_file(path, &not_regular);
    if (fd < 0) {
        *error = not_regular ? "not a regular file" : "cannot be opened";
        return nullptr;
    }
    *info = {};
    SNDFILE* sound = sf_open_fd(fd, SFM_READ, info, SF_TRUE);
    if (sound == nullptr) {
        // libsndfile's reason, as a clause of our line.
        *error = sf_strerror(nullptr);
        if (error->ends_with('.')) error->pop_back();
        close(fd);
    }
    return sound;
}

// Reads on from where the stream stands to its end; the frames read.
sf_count_t count_to_end(SNDFILE* sound, int channels) {
    std::vector<float> scratch(size_t(4096) * size_t(channels));
    sf_count_t total = 0, got = 0;
    while ((got = sf_readf_float(sound, scratch.data(), 4096)) > 0) total += got;
    return total;
}

// The header's count, when reading the stream's last frames shows it true
// (or shows more): from the last seekable place before its end to the real
// end. -1 when the count is unknown (libsndfile gives the largest count
// for a FLAC whose STREAMINFO says 0) or the stream has nothing there.
sf_count_t confirmed_count(SNDFILE* sound, const SF_INFO& info) {
    if (info.frames <= 0 || info.frames == SF_COUNT_MAX) return -1;
    const sf_count_t from = std::max<sf_count_t>(0, info.frames - kTailFrames);
    if (sf_seek(sound, from, SEEK_SET) != from) return -1;
    const sf_count_t got = count_to_end(sound, info.channels);
    return got > 0 ? from + got : -1;
}

FLAC__StreamDecoderWriteStatus no_write(const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[],
                                        void*) {
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}
void no_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

FLAC__StreamDecoderReadStatus read_fd(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* fd) {
    const ssize_t got = read(*static_cast<int*>(fd), buffer, *bytes);
    *bytes = got > 0 ? size_t(got) : 0;
    if (got < 0) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// A FLAC stream's frames counted by their headers: libFLAC skips each frame
// without decoding it (a frame that fails its check is still one that the
// decoder delivers, as silence). -1 when the stream cannot be read so.
sf_count_t flac_frames_scanned(const std::string& path) {
    bool not_regular = false;
    int fd = open_regular_file(path, &not_regular);
    if (fd < 0) return -1;
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    sf_count_t frames = -1;
    if (decoder != nullptr &&
        FLAC__stream_decoder_init_stream(decoder, read_fd, nullptr, nullptr, nullptr, nullptr, no_write, nullptr,
                                         no_error, &fd) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
        FLAC__stream_decoder_process_until_end_of_metadata(decoder)) {
        frames = 0;
        while (FLAC__stream_decoder_skip_single_frame(decoder) &&
               FLAC__stream_decoder_get_state(decoder) != FLAC__STREAM_DECODER_END_OF_STREAM) {
            frames += FLAC__stream_decoder_get_blocksize(decoder);
        }
    }
    if (decoder != nullptr) FLAC__stream_decoder_delete(decoder);
    close(fd);
    return frames;
}

// What the decoder delivers, where the header's count is no count: a FLAC
// by a scan of its frames, the others decoded through.
sf_count_t frames_counted(const std::string& path, const SF_INFO& info, std::string* error) {
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) {
        const sf_count_t scanned = flac_frames_scanned(path);
        if (scanned >= 0) return scanned;
    }
    SF_INFO again{};
    SNDFILE* counting = open_sound(path, &again, error);
    if (counting == nullptr) return -1;
    const sf_count_t frames = count_to_end(counting, again.channels);
    sf_close(counting);
    return frames;
}

class SndfileDecoder final : public SoundDecoder {
public:
    SndfileDecoder(SNDFILE* sound, const SF_INFO& info, int64_t frames) : sound_(sound) {
        rate_ = info.samplerate;
        channels_ = info.channels;
        frames_ = frames;
    }
    ~SndfileDecoder() override { sf_close(sound_); }
    SndfileDecoder(const SndfileDecoder&) = delete;
    SndfileDecoder& operator=(const SndfileDecoder&) = delete;

    bool seek(int64_t frame) override { return sf_seek(sound_, frame, SEEK_SET) == frame; }
    int64_t read(int16_t* out, int64_t count) override { return sf_readf_short(sound_, out, count); }
    int64_t read(float* out, int64_t count) override { return sf_readf_float(sound_, out, count); }

private:
    SNDFILE* sound_;
};

}  // namespace

std::unique_ptr<SoundDecoder> open_sndfile_decoder(const std::string& path, std::string* error) {
    SF_INFO info{};
    SNDFILE* sound = open_sound(path, &info, error);
    if (sound == nullptr) return nullptr;
    if (info.channels <= 0) {
        sf_close(sound);
        *error = "no channels";
        return nullptr;
    }
    sf_count_t frames = confirmed_count(sound, info);
    if (frames < 0 || sf_seek(sound, 0, SEEK_SET) != 0) {
        // The header's count cannot be trusted, or a failed seek has left
        // the decoder astray: the file is counted apart, and a fresh decoder
        // starts at the beginning.
        sf_close(sound);
        frames = frames_counted(path, info, error);
        if (frames < 0) return nullptr;
        sound = open_sound(path, &info, error);
        if (sound == nullptr) return nullptr;
    }
    return std::make_unique<SndfileDecoder>(sound, info, frames);
}
