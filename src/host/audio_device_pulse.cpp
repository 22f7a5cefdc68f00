// The PulseAudio backend: an asynchronous playback stream on a threaded main
// loop. The server holds 1.25 s and asks for more half a second at a time,
// so the reader wakes about twice a second and the client's loop about four
// times (a request, a write). A stop or a seek drops the queue on the server
// (a flush), and the volume is the stream's own on the server, so a change
// is heard at once all the same.
#include <pulse/pulseaudio.h>

#include <atomic>

#include "base/audio_sectors.h"
#include "host/audio_device.h"

namespace {

constexpr size_t kFrameBytes = 4;
// The server's sink keeps the queue less two refills: a quarter second. A
// larger share put what a sink's monitor hears a second or more away from
// the drive after the server restarted, and a refill of half the queue or
// more leaves the sink nothing, and the server spins.
constexpr size_t kQueueFrames = kSampleRate * 5 / 4;
constexpr size_t kRefillFrames = kSampleRate / 2;
// Playback starts once one sector is queued, so even the shortest play sounds.
constexpr size_t kStartFrames = kFramesPerSector;

pa_cvolume volume_of(double left, double right) {
    pa_cvolume volume;
    pa_cvolume_init(&volume);
    volume.channels = 2;
    volume.values[0] = pa_sw_volume_from_linear(left);
    volume.values[1] = pa_sw_volume_from_linear(right);
    return volume;
}

void forget(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
}

class PulseDevice : public AudioDevice {
public:
    PulseDevice(std::function<void()> on_room, double left, double right)
        : on_room_(std::move(on_room)), left_(left), right_(right) {}

    ~PulseDevice() override {
        if (loop_ == nullptr) return;
        pa_threaded_mainloop_lock(loop_);
        if (stream_ != nullptr) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_ != nullptr) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    PulseDevice(const PulseDevice&) = delete;
    PulseDevice& operator=(const PulseDevice&) = delete;

    bool open(std::string* problem) {
        loop_ = pa_threaded_mainloop_new();
        if (loop_ == nullptr) return fail(problem, "no main loop");
        pa_threaded_mainloop_set_name(loop_, "velcora-pulse");
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Velcora");
        pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "velcora");
        pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "velcora");
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
        context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Velcora", properties);
        pa_proplist_free(properties);
        if (context_ == nullptr) return fail(problem, "no context");
        pa_context_set_state_callback(context_, &PulseDevice::context_changed, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            return fail(problem, pa_strerror(pa_context_errno(context_)));
        }
        pa_threaded_mainloop_lock(loop_);
        const bool ready = start() && connect_stream();
        if (!ready) *problem = pa_strerror(pa_context_errno(context_));
        pa_threaded_mainloop_unlock(loop_);
        return ready;
    }

    size_t room() const override { return room_; }
    size_t refill_frames() const override { return kRefillFrames; }
    size_t queued() const override {
        const size_t room = room_;
        return room < queue_frames_ ? queue_frames_ - room : 0;
    }

    void write(const int16_t* stereo, size_t frames, const std::function<bool()>& wanted) override {
        pa_threaded_mainloop_lock(loop_);
        if (wanted()) {
            pa_stream_write(stream_, stereo, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
            note_room();
        }
        pa_threaded_mainloop_unlock(loop_);
    }

    void flush(const std::function<void()>& change) override {
        pa_threaded_mainloop_lock(loop_);
        change();
        forget(pa_stream_flush(stream_, nullptr, nullptr));
        pa_threaded_mainloop_unlock(loop_);
    }

    // The stream's own volume on the server: it acts on what is queued too.
    void set_gain(double left, double right) override {
        pa_threaded_mainloop_lock(loop_);
        if (left != left_ || right != right_) {
            left_ = left;
            right_ = right;
            const pa_cvolume volume = volume_of(left, right);
            forget(pa_context_set_sink_input_volume(context_, pa_stream_get_index(stream_), &volume, nullptr, nullptr));
        }
        pa_threaded_mainloop_unlock(loop_);
    }

    bool lost() const override { return lost_; }
    bool calls_when_lost() const override { return true; }

private:
    bool fail(std::string* problem, const char* reason) {
        *problem = reason;
        return false;
    }

    // With the loop's lock held: starts the loop and waits for the server.
    bool start() {
        if (pa_threaded_mainloop_start(loop_) < 0) return false;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY) return true;
            if (!PA_CONTEXT_IS_GOOD(state)) return false;
            pa_threaded_mainloop_wait(loop_);
        }
    }

    // The stream's volume is always the mixer's, not one the server
    // remembered from an earlier run.
    bool connect_stream() {
        const pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(kSampleRate), 2};
        stream_ = pa_stream_new(context_, "CD audio", &format, nullptr);
        if (stream_ == nullptr) return false;
        pa_stream_set_state_callback(stream_, &PulseDevice::stream_changed, this);
        pa_stream_set_write_callback(stream_, &PulseDevice::wants_data, this);
        pa_buffer_attr attributes{};
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(kQueueFrames * kFrameBytes);
        attributes.prebuf = uint32_t(kStartFrames * kFrameBytes);
        attributes.minreq = uint32_t(kRefillFrames * kFrameBytes);
        attributes.fragsize = uint32_t(-1);
        const pa_cvolume volume = volume_of(left_, right_);
        if (pa_stream_connect_playback(stream_, nullptr, &attributes, PA_STREAM_NOFLAGS, &volume, nullptr) < 0) {
            return false;
        }
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            if (state == PA_STREAM_READY) break;
            if (!PA_STREAM_IS_GOOD(state)) return false;
            pa_threaded_mainloop_wait(loop_);
        }
        if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_)) {
            queue_frames_ = granted->tlength / kFrameBytes;
        }
        note_room();
        ready_ = true;
        return true;
    }

    void note_room() { room_ = pa_stream_writable_size(stream_) / kFrameBytes; }

    // A context or stream that fails once it was ready means the server is
    // gone (killed, restarted): the reader is woken to open a new device.
    void went(bool good) {
        if (good || lost_ || !ready_) return;
        lost_ = true;
        on_room_();
    }
    static void context_changed(pa_context* context, void* self_pointer) {
        auto* self = static_cast<PulseDevice*>(self_pointer);
        self->went(PA_CONTEXT_IS_GOOD(pa_context_get_state(context)));
        pa_threaded_mainloop_signal(self->loop_, 0);
    }
    static void stream_changed(pa_stream* stream, void* self_pointer) {
        auto* self = static_cast<PulseDevice*>(self_pointer);
        self->went(PA_STREAM_IS_GOOD(pa_stream_get_state(stream)));
        pa_threaded_mainloop_signal(self->loop_, 0);
    }
    static void wants_data(pa_stream*, size_t bytes, void* self_pointer) {
        auto* self = static_cast<PulseDevice*>(self_pointer);
        self->room_ = bytes / kFrameBytes;
        if (self->room_ >= kRefillFrames) self->on_room_();
    }

    std::function<void()> on_room_;
    double left_, right_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::atomic<size_t> room_{0};
    size_t queue_frames_ = kQueueFrames;
    bool ready_ = false;             // under the loop's lock
    std::atomic<bool> lost_{false};
};

}  // namespace

std::unique_ptr<AudioDevice> open_pulse_device(std::function<void()> on_room, double left_gain,
                                               double right_gain, std::string* problem) {
    auto device = std::make_unique<PulseDevice>(std::move(on_room), left_gain, right_gain);
    if (!device->open(problem)) return nullptr;
    return device;
}
