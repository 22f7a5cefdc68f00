#include "desktop/mpris.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desktop/disc_uri.h"
#include "desktop/head_jump.h"
#include "host/host.h"
#include "host/main_thread.h"

namespace {

constexpr const char* kPath = kMprisPath;
constexpr const char* kRootInterface = kMprisRootInterface;
constexpr const char* kPlayerInterface = kMprisPlayerInterface;
constexpr const char* kBusName = kMprisBusName;
constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr int64_t kFramesPerSecond = 75;
constexpr int64_t kUsPerSecond = 1000000;

struct Service {
    sd_bus* bus = nullptr;
    int wake_fd = -1;
    std::thread thread;
    std::mutex lock;
    MediaShown shown;       // guarded by lock
    bool stopping = false;  // guarded by lock
    bool seeked = false;    // guarded by lock: the head jumped since the last signal
    MediaShown signalled;   // the bus thread's: as the last signal told it
    // The main thread's: when the last shown state came, to tell a jump of
    // the head from its run.
    std::chrono::steady_clock::time_point shown_at{};
};

Service service;

constexpr char kTrackIdPrefix[] = "/org/velcora/track/";

// Far beyond any disc either way, and no overflow in the arithmetic below.
constexpr int64_t kLongestUs = int64_t(1) << 40;

int64_t frames_to_us(int64_t frames) { return frames * kUsPerSecond / kFramesPerSecond; }
int64_t us_to_frames(int64_t us) {
    return std::clamp(us, -kLongestUs, kLongestUs) * kFramesPerSecond / kUsPerSecond;
}

MediaShown now_shown() {
    std::lock_guard guard(service.lock);
    return service.shown;
}

std::string track_id(int track) {
    return track == 0 ? kNoTrack : kTrackIdPrefix + std::to_string(track);
}

// The track a track id names; 0 for none of ours.
int track_of_id(const char* id) {
    const std::string text = id;
    const std::string prefix = kTrackIdPrefix;
    if (!text.starts_with(prefix) || text.size() == prefix.size() || text.size() > prefix.size() + 2) return 0;
    int track = 0;
    for (size_t i = prefix.size(); i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        track = track * 10 + (text[i] - '0');
    }
    return track;
}

const char* loop_status_name(int loop) {
    switch (loop) {
        case 1: return "Track";
        case 2: return "Playlist";
        default: return "None";
    }
}

double volume_of(const MediaShown& s) { return s.volume < 0 ? 1.0 : double(s.volume) / kMediaVolumeTop; }

const char* status_name(MediaStatus status) {
    switch (status) {
        case MediaStatus::playing: return "Playing";
        case MediaStatus::paused: return "Paused";
        case MediaStatus::stopped: break;
    }
    return "Stopped";
}

// The time into the shown track; a stopped player stands at its start.
int32_t frames_into_track(const MediaShown& s) {
    if (s.status == MediaStatus::stopped || s.track == 0) return 0;
    return std::clamp(s.head - s.track_start, 0, s.track_frames);
}

int64_t position_us(const MediaShown& s) { return frames_to_us(frames_into_track(s)); }

// The player's properties a change of `before` to `after` touches.
std::vector<const char*> changed_properties(const MediaShown& before, const MediaShown& after) {
    std::vector<const char*> names;
    if (before.status != after.status) names.push_back("PlaybackStatus");
    if (before.track != after.track || before.track_frames != after.track_frames || before.title != after.title ||
        before.album != after.album || before.artist != after.artist || before.art_url != after.art_url) {
        names.push_back("Metadata");
    }
    if (before.loop != after.loop) names.push_back("LoopStatus");
    if (before.volume != after.volume) names.push_back("Volume");
    if (before.can_go_next != after.can_go_next) names.push_back("CanGoNext");
    if (before.disc != after.disc) {
        for (const char* name : {"CanGoPrevious", "CanPlay", "CanPause", "CanSeek"}) names.push_back(name);
    }
    return names;
}

// --- properties --------------------------------------------------------------

template <bool kValue>
int get_constant_bool(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", kValue);
}

int get_identity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "Velcora");
}

int get_desktop_entry(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "velcora");
}

// What OpenUri takes: files (sheets, folders, sound files, devices) and
// audio CDs as the desktop names them.
int get_uri_schemes(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "as", 2, "file", "cdda");
}

int get_mime_types(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    int r = sd_bus_message_open_container(reply, 'a', "s");
    for (const char* type : kDiscMimeTypes) {
        if (r >= 0) r = sd_bus_message_append(reply, "s", type);
    }
    return r >= 0 ? sd_bus_message_close_container(reply) : r;
}

int get_rate(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "d", 1.0);
}

int get_status(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", status_name(now_shown().status));
}

int get_position(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "x", position_us(now_shown()));
}

int get_can_go_next(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    const MediaShown s = now_shown();
    return sd_bus_message_append(reply, "b", s.disc && s.can_go_next);
}

// Play, pause, previous and seek all have a meaning while a disc is in.
int get_disc_in(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", now_shown().disc);
}

int append_entry(sd_bus_message* reply, const char* key, const char* type, auto... values) {
    return sd_bus_message_append(reply, "{sv}", key, type, values...);
}

// A text the disc does not know is left out, not published as a title.
int get_metadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    const MediaShown s = now_shown();
    const std::string id = track_id(s.track);
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r >= 0) r = append_entry(reply, "mpris:trackid", "o", id.c_str());
    if (r >= 0 && s.track != 0) {
        if (r >= 0 && !s.title.empty()) r = append_entry(reply, "xesam:title", "s", s.title.c_str());
        if (r >= 0 && !s.album.empty()) r = append_entry(reply, "xesam:album", "s", s.album.c_str());
        if (r >= 0 && !s.artist.empty()) r = append_entry(reply, "xesam:artist", "as", 1, s.artist.c_str());
        if (r >= 0) r = append_entry(reply, "xesam:trackNumber", "i", s.track);
        if (r >= 0) r = append_entry(reply, "mpris:length", "x", frames_to_us(s.track_frames));
        if (r >= 0 && !s.art_url.empty()) r = append_entry(reply, "mpris:artUrl", "s", s.art_url.c_str());
    }
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

int get_loop_status(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", loop_status_name(now_shown().loop));
}

// The repeat mode set is the loop button pressed until it shows the mode.
int set_loop_status(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void*,
                    sd_bus_error* error) {
    const char* name = nullptr;
    const int r = sd_bus_message_read(value, "s", &name);
    if (r < 0) return r;
    for (int loop = 0; loop <= 2; ++loop) {
        if (std::strcmp(name, loop_status_name(loop)) != 0) continue;
        media_remote_push({.command = MediaCommand::loop, .value = loop});
        return 0;
    }
    return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "LoopStatus is None, Track or Playlist, not %s", name);
}

// Without a volume control (no sound card) the volume stands at full.
int get_volume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "d", volume_of(now_shown()));
}

// A volume set is the slider moved to its nearest step; below 0 is silence
// and above 1 the top, as the interface asks.
int set_volume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void*, sd_bus_error*) {
    double volume = 0;
    const int r = sd_bus_message_read(value, "d", &volume);
    if (r < 0) return r;
    if (std::isnan(volume)) return 0;
    const int level = int(std::lround(std::clamp(volume, 0.0, 1.0) * kMediaVolumeTop));
    media_remote_push({.command = MediaCommand::volume, .value = level});
    return 0;
}

// The disc plays at its one rate; a rate of 0 is a pause, as the interface
// asks, and any other rate is ignored.
int set_rate(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void*, sd_bus_error*) {
    double rate = 1;
    const int r = sd_bus_message_read(value, "d", &rate);
    if (r < 0) return r;
    if (rate == 0) media_remote_push({.command = MediaCommand::pause});
    return 0;
}

// --- methods -----------------------------------------------------------------

template <MediaCommand kCommand>
int press(sd_bus_message* call, void*, sd_bus_error*) {
    media_remote_push({.command = kCommand});
    return sd_bus_reply_method_return(call, "");
}

int raise_window(sd_bus_message* call, void*, sd_bus_error*) {
    main_thread_post(host_raise);
    return sd_bus_reply_method_return(call, "");
}

// Quit is the window's close box: served on the program's thread at once,
// also while a modal dialog is open, which is cancelled.
int quit(sd_bus_message* call, void*, sd_bus_error*) {
    main_thread_post(host_close);
    return sd_bus_reply_method_return(call, "");
}

// The player works out the new place itself, from the head its next poll
// reads: what this thread last saw of it may be old.
int seek(sd_bus_message* call, void*, sd_bus_error*) {
    int64_t offset_us = 0;
    const int r = sd_bus_message_read(call, "x", &offset_us);
    if (r < 0) return r;
    const int32_t frames = int32_t(us_to_frames(offset_us));
    if (frames != 0) media_remote_push({.command = MediaCommand::seek_by, .frames = frames});
    return sd_bus_reply_method_return(call, "");
}

// A position for another track than the one shown, or outside it, is
// ignored (the player checks it against the track it shows then).
int set_position(sd_bus_message* call, void*, sd_bus_error*) {
    const char* id = nullptr;
    int64_t at_us = 0;
    const int r = sd_bus_message_read(call, "ox", &id, &at_us);
    if (r < 0) return r;
    const int track = track_of_id(id);
    if (track != 0 && at_us >= 0) {
        media_remote_push(
            {.command = MediaCommand::set_position, .frames = int32_t(us_to_frames(at_us)), .track = track});
    }
    return sd_bus_reply_method_return(call, "");
}

// The disc goes into the tray as a file dropped on the window does. A URI
// that names nothing there is refused, so the caller can say so.
int open_uri(sd_bus_message* call, void*, sd_bus_error* error) {
    const char* uri = nullptr;
    const int r = sd_bus_message_read(call, "s", &uri);
    if (r < 0) return r;
    std::string disc, problem;
    if (std::strstr(uri, "://") == nullptr) {
        return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "%s: not a URI", uri);
    }
    if (!disc_from_name(uri, "/", &disc, &problem)) {
        return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "%s: %s", uri, problem.c_str());
    }
    struct stat info;
    if (stat(disc.c_str(), &info) != 0) {
        return sd_bus_error_setf(error, SD_BUS_ERROR_FILE_NOT_FOUND, "%s: %s", disc.c_str(), std::strerror(errno));
    }
    main_thread_post([disc] { host_drop({disc}); });
    return sd_bus_reply_method_return(call, "");
}

constexpr uint64_t kConst = SD_BUS_VTABLE_PROPERTY_CONST;
constexpr uint64_t kSignalled = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;
constexpr uint64_t kMethod = SD_BUS_VTABLE_UNPRIVILEGED;

const sd_bus_vtable root_vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", raise_window, kMethod),
    SD_BUS_METHOD("Quit", "", "", quit, kMethod),
    SD_BUS_PROPERTY("CanQuit", "b", get_constant_bool<true>, 0, kConst),
    SD_BUS_PROPERTY("CanRaise", "b", get_constant_bool<true>, 0, kConst),
    SD_BUS_PROPERTY("HasTrackList", "b", get_constant_bool<false>, 0, kConst),
    SD_BUS_PROPERTY("Identity", "s", get_identity, 0, kConst),
    SD_BUS_PROPERTY("DesktopEntry", "s", get_desktop_entry, 0, kConst),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", get_uri_schemes, 0, kConst),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", get_mime_types, 0, kConst),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable player_vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", press<MediaCommand::next>, kMethod),
    SD_BUS_METHOD("Previous", "", "", press<MediaCommand::previous>, kMethod),
    SD_BUS_METHOD("Pause", "", "", press<MediaCommand::pause>, kMethod),
    SD_BUS_METHOD("PlayPause", "", "", press<MediaCommand::play_pause>, kMethod),
    SD_BUS_METHOD("Stop", "", "", press<MediaCommand::stop>, kMethod),
    SD_BUS_METHOD("Play", "", "", press<MediaCommand::play>, kMethod),
    SD_BUS_METHOD("Seek", "x", "", seek, kMethod),
    SD_BUS_METHOD("SetPosition", "ox", "", set_position, kMethod),
    SD_BUS_METHOD("OpenUri", "s", "", open_uri, kMethod),
    SD_BUS_PROPERTY("PlaybackStatus", "s", get_status, 0, kSignalled),
    // Writable, so never constant to sd-bus; the rate never changes.
    SD_BUS_WRITABLE_PROPERTY("Rate", "d", get_rate, set_rate, 0, kSignalled),
    SD_BUS_PROPERTY("MinimumRate", "d", get_rate, 0, kConst),
    SD_BUS_PROPERTY("MaximumRate", "d", get_rate, 0, kConst),
    SD_BUS_PROPERTY("Metadata", "a{sv}", get_metadata, 0, kSignalled),
    SD_BUS_WRITABLE_PROPERTY("LoopStatus", "s", get_loop_status, set_loop_status, 0, kSignalled),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", get_volume, set_volume, 0, kSignalled),
    // The position moves without signals, as the interface asks.
    SD_BUS_PROPERTY("Position", "x", get_position, 0, 0),
    SD_BUS_PROPERTY("CanGoNext", "b", get_can_go_next, 0, kSignalled),
    SD_BUS_PROPERTY("CanGoPrevious", "b", get_disc_in, 0, kSignalled),
    SD_BUS_PROPERTY("CanPlay", "b", get_disc_in, 0, kSignalled),
    SD_BUS_PROPERTY("CanPause", "b", get_disc_in, 0, kSignalled),
    SD_BUS_PROPERTY("CanSeek", "b", get_disc_in, 0, kSignalled),
    SD_BUS_PROPERTY("CanControl", "b", get_constant_bool<true>, 0, kConst),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_VTABLE_END,
};

// --- the bus thread ----------------------------------------------------------

// Changed properties first, then Seeked: a client that sees a new track
// learns its position from the signal that follows.
void signal_changes() {
    MediaShown now;
    bool seeked;
    {
        std::lock_guard guard(service.lock);
        now = service.shown;
        seeked = service.seeked;
        service.seeked = false;
    }
    std::vector<const char*> names = changed_properties(service.signalled, now);
    service.signalled = now;
    if (!names.empty()) {
        names.push_back(nullptr);
        sd_bus_emit_properties_changed_strv(service.bus, kPath, kPlayerInterface, const_cast<char**>(names.data()));
    }
    if (seeked) sd_bus_emit_signal(service.bus, kPath, kPlayerInterface, "Seeked", "x", position_us(now));
}

// Milliseconds until sd-bus's next deadline (a call's timeout), -1 for none.
int bus_timeout_ms() {
    uint64_t until = 0;
    if (sd_bus_get_timeout(service.bus, &until) <= 0 || until == UINT64_MAX) return -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t now_us = uint64_t(now.tv_sec) * 1000000 + uint64_t(now.tv_nsec) / 1000;
    return until <= now_us ? 0 : int(std::min<uint64_t>((until - now_us + 999) / 1000, INT32_MAX));
}

// Sleeps until the bus or the program has something; a lost bus ends the
// service and the program plays on without it.
void serve() {
    for (;;) {
        int r;
        while ((r = sd_bus_process(service.bus, nullptr)) > 0) {
        }
        if (r < 0) return;
        pollfd fds[2] = {{sd_bus_get_fd(service.bus), short(sd_bus_get_events(service.bus)), 0},
                         {service.wake_fd, POLLIN, 0}};
        if (poll(fds, 2, bus_timeout_ms()) < 0 && errno != EINTR) return;
        if ((fds[1].revents & POLLIN) == 0) continue;
        uint64_t count;
        if (read(service.wake_fd, &count, sizeof count) < 0 && errno != EAGAIN) return;
        {
            std::lock_guard guard(service.lock);
            if (service.stopping) return;
        }
        signal_changes();
    }
}

void wake_thread() {
    const uint64_t one = 1;
    if (write(service.wake_fd, &one, sizeof one) < 0) {
        // The counter is already raised: the thread wakes anyway.
    }
}

void stop() {
    {
        std::lock_guard guard(service.lock);
        service.stopping = true;
    }
    wake_thread();
    service.thread.join();
    sd_bus_flush_close_unref(service.bus);
    close(service.wake_fd);
}

bool take_name() {
    if (sd_bus_request_name(service.bus, kBusName, 0) >= 0) return true;
    const std::string instance = std::string(kBusName) + ".instance" + std::to_string(getpid());
    return sd_bus_request_name(service.bus, instance.c_str(), 0) >= 0;
}

bool connect_bus() {
    const int r = sd_bus_open_user(&service.bus);
    if (r >= 0 &&
        sd_bus_add_object_vtable(service.bus, nullptr, kPath, kRootInterface, root_vtable, nullptr) >= 0 &&
        sd_bus_add_object_vtable(service.bus, nullptr, kPath, kPlayerInterface, player_vtable, nullptr) >= 0 &&
        take_name()) {
        return true;
    }
    // No bus at all is a console's normal state; a named bus that fails is news.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) {
        std::fprintf(stderr, "%s: no media controls: the session bus cannot be reached (%s)\n",
                     program_invocation_short_name, std::strerror(r < 0 ? -r : EIO));
    }
    service.bus = sd_bus_flush_close_unref(service.bus);
    return false;
}

}  // namespace

bool mpris_start() {
    if (!connect_bus()) return false;
    service.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (service.wake_fd < 0) {
        service.bus = sd_bus_flush_close_unref(service.bus);
        return false;
    }
    service.thread = std::thread(serve);
    std::atexit(stop);
    return true;
}

void mpris_show(const MediaShown& shown) {
    const auto now = std::chrono::steady_clock::now();
    bool news;
    {
        std::lock_guard guard(service.lock);
        const bool jumped = head_jumped(service.shown, shown, now - service.shown_at);
        news = jumped || !changed_properties(service.shown, shown).empty();
        service.seeked |= jumped;
        service.shown = shown;
    }
    service.shown_at = now;
    // The position alone is only read, never signalled: no wake for it.
    if (news) wake_thread();
}
