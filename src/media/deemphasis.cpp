#include "media/deemphasis.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A high-shelving biquad (the audio EQ cookbook's form) whose gain, corner
// and slope were fitted, minimax, to the analog curve H(s) = (1 + s 15 us) /
// (1 + s 50 us) at 44.1 kHz: within 0.05 dB of it from 20 Hz to 20 kHz, 0 dB
// at 0 Hz, 10 kHz 7.2 dB under 1 kHz. A first-order filter by the bilinear
// transform would be 0.7 dB off at 10 kHz.
constexpr double kShelfGainDb = -9.481125713461058;
constexpr double kShelfHz = 5265.098608140446;
constexpr double kShelfSlope = 0.47443449322714953;

struct Biquad {
    double b0, b1, b2, a1, a2;
};

Biquad shelf() {
    const double a = std::pow(10.0, kShelfGainDb / 40.0);
    const double w0 = 2.0 * M_PI * kShelfHz / kSampleRate;
    const double c = std::cos(w0);
    const double alpha = std::sin(w0) / 2.0 * std::sqrt((a + 1.0 / a) * (1.0 / kShelfSlope - 1.0) + 2.0);
    const double root = 2.0 * std::sqrt(a) * alpha;
    const double a0 = (a + 1) - (a - 1) * c + root;
    return {a * ((a + 1) + (a - 1) * c + root) / a0, -2 * a * ((a - 1) + (a + 1) * c) / a0,
            a * ((a + 1) + (a - 1) * c - root) / a0, 2 * ((a - 1) - (a + 1) * c) / a0,
            ((a + 1) - (a - 1) * c - root) / a0};
}

// The filter's memory fades within a sector (its poles lie at 0.65 and
// 0.40: after 588 samples nothing of the past is left in 16 bits), so a
// read that starts a sector early is heard as a play that came through.
constexpr int kPrimeSectors = 1;
// The filter comes in and goes out over the first and last millisecond and
// a half of a flagged track, so the step between the shelved sound and the
// plain sound of a neighbour is no click; the neighbour keeps every bit.
constexpr int kFadeFrames = 64;

bool flagged_audio(const DiscTrack& track) {
    return (track.control & (kControlPreEmphasis | kControlData)) == kControlPreEmphasis;
}

class DeemphasizedDisc final : public DiscSource {
public:
    DeemphasizedDisc(std::unique_ptr<DiscSource> disc, const std::atomic<bool>* enabled)
        : disc_(std::move(disc)), enabled_(enabled), filter_(shelf()) {
        const DiscToc& toc = disc_->toc();
        for (size_t i = 0; i < toc.tracks.size(); ++i) {
            if (!flagged_audio(toc.tracks[i])) continue;
            const int32_t end = i + 1 < toc.tracks.size() ? toc.tracks[i + 1].start : toc.leadout;
            flagged_.push_back({toc.tracks[i].start, end});
        }
    }

    const DiscToc& toc() const override { return disc_->toc(); }
    DiscTexts texts() const override { return disc_->texts(); }
    std::map<int, std::string> track_files() const override { return disc_->track_files(); }

    void read_audio(int32_t first, int sectors, int16_t* stereo) override {
        const int32_t end = first + sectors;
        const bool touched = std::any_of(flagged_.begin(), flagged_.end(),
                                         [&](const Span& span) { return span.first < end && span.end > first; });
        if (!enabled_->load(std::memory_order_relaxed) || !touched) {
            disc_->read_audio(first, sectors, stereo);
            return;
        }
        const int32_t from = std::max(0, first - kPrimeSectors);
        std::vector<int16_t> plain(size_t(end - from) * kFramesPerSector * 2);
        disc_->read_audio(from, end - from, plain.data());
        std::vector<double> shelved(plain.size());
        for (int channel = 0; channel < 2; ++channel) run_filter(plain, channel, &shelved);
        const size_t skip = size_t(first - from) * kFramesPerSector;
        for (size_t frame = 0; frame < size_t(sectors) * kFramesPerSector; ++frame) {
            const double wet = wetness(int64_t(first) * kFramesPerSector + int64_t(frame));
            for (size_t channel = 0; channel < 2; ++channel) {
                const size_t at = (skip + frame) * 2 + channel;
                const double mixed = plain[at] + wet * (shelved[at] - plain[at]);
                stereo[frame * 2 + channel] = int16_t(std::clamp(std::lrint(mixed), -32768L, 32767L));
            }
        }
    }

private:
    struct Span {
        int32_t first, end;  // sectors
    };

    void run_filter(const std::vector<int16_t>& plain, int channel, std::vector<double>* out) const {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (size_t i = size_t(channel); i < plain.size(); i += 2) {
            const double x = plain[i];
            const double y = filter_.b0 * x + filter_.b1 * x1 + filter_.b2 * x2 - filter_.a1 * y1 - filter_.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            (*out)[i] = y;
        }
    }

    // How much of the shelved sound frame `frame` of the disc gets: 1 inside
    // a flagged track, 0 outside, a ramp at its ends.
    double wetness(int64_t frame) const {
        for (const Span& span : flagged_) {
            const int64_t begin = int64_t(span.first) * kFramesPerSector;
            const int64_t end = int64_t(span.end) * kFramesPerSector;
            if (frame < begin || frame >= end) continue;
            const int64_t edge = std::min(frame - begin, end - 1 - frame);
            return edge >= kFadeFrames ? 1.0 : double(edge + 1) / (kFadeFrames + 1);
        }
        return 0.0;
    }

    std::unique_ptr<DiscSource> disc_;
    const std::atomic<bool>* enabled_;
    Biquad filter_;
    std::vector<Span> flagged_;
};

}  // namespace

std::unique_ptr<DiscSource> with_deemphasis(std::unique_ptr<DiscSource> disc, const std::atomic<bool>* enabled) {
    if (disc == nullptr || std::none_of(disc->toc().tracks.begin(), disc->toc().tracks.end(), flagged_audio)) return disc;
    return std::make_unique<DeemphasizedDisc>(std::move(disc), enabled);
}
