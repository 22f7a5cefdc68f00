#include "pc/cd_audio.h"
#include "pc/cd_audio_testing.h"


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "host/audio_device.h"
#include "host/host.h"
#include "host/live_audio.h"
#include "host/wav_file.h"

namespace {

// --- the timeline: every play the drive made, on the machine's samples ------

struct Segment {
    std::shared_ptr<DiscSource> disc;
    int32_t start = 0;
    uint64_t begin = 0;  // machine sample of the play's first frame
    uint64_t end = 0;    // machine sample just past its last
};

// Enough history for every reader that keeps up with the clock.
constexpr size_t kHistory = 16;

// The run of sectors read last. The readers of the timeline (the card's CD
// input at every measurement, the WAV output) move forward with the clock,
// so the disc is read a second at a time, into the same buffer.
class SectorCache {
public:
    SectorCache() : samples_(size_t(kSectors) * kFramesPerSector * 2) {}

    // The stereo frames of one sector.
    const int16_t* sector(const std::shared_ptr<DiscSource>& disc, int32_t sector) {
        if (disc != disc_ || sector < first_ || sector >= first_ + kSectors) {
            disc_ = disc;
            first_ = sector;
            disc->read_audio(sector, kSectors, samples_.data());
        }
        return samples_.data() + size_t(sector - first_) * kFramesPerSector * 2;
    }

private:
    static constexpr int kSectors = kSectorsPerSecond;
    std::vector<int16_t> samples_;
    std::shared_ptr<DiscSource> disc_;
    int32_t first_ = 0;
};

class Timeline {
public:
    void play(std::shared_ptr<DiscSource> disc, int32_t start, int32_t sectors, uint64_t at) {
        stop(at);
        segments_.push_back({std::move(disc), start, at, at + uint64_t(sectors) * kFramesPerSector});
        if (segments_.size() > kHistory) segments_.pop_front();
    }
    void stop(uint64_t at) {
        if (!segments_.empty()) segments_.back().end = std::clamp(at, segments_.back().begin, segments_.back().end);
    }
    void render(uint64_t first, size_t frames, int16_t* stereo) {
        std::memset(stereo, 0, frames * 2 * sizeof(int16_t));
        uint64_t last = first + frames;
        for (const Segment& segment : segments_) {
            for (uint64_t at = std::max(first, segment.begin); at < std::min(last, segment.end);) {
                const uint64_t offset = at - segment.begin;
                const size_t skip = size_t(offset % kFramesPerSector);
                const size_t count = size_t(std::min<uint64_t>(kFramesPerSector - skip, std::min(last, segment.end) - at));
                const int16_t* sector = cache_.sector(segment.disc, segment.start + int32_t(offset / kFramesPerSector));
                std::memcpy(stereo + (at - first) * 2, sector + skip * 2, count * 2 * sizeof(int16_t));
                at += count;
            }
        }
    }
    // No play sounds at or after `sample`.
    bool silent_from(uint64_t sample) const { return segments_.empty() || segments_.back().end <= sample; }
    // `count` frames from `first_us` on, one every `period_us`; silence where
    // nothing played. Where plays overlap the latest one sounds. The frames
    // of one sector of one play are read from it without a new search.
    void frames(uint64_t first_us, uint32_t period_us, int16_t* stereo, int count) {
        const int16_t* sector = nullptr;
        uint64_t sector_begin = 0, sector_end = 0;  // machine samples the sector gives
        for (int i = 0; i < count; ++i) {
            const uint64_t sample = sample_at(first_us + uint64_t(period_us) * uint64_t(i));
            if (sector == nullptr || sample < sector_begin || sample >= sector_end) {
                if (all_ended_by(sample)) {
                    std::fill(stereo + 2 * i, stereo + 2 * count, int16_t(0));
                    return;
                }
                sector = find_sector(sample, &sector_begin, &sector_end);
            }
            const size_t skip = sector != nullptr ? size_t(sample - sector_begin) : 0;
            stereo[2 * i] = sector != nullptr ? sector[skip * 2] : 0;
            stereo[2 * i + 1] = sector != nullptr ? sector[skip * 2 + 1] : 0;
        }
    }

private:
    // Every play ended by `sample`: from there on the line is silent.
    bool all_ended_by(uint64_t sample) const {
        return std::all_of(segments_.begin(), segments_.end(), [&](const Segment& s) { return s.end <= sample; });
    }

    // The sector that sounds at `sample`, and the samples from *begin to
    // *end that it gives without a later play's over them; nullptr when
    // nothing plays at `sample`.
    const int16_t* find_sector(uint64_t sample, uint64_t* begin, uint64_t* end) {
        for (size_t n = segments_.size(); n-- > 0;) {
            const Segment& segment = segments_[n];
            if (sample < segment.begin || sample >= segment.end) continue;
            const uint64_t offset = sample - segment.begin;
            *begin = segment.begin + offset / kFramesPerSector * kFramesPerSector;
            *end = std::min(*begin + kFramesPerSector, segment.end);
            for (size_t later = n + 1; later < segments_.size(); ++later) {
                if (segments_[later].begin > sample) *end = std::min(*end, segments_[later].begin);
            }
            return cache_.sector(segment.disc, segment.start + int32_t(offset / kFramesPerSector));
        }
        return nullptr;
    }

    std::deque<Segment> segments_;
    SectorCache cache_;
};

// The level the machine's output hears the line at (cd_audio_set_line_level).
double left_level = 1.0;
double right_level = 1.0;

// --- a WAV file of the machine's output --------------------------------------

class WavOutput {
public:
    explicit WavOutput(const std::string& path) : file_(path) {}

    void write_up_to(uint64_t sample, Timeline& timeline) {
        if (!file_.is_open()) return;
        while (written_ < sample) {
            size_t frames = size_t(std::min<uint64_t>(kChunkFrames, sample - written_));
            timeline.render(written_, frames, chunk_.data());
            scale_frames(chunk_.data(), frames, left_level, right_level);
            file_.write(chunk_.data(), frames);
            written_ += frames;
        }
    }

private:
    static constexpr size_t kChunkFrames = 8192;
    std::vector<int16_t> chunk_ = std::vector<int16_t>(kChunkFrames * 2);
    WavFile file_;
    uint64_t written_ = 0;
};

// --- module state ------------------------------------------------------------

Timeline timeline;
WavOutput* wav = nullptr;
bool live = false;  // the speakers are open

void start_live(LiveDevice device) { live = live_audio_start(device, left_level, right_level); }

}  // namespace

void cd_audio_init() {
    const char* setting = std::getenv("VELCORA_AUDIO");
    std::string value = setting != nullptr && *setting != '\0' ? setting : (host_headless() ? "off" : "sdl");
    if (value.starts_with("wav:") && value.size() > 4) {
        wav = new WavOutput(value.substr(4));
    } else if (value == "sdl") {
        start_live(LiveDevice::system_default);
    } else if (value == "pulse") {
        start_live(LiveDevice::pulse);
    } else if (value != "off") {
        std::fprintf(stderr, "audio: VELCORA_AUDIO=%s is not sdl, pulse, off or wav:PATH; the disc plays silently\n",
                     value.c_str());
    }
}

void cd_audio_shutdown(uint64_t now_us) {
    cd_audio_advance(now_us);
    delete wav;
    wav = nullptr;
    live = false;
    live_audio_end();
}

void cd_audio_play(std::shared_ptr<DiscSource> disc, int32_t start, int32_t sectors, uint64_t at_us) {
    cd_audio_advance(at_us);
    live_audio_play(disc, start, sectors);
    timeline.play(std::move(disc), start, sectors, sample_at(at_us));
}

void cd_audio_stop(uint64_t at_us) {
    cd_audio_advance(at_us);
    live_audio_stop();
    timeline.stop(sample_at(at_us));
}

void cd_audio_advance(uint64_t now_us) {
    if (wav != nullptr) wav->write_up_to(sample_at(now_us), timeline);
}

void cd_audio_set_line_level(double left_gain, double right_gain) {
    left_level = left_gain;
    right_level = right_gain;
    if (live) live_audio_set_gain(left_gain, right_gain);
}

void cd_audio_line(uint64_t first, size_t frames, int16_t* stereo) { timeline.render(first, frames, stereo); }

bool cd_audio_silent_from(uint64_t us) { return timeline.silent_from(sample_at(us)); }

void cd_audio_heard(uint64_t start_us, uint32_t period_us, int16_t* frames, int count) {
    timeline.frames(start_us, period_us, frames, count);
}
