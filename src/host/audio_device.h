#pragma once
// A host sound device: it plays 44.1 kHz interleaved stereo 16-bit frames
// from a queue of its own, at a gain of its own. Two backends: PulseAudio's
// client library (PipeWire serves it too), whose large queue can still be
// dropped at once, and SDL for any other device SDL knows.
//
// Every method may be called from any thread. A device calls its `on_room`
// from its own thread, with its lock held, when its room has grown to at
// least refill_frames(); `on_room` must not call into the device.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AudioDevice {
public:
    virtual ~AudioDevice() = default;  // closes the device; what is queued is dropped

    // Frames the queue takes now.
    virtual size_t room() const = 0;
    // The room worth one refill: the reader waits for at least this much, so
    // the queue is refilled in large steps.
    virtual size_t refill_frames() const = 0;
    // Frames queued and not heard yet.
    virtual size_t queued() const = 0;
    // Queues `frames` frames (at most room()) when `wanted()` holds; `wanted`
    // is asked under the lock that flush() takes, so data written for a play
    // that a flush has ended is never heard.
    virtual void write(const int16_t* stereo, size_t frames, const std::function<bool()>& wanted) = 0;
    // Runs `change`, then drops everything queued, as one step against write().
    virtual void flush(const std::function<void()>& change) = 0;
    // The linear gain of each channel, for the frames heard from now on.
    virtual void set_gain(double left, double right) = 0;
    // True once the device has gone (its sound server stopped, or the device
    // was unplugged): it plays nothing more and is to be closed and opened
    // anew. A PulseAudio device calls `on_room` when it goes, to wake the
    // reader; an SDL device is asked.
    virtual bool lost() const = 0;
    // True when the device calls `on_room` as it goes, so the reader need not
    // wake to ask it.
    virtual bool calls_when_lost() const = 0;
};

// Scales interleaved stereo frames by a gain of at most 1 per channel.
inline void scale_frames(int16_t* stereo, size_t frames, double left, double right) {
    if (left == 1.0 && right == 1.0) return;
    for (size_t i = 0; i < frames; ++i) {
        stereo[2 * i] = int16_t(stereo[2 * i] * left + (stereo[2 * i] < 0 ? -0.5 : 0.5));
        stereo[2 * i + 1] = int16_t(stereo[2 * i + 1] * right + (stereo[2 * i + 1] < 0 ? -0.5 : 0.5));
    }
}

// Opens the default device of a PulseAudio server, or gives nullptr and the
// reason in `problem`. It never starts a server.
std::unique_ptr<AudioDevice> open_pulse_device(std::function<void()> on_room, double left_gain,
                                               double right_gain, std::string* problem);
// Opens SDL's default audio device, or gives nullptr and the reason.
std::unique_ptr<AudioDevice> open_sdl_device(std::function<void()> on_room, double left_gain,
                                             double right_gain, std::string* problem);
