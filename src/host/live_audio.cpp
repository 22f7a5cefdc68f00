#include "host/live_audio.h"
#include "host/live_audio_testing.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/audio_device.h"

namespace {

using Clock = std::chrono::steady_clock;

// A device with nothing to play is closed this long after its last sound, as
// a desktop player does, so an idle player holds no sound stream.
constexpr auto kIdleClose = std::chrono::seconds(1);
// A refill reads at most a second of the disc at once.
constexpr int kMaxChunkSectors = kSectorsPerSecond;

// A device that has gone is opened again after these waits, the last one
// repeated while the play lasts.
constexpr std::chrono::milliseconds kReconnectWaits[] = {std::chrono::milliseconds(500), std::chrono::seconds(1),
                                                         std::chrono::seconds(2), std::chrono::seconds(4)};
// How often the reader looks whether a device that calls nobody has gone.
constexpr auto kLostCheck = std::chrono::milliseconds(250);

struct Job {
    std::shared_ptr<AudioSectors> disc;
    int32_t next = 0;
    int32_t left = 0;
    // Where and when the play began: the drive plays on while no device is
    // heard, and the sound comes back where the drive is by then.
    int32_t first = 0;
    Clock::time_point since{};
};

// Locks, always taken in this order: device_lock_ (which device is open),
// the device's own lock, lock_ (the job and the reader's wake-ups).
class LiveAudio {
public:
    bool start(LiveDevice kind, double left, double right) {
        kind_ = kind;
        left_ = left;
        right_ = right;
        std::string problem;
        device_ = open_device(left, right, &problem);
        if (device_ == nullptr) {
            std::fprintf(stderr, "audio: no output device (%s); the disc plays silently\n", problem.c_str());
            return false;
        }
        reader_ = std::thread(&LiveAudio::run, this);
        pthread_setname_np(reader_.native_handle(), "velcora-audio");
        return true;
    }

    void end() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            quitting_ = true;
        }
        wake_.notify_all();
        if (reader_.joinable()) reader_.join();
        device_.reset();
    }

    void set_job(Job job) {
        job.first = job.next;
        job.since = Clock::now();
        auto change = [&] {
            std::lock_guard<std::mutex> hold(lock_);
            job_ = std::move(job);
            ++generation_;
        };
        {
            std::lock_guard<std::mutex> hold(device_lock_);
            if (device_ != nullptr) {
                device_->flush(change);
            } else {
                change();
            }
        }
        wake_.notify_all();
    }

    void set_gain(double left, double right) {
        std::lock_guard<std::mutex> hold(device_lock_);
        left_ = left;
        right_ = right;
        if (device_ != nullptr) device_->set_gain(left, right);
    }

    bool device_open() {
        std::lock_guard<std::mutex> hold(device_lock_);
        return device_ != nullptr;
    }

private:
    std::unique_ptr<AudioDevice> open_device(double left, double right, std::string* problem) {
        auto on_room = [this] { room_grew(); };
        std::string pulse_problem;
        auto device = open_pulse_device(on_room, left, right, &pulse_problem);
        if (device != nullptr || kind_ == LiveDevice::pulse) {
            *problem = "PulseAudio: " + pulse_problem;
            return device;
        }
        std::string sdl_problem;
        device = open_sdl_device(on_room, left, right, &sdl_problem);
        *problem = "PulseAudio: " + pulse_problem + "; SDL: " + sdl_problem;
        return device;
    }

    // From the device's thread. The flag is set before the reader looks at
    // the room, so a wake-up is never lost.
    void room_grew() {
        if (!waiting_for_room_) return;
        { std::lock_guard<std::mutex> hold(lock_); }
        wake_.notify_all();
    }

    void run() {
        std::vector<int16_t> chunk(size_t(kMaxChunkSectors) * kFramesPerSector * 2);
        std::unique_lock<std::mutex> hold(lock_);
        while (!quitting_) {
            if (device_ != nullptr && device_->lost()) {
                hold.unlock();
                close_device();
                hold.lock();
                std::fprintf(stderr, "audio: the sound server went away; reconnecting\n");
                attempts_ = 0;
                next_attempt_ = Clock::now() + kReconnectWaits[0];
                continue;
            }
            if (job_.left > 0 && device_ == nullptr) {
                if (attempts_ >= 0 && Clock::now() < next_attempt_) {
                    wake_.wait_until(hold, next_attempt_, [&] { return quitting_; });
                    continue;
                }
                hold.unlock();
                const bool opened = reopen();
                hold.lock();
                if (opened) {
                    if (attempts_ >= 0) catch_up();
                    attempts_ = -1;
                } else {
                    // Tried again, waiting longer each time, while the play lasts.
                    attempts_ = std::max(attempts_, 0) + 1;
                    const size_t wait = std::min(size_t(attempts_), std::size(kReconnectWaits) - 1);
                    next_attempt_ = Clock::now() + kReconnectWaits[wait];
                    catch_up();
                }
                continue;
            }
            if (job_.left > 0) {
                waiting_for_room_ = true;
                const size_t room = device_->room();
                if (room >= device_->refill_frames() || room >= size_t(job_.left) * kFramesPerSector) {
                    waiting_for_room_ = false;
                    refill(chunk, room, hold);
                } else {
                    if (device_->calls_when_lost()) {
                        wake_.wait(hold);
                    } else {
                        wake_.wait_for(hold, kLostCheck);
                    }
                    waiting_for_room_ = false;
                }
                continue;
            }
            if (device_ == nullptr) {
                wake_.wait(hold);
                continue;
            }
            const auto quiet = Clock::now() + kIdleClose +
                               std::chrono::microseconds(device_->queued() * 1000000 / kSampleRate);
            if (!wake_.wait_until(hold, quiet, [&] { return quitting_ || job_.left > 0; })) {
                hold.unlock();
                close_device();
                hold.lock();
            }
        }
    }

    // Reads as much of the play as the device takes and queues it, unless
    // the play was replaced meanwhile.
    void refill(std::vector<int16_t>& chunk, size_t room, std::unique_lock<std::mutex>& hold) {
        Job job = job_;
        const uint64_t generation = generation_;
        const int sectors = std::min({job.left, int(room / kFramesPerSector), kMaxChunkSectors});
        hold.unlock();
        job.disc->read_audio(job.next, sectors, chunk.data());
        device_->write(chunk.data(), size_t(sectors) * kFramesPerSector,
                       [&] { return generation_ == generation; });
        hold.lock();
        if (generation_ != generation) return;
        job_.next += sectors;
        job_.left -= sectors;
    }

    // After a time without a device: the play goes on from where the drive
    // is now, and ends when the drive has passed its end.
    void catch_up() {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - job_.since);
        const int64_t due = int64_t(job_.first) + int64_t(elapsed.count()) * kSectorsPerSecond / 1000;
        const int64_t skip = std::min<int64_t>(due - job_.next, job_.left);
        if (skip <= 0) return;
        job_.next += int32_t(skip);
        job_.left -= int32_t(skip);
    }

    bool reopen() {
        double left = 1.0, right = 1.0;
        {
            std::lock_guard<std::mutex> hold(device_lock_);
            left = left_;
            right = right_;
        }
        std::string problem;
        auto device = open_device(left, right, &problem);
        if (device == nullptr) {
            // Said once: after a server that went, the loss was said already.
            if (!reported_ && attempts_ < 0) {
                std::fprintf(stderr, "audio: the output device is gone (%s); trying again\n", problem.c_str());
            }
            reported_ = true;
            return false;
        }
        if (reported_ || attempts_ >= 0) std::fprintf(stderr, "audio: the sound is back\n");
        reported_ = false;
        std::lock_guard<std::mutex> hold(device_lock_);
        device->set_gain(left_, right_);
        device_ = std::move(device);
        return true;
    }

    void close_device() {
        std::unique_ptr<AudioDevice> closing;
        {
            std::lock_guard<std::mutex> hold(device_lock_);
            closing = std::move(device_);
        }
    }

    LiveDevice kind_ = LiveDevice::system_default;
    std::mutex device_lock_;
    std::unique_ptr<AudioDevice> device_;  // changed by the reader only, under device_lock_
    double left_ = 1.0, right_ = 1.0;      // under device_lock_
    std::thread reader_;
    std::mutex lock_;
    std::condition_variable wake_;
    Job job_;
    std::atomic<uint64_t> generation_{0};
    std::atomic<bool> waiting_for_room_{false};
    bool quitting_ = false;
    bool reported_ = false;
    // Since a device went: how often opening it again failed (-1: none went),
    // and when to try next. The reader's own.
    int attempts_ = -1;
    Clock::time_point next_attempt_{};
};

LiveAudio* live = nullptr;

}  // namespace

bool live_audio_start(LiveDevice device, double left_gain, double right_gain) {
    live = new LiveAudio;
    if (live->start(device, left_gain, right_gain)) return true;
    delete live;
    live = nullptr;
    return false;
}

void live_audio_end() {
    if (live == nullptr) return;
    live->end();
    delete live;
    live = nullptr;
}

void live_audio_play(std::shared_ptr<AudioSectors> disc, int32_t start, int32_t sectors) {
    if (live != nullptr) live->set_job({std::move(disc), start, sectors});
}

void live_audio_stop() {
    if (live != nullptr) live->set_job({});
}

void live_audio_set_gain(double left, double right) {
    if (live != nullptr) live->set_gain(left, right);
}

bool live_audio_device_open() { return live != nullptr && live->device_open(); }
