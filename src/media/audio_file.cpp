#include "media/audio_file.h"

#include <samplerate.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <vector>

#include "base/regular_file.h"
#include "media/disc_source.h"
#include "media/sound_decoder.h"

namespace {

// The first two channels of `wide` (`channels` a frame) as a stereo pair.
template <typename Sample>
void to_pair(const Sample* wide, int channels, int64_t frames, Sample* pair) {
    for (int64_t i = 0; i < frames; ++i) {
        pair[2 * i] = wide[i * channels];
        pair[2 * i + 1] = wide[i * channels + (channels > 1 ? 1 : 0)];
    }
}

// An open file read as frames of `Sample` (16-bit integers, or floats for
// the converter), never past the frames its decoder delivers.
template <typename Sample>
class SoundFile : public AudioFile {
public:
    explicit SoundFile(std::unique_ptr<SoundDecoder> decoder) : decoder_(std::move(decoder)) {}

protected:
    // Up to `frames` frames as a stereo pair from where the file stands;
    // returns how many were read.
    int64_t read_pairs(Sample* pair, int64_t frames) {
        frames = std::clamp<int64_t>(decoder_->frames() - position_, 0, frames);
        const int channels = decoder_->channels();
        int64_t got = 0;
        if (channels == 2) {
            got = decoder_->read(pair, frames);
        } else {
            wide_.resize(size_t(frames * channels));
            got = decoder_->read(wide_.data(), frames);
            to_pair(wide_.data(), channels, got, pair);
        }
        got = std::max<int64_t>(0, got);
        position_ = got == frames ? position_ + got : -1;  // a short read leaves the decoder astray
        return got;
    }
    // A read that goes on where the last one ended needs no seek, so a
    // stream that cannot seek (a FLAC of unknown length) still plays in order.
    bool seek(int64_t frame) {
        if (frame >= decoder_->frames()) return false;
        if (frame == position_) return true;
        position_ = decoder_->seek(frame) ? frame : -1;
        return position_ >= 0;
    }

    std::unique_ptr<SoundDecoder> decoder_;

private:
    int64_t position_ = 0;  // -1: unknown
    std::vector<Sample> wide_;
};

class CdRateFile final : public SoundFile<int16_t> {
public:
    using SoundFile::SoundFile;
    int64_t frames() const override { return decoder_->frames(); }
    void read(int64_t frame, int count, int16_t* stereo) override {
        if (seek(frame)) read_pairs(stereo, count);
    }
};

// The converter runs on from one read to the next, so a play that reads
// sector after sector hears one continuous stream; a read elsewhere (a
// seek) starts it afresh from the input frame at that time.
class ResampledFile final : public SoundFile<float> {
public:
    ResampledFile(std::unique_ptr<SoundDecoder> decoder, SRC_STATE* converter)
        : SoundFile(std::move(decoder)), converter_(converter), ratio_(double(kSampleRate) / decoder_->rate()) {}
    ~ResampledFile() override { src_delete(converter_); }
    ResampledFile(const ResampledFile&) = delete;
    ResampledFile& operator=(const ResampledFile&) = delete;

    int64_t frames() const override {
        const int64_t rate = decoder_->rate();
        return (decoder_->frames() * kSampleRate + rate - 1) / rate;
    }

    void read(int64_t frame, int count, int16_t* stereo) override {
        if (frame != next_frame_) restart(frame);
        out_.resize(size_t(count) * 2);
        int produced = convert(out_.data(), count);
        src_float_to_short_array(out_.data(), stereo, produced * 2);
        next_frame_ = frame + count;
    }

private:
    static constexpr int64_t kBlockFrames = 4096;
    // Input frames the converter hears before the first frame wanted, so its
    // filter is filled as in a play from the start.
    static constexpr int64_t kLeadInFrames = 64;

    // Converts up to `count` frames into `out`; returns how many there were.
    int convert(float* out, int count) {
        int produced = 0;
        while (produced < count) {
            if (pending_ == 0 && !input_ended_) refill();
            SRC_DATA step{};
            step.data_in = in_.data() + (in_.size() / 2 - size_t(pending_)) * 2;
            step.input_frames = long(pending_);
            step.data_out = out + size_t(produced) * 2;
            step.output_frames = count - produced;
            step.src_ratio = ratio_;
            step.end_of_input = input_ended_ ? 1 : 0;
            if (src_process(converter_, &step) != 0) break;
            pending_ -= step.input_frames_used;
            produced += int(step.output_frames_gen);
            if (input_ended_ && step.output_frames_gen == 0) break;
        }
        return produced;
    }

    // Starts the converter at an input frame that falls exactly on an output
    // frame, a little before `frame`, and converts up to it, so a seek hears
    // the same samples as a play that got there in order.
    void restart(int64_t frame) {
        int64_t common = std::gcd(int64_t(decoder_->rate()), int64_t(kSampleRate));
        int64_t in_step = decoder_->rate() / common, out_step = kSampleRate / common;
        int64_t steps = std::max<int64_t>(0, frame / out_step - (kLeadInFrames + in_step - 1) / in_step);
        src_reset(converter_);
        pending_ = 0;
        in_.clear();
        input_ended_ = !seek(steps * in_step);
        std::vector<float> skipped(size_t(frame - steps * out_step) * 2);
        convert(skipped.data(), int(skipped.size() / 2));
    }

    void refill() {
        in_.resize(size_t(kBlockFrames) * 2);
        pending_ = read_pairs(in_.data(), kBlockFrames);
        in_.resize(size_t(pending_) * 2);
        if (pending_ == 0) input_ended_ = true;
    }

    SRC_STATE* converter_;
    double ratio_;
    int64_t next_frame_ = -1;
    std::vector<float> in_;  // the last block read; its last `pending_` frames not yet converted
    int64_t pending_ = 0;
    bool input_ended_ = false;
    std::vector<float> out_;
};

}  // namespace

std::unique_ptr<AudioFile> AudioFile::open(const std::string& path, std::string* error) {
    // A FIFO or a device among the sound files is not waited on: only a
    // regular file goes to the decoders, which open it by its name.
    bool not_regular = false;
    const int fd = open_regular_file(path, &not_regular);
    if (fd < 0) {
        *error = not_regular ? "not a regular file" : std::strerror(errno);
        return nullptr;
    }
    close(fd);
    std::unique_ptr<SoundDecoder> decoder = open_sound_decoder(path, error);
    if (decoder == nullptr) return nullptr;
    if (decoder->rate() == kSampleRate) return std::make_unique<CdRateFile>(std::move(decoder));
    int problem = 0;
    SRC_STATE* converter = decoder->rate() > 0 ? src_new(SRC_SINC_MEDIUM_QUALITY, 2, &problem) : nullptr;
    if (converter == nullptr) {
        *error = "cannot resample from " + std::to_string(decoder->rate()) + " Hz";
        return nullptr;
    }
    return std::make_unique<ResampledFile>(std::move(decoder), converter);
}
