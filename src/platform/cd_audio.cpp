/*
 * Keeps a timeline of the plays in machine samples and sends the disc's sound to a WAV file or a
 * live device. The WAV file and the card's recording input are rendered from the timeline, while
 * live output reads the disc itself through a ring filled by its own thread. A play or stop first
 * brings the WAV file up to its moment, then tells the live output, then changes the timeline. The
 * timeline and the WAV file have no lock, so their calls must not overlap; the live output guards
 * what its threads share with lock_.
 */
#include "platform/cd_audio.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/sb16.h"

namespace {

// --- the timeline: every play the drive made, on the machine's samples ------

struct Segment {
    // Shared ownership keeps the disc readable for as long as the play is in the history.
    std::shared_ptr<DiscSource> disc;
    int32_t start = 0;
    uint64_t begin = 0;  // machine sample of the play's first frame
    uint64_t end = 0;    // machine sample just past its last
};

// Enough history for every reader that keeps up with the clock.
constexpr size_t kHistory = 16;

// Plays in order of time. Each new play cuts the one before it, so segments do not overlap as long
// as the moments passed in never go back.
class Timeline {
public:
    void play(std::shared_ptr<DiscSource> disc, int32_t start, int32_t sectors, uint64_t at) {
        stop(at);
        segments_.push_back({std::move(disc), start, at, at + uint64_t(sectors) * kFramesPerSector});
        if (segments_.size() > kHistory) segments_.pop_front();
    }
    void stop(uint64_t at) {
        // A stop can shorten the last play but not lengthen it: one after the play's end changes
        // nothing, and one before its beginning leaves it empty.
        if (!segments_.empty()) segments_.back().end = std::clamp(at, segments_.back().begin, segments_.back().end);
    }
    // Starts from silence and copies in the part of each play that falls inside the window. For
    // 500 frames from sample 1000 and a play over 1200 to 9000, it fills 1200 to 1500, starting
    // 200 frames into the output.
    void render(uint64_t first, size_t frames, int16_t* stereo) const {
        std::memset(stereo, 0, frames * 2 * sizeof(int16_t));
        uint64_t last = first + frames;
        for (const Segment& segment : segments_) {
            uint64_t from = std::max(first, segment.begin);
            uint64_t to = std::min(last, segment.end);
            if (from < to) render_segment(segment, from, to, stereo + (from - first) * 2);
        }
    }

private:
    // The disc is read in whole sectors, so the read covers the range and the excess is dropped.
    // At 588 frames a sector, 300 frames from offset 1000 start in the play's second sector, skip
    // 412 and need two sectors.
    static void render_segment(const Segment& segment, uint64_t from, uint64_t to, int16_t* out) {
        uint64_t offset = from - segment.begin;
        int32_t sector = segment.start + int32_t(offset / kFramesPerSector);
        size_t skip = offset % kFramesPerSector;
        size_t frames = size_t(to - from);
        int sectors = int((skip + frames + kFramesPerSector - 1) / kFramesPerSector);
        std::vector<int16_t> buffer(size_t(sectors) * kFramesPerSector * 2);
        segment.disc->read_audio(sector, sectors, buffer.data());
        std::memcpy(out, buffer.data() + skip * 2, frames * 2 * sizeof(int16_t));
    }

    std::deque<Segment> segments_;
};

// The machine's output hears the CD through the mixer's CD volume.
void apply_cd_volume(int16_t* stereo, size_t frames) {
    int left = 31, right = 31;
    sb16_cd_volume(&left, &right);
    // At full volume the samples pass through unchanged.
    if (left == 31 && right == 31) return;
    const double gain[2] = {sb16_level_gain(left), sb16_level_gain(right)};
    // Even positions are left, odd ones right. The gains are at most 1.0, so the result still fits
    // 16 bits.
    for (size_t i = 0; i < frames * 2; ++i) stereo[i] = int16_t(std::lround(stereo[i] * gain[i % 2]));
}

// --- a WAV file of the machine's output --------------------------------------

class WavOutput {
public:
    explicit WavOutput(const std::string& path) : path_(path) {
        SF_INFO info{};
        info.samplerate = kSampleRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        file_ = sf_open(path.c_str(), SFM_WRITE, &info);
        // With no file, write_up_to does nothing and the machine runs on.
        if (file_ == nullptr) {
            std::fprintf(stderr, "audio: %s: %s; the disc plays silently\n", path.c_str(), sf_strerror(nullptr));
            return;
        }
        // The header stays valid after every write, so a run that ends
        // abruptly still leaves a playable file.
        sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    }
    ~WavOutput() {
        if (file_ != nullptr) sf_close(file_);
    }
    // The object owns the open file; a copy would close it a second time.
    WavOutput(const WavOutput&) = delete;
    WavOutput& operator=(const WavOutput&) = delete;

    // Appends everything from the last sample written up to `sample`, silence included, so a
    // position in the file equals the machine sample. It must run before the timeline changes, or
    // the gap would be rendered from the new state. The volume is read once per chunk, at the time
    // of writing.
    void write_up_to(uint64_t sample, const Timeline& timeline) {
        if (file_ == nullptr) return;
        constexpr size_t kChunk = 8192;
        std::vector<int16_t> chunk(kChunk * 2);
        while (written_ < sample) {
            size_t frames = size_t(std::min<uint64_t>(kChunk, sample - written_));
            timeline.render(written_, frames, chunk.data());
            apply_cd_volume(chunk.data(), frames);
            sf_writef_short(file_, chunk.data(), sf_count_t(frames));
            written_ += frames;
        }
    }

private:
    std::string path_;
    SNDFILE* file_ = nullptr;
    uint64_t written_ = 0;
};

// --- live output through SDL -------------------------------------------------

// A reader thread keeps a ring of the play's samples filled ahead of the
// device, so nothing the main thread does (a busy animation, a slow file)
// reaches the audio callback. A play or a stop empties the ring: the new
// sound starts within the device's own buffer (about 23 ms).
class LiveOutput {
public:
    // The ring and the reader must be there before the device is unpaused, because the callback
    // uses the ring at once. SDL opens a device paused and, with no format changes allowed,
    // converts to the hardware's format itself.
    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return report();
        SDL_AudioSpec want{};
        want.freq = kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &LiveOutput::callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_ == 0) {
            report();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        ring_.assign(kRingFrames * 2, 0);
        reader_ = std::thread(&LiveOutput::read_ahead, this);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    // For use after a successful open. The flag is set under the lock so that the reader cannot
    // miss it between its check and its wait, and the reader is joined before the device goes.
    void close() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            quitting_ = true;
        }
        wake_.notify_all();
        if (reader_.joinable()) reader_.join();
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void play(std::shared_ptr<DiscSource> disc, int32_t start, int32_t sectors) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            job_ = {std::move(disc), start, sectors};
            // The new number tells the reader that a chunk it is still reading belongs to the old
            // play.
            ++generation_;
            filled_ = 0;
        }
        wake_.notify_all();
    }

    // Nobody is woken: an empty job gives the reader nothing to do.
    void stop() {
        std::lock_guard<std::mutex> hold(lock_);
        job_ = {};
        ++generation_;
        filled_ = 0;
    }

private:
    static constexpr size_t kRingFrames = 16384;  // about 370 ms
    static constexpr int kChunkSectors = 2;

    struct Job {
        std::shared_ptr<DiscSource> disc;
        int32_t next = 0;
        int32_t left = 0;
    };

    bool report() {
        std::fprintf(stderr, "audio: no output device (%s); the disc plays silently\n", SDL_GetError());
        return false;
    }

    void read_ahead() {
        std::vector<int16_t> chunk(size_t(kChunkSectors) * kFramesPerSector * 2);
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [&] {
                // Waits for room for a full chunk, even when the play's last read will be shorter.
                return quitting_ || (job_.left > 0 && kRingFrames - filled_ >= size_t(kChunkSectors) * kFramesPerSector);
            });
            if (quitting_) return;
            // The copy keeps the disc alive while the lock is released. The read runs unlocked, so
            // a slow disc does not hold up the audio callback.
            Job job = job_;
            uint64_t generation = generation_;
            int sectors = std::min(job.left, kChunkSectors);
            hold.unlock();
            job.disc->read_audio(job.next, sectors, chunk.data());
            hold.lock();
            // A play or stop came during the read: the chunk is dropped, and job_ is not advanced
            // because it is now another job.
            if (generation != generation_) continue;
            push(chunk.data(), size_t(sectors) * kFramesPerSector);
            job_.next += sectors;
            job_.left -= sectors;
        }
    }

    // The caller holds the lock and has checked for room. With head 16000 and 1000 frames filled,
    // the first frame goes to 17000 modulo 16384, which is 616.
    void push(const int16_t* frames, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            size_t at = (head_ + filled_ + i) % kRingFrames;
            ring_[at * 2] = frames[i * 2];
            ring_[at * 2 + 1] = frames[i * 2 + 1];
        }
        filled_ += count;
    }

    // Missing samples (a stop, an empty ring) are silence.
    static void callback(void* self_pointer, Uint8* stream, int length) {
        auto* self = static_cast<LiveOutput*>(self_pointer);
        auto* out = reinterpret_cast<int16_t*>(stream);
        // A frame is two 16-bit samples, four bytes.
        size_t frames = size_t(length) / 4;
        std::memset(stream, 0, size_t(length));
        {
            std::lock_guard<std::mutex> hold(self->lock_);
            size_t take = std::min(frames, self->filled_);
            for (size_t i = 0; i < take; ++i) {
                size_t at = (self->head_ + i) % kRingFrames;
                out[i * 2] = self->ring_[at * 2];
                out[i * 2 + 1] = self->ring_[at * 2 + 1];
            }
            self->head_ = (self->head_ + take) % kRingFrames;
            self->filled_ -= take;
        }
        // The volume is applied after the ring, so a change is heard without waiting for the
        // buffered audio to play out.
        apply_cd_volume(out, frames);
        self->wake_.notify_all();
    }

    SDL_AudioDeviceID device_ = 0;
    std::thread reader_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<int16_t> ring_;
    size_t head_ = 0;
    size_t filled_ = 0;
    Job job_;
    uint64_t generation_ = 0;
    bool quitting_ = false;
};

// --- module state ------------------------------------------------------------

Timeline timeline;
// At most one of these two outputs is set; null means that it is not in use.
WavOutput* wav = nullptr;
LiveOutput* live = nullptr;

}  // namespace

void cd_audio_init() {
    const char* setting = std::getenv("VELCORA_AUDIO");
    // Unset and empty count alike: off without a display host, live output with one.
    std::string value = setting != nullptr && *setting != '\0' ? setting : (host_headless() ? "off" : "sdl");
    // `wav:` with no path falls through to the message below.
    if (value.starts_with("wav:") && value.size() > 4) {
        wav = new WavOutput(value.substr(4));
    } else if (value == "sdl") {
        live = new LiveOutput;
        if (!live->open()) {
            delete live;
            live = nullptr;
        }
    } else if (value != "off") {
        std::fprintf(stderr, "audio: VELCORA_AUDIO=%s is not sdl, off or wav:PATH; the disc plays silently\n",
                     value.c_str());
    }
}

// The WAV file gets its last samples before it is closed. The pointers are cleared, so later calls
// find no output.
void cd_audio_shutdown(uint64_t now_us) {
    cd_audio_advance(now_us);
    delete wav;
    wav = nullptr;
    if (live != nullptr) live->close();
    delete live;
    live = nullptr;
}

// The live output takes its own reference to the disc before the timeline takes over this one.
void cd_audio_play(std::shared_ptr<DiscSource> disc, int32_t start, int32_t sectors, uint64_t at_us) {
    cd_audio_advance(at_us);
    if (live != nullptr) live->play(disc, start, sectors);
    timeline.play(std::move(disc), start, sectors, sample_at(at_us));
}

void cd_audio_stop(uint64_t at_us) {
    cd_audio_advance(at_us);
    if (live != nullptr) live->stop();
    timeline.stop(sample_at(at_us));
}

void cd_audio_advance(uint64_t now_us) {
    if (wav != nullptr) wav->write_up_to(sample_at(now_us), timeline);
}

void cd_audio_line(uint64_t first, size_t frames, int16_t* stereo) { timeline.render(first, frames, stereo); }

// Renders the stretch once, then picks the machine sample at each frame's time. At 44100 samples a
// second and 125 microseconds a frame, the picks lie 5 or 6 samples apart.
void cd_audio_heard(uint64_t start_us, uint32_t period_us, int16_t* frames, int count) {
    // A count of zero would make count - 1 wrap to a huge value below.
    if (count <= 0) return;
    uint64_t first = sample_at(start_us);
    uint64_t last = sample_at(start_us + uint64_t(period_us) * uint64_t(count - 1));
    std::vector<int16_t> line(size_t(last - first + 1) * 2);
    timeline.render(first, size_t(last - first + 1), line.data());
    for (int i = 0; i < count; ++i) {
        // Each position is worked out from the start time, so rounding does not add up over the
        // frames.
        size_t at = size_t(sample_at(start_us + uint64_t(period_us) * uint64_t(i)) - first);
        frames[2 * i] = line[at * 2];
        frames[2 * i + 1] = line[at * 2 + 1];
    }
}
