#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "base/regular_file.h"
#include "media/sound_decoder.h"

namespace {

// Where the music lies in the decoded stream, LAME's way: the encoder's
// delay and the decoder's are cut at the start, the encoder's padding at
// the end; a file cut short keeps what it has to its end.
struct GaplessSpan {
    int64_t begin = 0;
    int64_t end = 0;
};

// Decodes to floats at the file's own rate. The scan at opening fills the
// stream's frame index, so every seek lands on the exact sample.
class Mp3Decoder final : public SoundDecoder {
public:
    Mp3Decoder(mpg123_handle* stream, int fd, int rate, int channels, GaplessSpan span)
        : stream_(stream), fd_(fd), begin_(span.begin) {
        rate_ = rate;
        channels_ = channels;
        frames_ = span.end - span.begin;
    }
    ~Mp3Decoder() override {
        mpg123_close(stream_);
        mpg123_delete(stream_);
        close(fd_);
    }
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    bool seek(int64_t frame) override {
        const off_t at = off_t(frame + begin_);
        position_ = mpg123_seek(stream_, at, SEEK_SET) == at ? frame : frames_;
        return position_ == frame;
    }

    int64_t read(float* out, int64_t count) override {
        count = std::clamp<int64_t>(frames_ - position_, 0, count);
        const size_t frame_bytes = size_t(channels_) * sizeof(float);
        const size_t wanted = size_t(count) * frame_bytes;
        size_t have = 0;
        while (have < wanted) {
            size_t done = 0;
            int result = mpg123_read(stream_, reinterpret_cast<unsigned char*>(out) + have, wanted - have, &done);
            have += done;
            if (result == MPG123_NEW_FORMAT) continue;
            if (result != MPG123_OK || done == 0) break;
        }
        position_ += int64_t(have / frame_bytes);
        return int64_t(have / frame_bytes);
    }

    // Full scale as libsndfile gives a float stream in 16 bits.
    int64_t read(int16_t* out, int64_t count) override {
        floats_.resize(size_t(count) * size_t(channels_));
        int64_t got = read(floats_.data(), count);
        for (size_t i = 0; i < size_t(got) * size_t(channels_); ++i) {
            out[i] = int16_t(std::lrint(std::clamp(floats_[i] * 32767.0f, -32768.0f, 32767.0f)));
        }
        return got;
    }

private:
    mpg123_handle* stream_;
    int fd_;
    int64_t begin_;
    int64_t position_ = 0;
    std::vector<float> floats_;
};

long state_of(mpg123_handle* stream, mpg123_state what) {
    long value = -1;
    double ignored = 0;
    return mpg123_getstate(stream, what, &value, &ignored) == MPG123_OK ? value : -1;
}

// Scans every frame of the stream (no decode) and places the music in it.
// The padding is cut only when the scan finds the frames the Xing tag
// counts: a file cut short has lost its padding with its end. (libmpg123's
// own gapless mode gives up its delay too when the counts differ.)
bool scan(mpg123_handle* stream, GaplessSpan* span) {
    const off_t tagged_frames = mpg123_framelength(stream);
    if (mpg123_scan(stream) != MPG123_OK) return false;
    const off_t frames = mpg123_framelength(stream);
    const off_t samples = mpg123_length(stream);
    if (samples <= 0) return false;
    const long delay = state_of(stream, MPG123_ENC_DELAY);
    const long padding = state_of(stream, MPG123_ENC_PADDING);
    const long decoder_delay = std::max(0L, state_of(stream, MPG123_DEC_DELAY));
    span->begin = delay >= 0 ? std::min<int64_t>(samples, delay + decoder_delay) : 0;
    span->end = samples;
    if (delay >= 0 && padding >= 0 && frames == tagged_frames) {
        span->end = std::clamp<int64_t>(int64_t(samples) - padding + decoder_delay, span->begin, samples);
    }
    return true;
}

// Every rate the library decodes, mono or stereo, as floats only.
void accept_floats_only(mpg123_handle* stream) {
    mpg123_format_none(stream);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) mpg123_format(stream, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
}

}  // namespace

std::unique_ptr<SoundDecoder> open_mp3_decoder(const std::string& path, std::string* error) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });
    bool not_regular = false;
    const int fd = open_regular_file(path, &not_regular);
    if (fd < 0) {
        *error = not_regular ? "not a regular file" : "cannot be opened";
        return nullptr;
    }
    int problem = MPG123_OK;
    mpg123_handle* stream = mpg123_new(nullptr, &problem);
    if (stream == nullptr) {
        close(fd);
        *error = "no MP3 decoder";
        return nullptr;
    }
    // The library's own warnings (a Xing tag's size off, fuzzy seeking)
    // would reach stderr: its text is kept quiet, the scan below makes
    // lengths and seeks exact whatever the tag says. Junk before the first
    // frame is skipped however long it is. The gapless cut is ours (scan).
    mpg123_param(stream, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_param(stream, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(stream, MPG123_RESYNC_LIMIT, -1, 0);
    accept_floats_only(stream);
    long rate = 0;
    int channels = 0, encoding = 0;
    GaplessSpan span;
    if (mpg123_open_fd(stream, fd) != MPG123_OK || mpg123_getformat(stream, &rate, &channels, &encoding) != MPG123_OK ||
        !scan(stream, &span)) {
        mpg123_delete(stream);
        close(fd);
        *error = "no MPEG audio frames in it";
        return nullptr;
    }
    auto decoder = std::make_unique<Mp3Decoder>(stream, fd, int(rate), channels, span);
    decoder->seek(0);
    return decoder;
}
