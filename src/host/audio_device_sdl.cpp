// The SDL backend, for any device SDL knows. SDL cannot drop what its device
// has already taken, so the device's own buffer stays small (1024 frames,
// about 23 ms) and the queue lives here, in a ring the audio callback drains.
#include <SDL.h>
#include <alsa/asoundlib.h>

#include <atomic>
#include <vector>

#include "host/audio_device.h"

namespace {

constexpr size_t kRingFrames = 16384;  // about 370 ms
constexpr size_t kRefillFrames = 8 * 588;  // eight sectors, about 107 ms
constexpr int kDeviceFrames = 1024;

// ALSA reports a missing card on stderr by itself, line after line; SDL
// gives the reason to the caller, who says it once.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

class SdlDevice : public AudioDevice {
public:
    SdlDevice(std::function<void()> on_room, double left, double right)
        : on_room_(std::move(on_room)), left_(left), right_(right), ring_(kRingFrames * 2) {}

    ~SdlDevice() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
    }

    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    // SDL's audio driver stays loaded for the rest of the run once it has
    // been: only the device is closed and opened again (SDL leaks a little at
    // every new start of its driver).
    bool open(std::string* problem) {
        snd_lib_error_set_handler(&quiet_alsa);
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(problem);
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kDeviceFrames;
        want.callback = &SdlDevice::callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_ == 0) return fail(problem);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    size_t room() const override { return kRingFrames - filled_; }
    size_t refill_frames() const override { return kRefillFrames; }
    size_t queued() const override { return filled_ + kDeviceFrames; }

    void write(const int16_t* stereo, size_t frames, const std::function<bool()>& wanted) override {
        SDL_LockAudioDevice(device_);
        if (wanted()) {
            const size_t tail = (head_ + filled_) % kRingFrames;
            for (size_t i = 0; i < frames; ++i) {
                const size_t at = (tail + i) % kRingFrames;
                ring_[at * 2] = stereo[i * 2];
                ring_[at * 2 + 1] = stereo[i * 2 + 1];
            }
            filled_ += frames;
        }
        SDL_UnlockAudioDevice(device_);
    }

    void flush(const std::function<void()>& change) override {
        SDL_LockAudioDevice(device_);
        change();
        filled_ = 0;
        SDL_UnlockAudioDevice(device_);
    }

    void set_gain(double left, double right) override {
        left_ = left;
        right_ = right;
    }

    // SDL stops a device that was unplugged, or whose server went away.
    bool lost() const override { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }
    bool calls_when_lost() const override { return false; }

private:
    bool fail(std::string* problem) {
        *problem = SDL_GetError();
        return false;
    }

    // Runs with the device's lock held. Missing frames (a stop, an empty
    // ring) are silence.
    static void callback(void* self_pointer, Uint8* stream, int length) {
        auto* self = static_cast<SdlDevice*>(self_pointer);
        auto* out = reinterpret_cast<int16_t*>(stream);
        const size_t frames = size_t(length) / 4;
        SDL_memset(stream, 0, size_t(length));
        const size_t take = std::min(frames, size_t(self->filled_));
        for (size_t i = 0; i < take; ++i) {
            const size_t at = (self->head_ + i) % kRingFrames;
            out[i * 2] = self->ring_[at * 2];
            out[i * 2 + 1] = self->ring_[at * 2 + 1];
        }
        self->head_ = (self->head_ + take) % kRingFrames;
        self->filled_ -= take;
        scale_frames(out, take, self->left_, self->right_);
        if (take > 0 && self->room() >= kRefillFrames) self->on_room_();
    }

    std::function<void()> on_room_;
    std::atomic<double> left_, right_;
    SDL_AudioDeviceID device_ = 0;
    std::vector<int16_t> ring_;
    size_t head_ = 0;
    std::atomic<size_t> filled_{0};
};

}  // namespace

std::unique_ptr<AudioDevice> open_sdl_device(std::function<void()> on_room, double left_gain,
                                             double right_gain, std::string* problem) {
    auto device = std::make_unique<SdlDevice>(std::move(on_room), left_gain, right_gain);
    if (!device->open(problem)) return nullptr;
    return device;
}
