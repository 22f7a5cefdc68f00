/*
 * Passes state one way and commands the other between the program and the desktop. media_publish
 * compares each state with the last one, converts what changed to UTF-8 and hands it to
 * mpris_show. Commands from media keys and the bus thread enter one queue through
 * media_remote_push and leave through media_take_request; the lock guards that queue alone. The
 * publishing state has no lock, so media_publish belongs to one thread, and media_remote_attach
 * must come before its first call, which settles whether controls are offered.
 */
#include "desktop/media_remote.h"

#include <deque>
#include <mutex>

#include "host/host.h"
#include "desktop/jacket_art.h"
#include "desktop/mpris.h"

namespace {

// A command older than this was sent while the program could not take it.
constexpr uint64_t kStaleUs = 500000;
// More presses than this between two takes are a held key's repeats.
constexpr size_t kMostWaiting = 16;

struct Waiting {
    MediaRequest request;
    uint64_t at_us;
};

std::mutex lock;
std::deque<Waiting> waiting;

enum class Service { not_started, on, off };
Service service = Service::not_started;

MediaRemoteMachine machine;

uint64_t now_us() { return machine.now_us != nullptr ? machine.now_us() : 0; }

std::string to_utf8(const std::string& sjis) { return machine.to_utf8 != nullptr ? machine.to_utf8(sjis) : sjis; }

bool published = false;
MediaShown last_shown;  // as published, Shift-JIS
MediaShown shown_utf8;  // as the bus tells it

// Together with same_values this covers the fields the caller fills. A new field of MediaShown
// must join one of the two, or a change in it alone is never published.
bool same_texts(const MediaShown& a, const MediaShown& b) {
    return a.title == b.title && a.album == b.album && a.artist == b.artist && a.picture == b.picture;
}

bool same_values(const MediaShown& a, const MediaShown& b) {
    return a.status == b.status && a.disc == b.disc && a.track == b.track && a.track_start == b.track_start &&
           a.track_frames == b.track_frames && a.head == b.head && a.can_go_next == b.can_go_next &&
           a.loop == b.loop && a.volume == b.volume;
}

}  // namespace

void media_publish(const MediaShown& shown) {
    if (service == Service::not_started) {
        const bool offered = machine.offers_controls != nullptr && machine.offers_controls();
        service = offered && mpris_start() ? Service::on : Service::off;
    }
    // Off is final: a failed start is not tried again.
    if (service == Service::off) return;
    // True on the first call, so shown_utf8 is reused only once it has been filled.
    const bool texts_changed = !published || !same_texts(shown, last_shown);
    if (!texts_changed && same_values(shown, last_shown)) return;
    // Texts are converted only when they change: the poll publishes ten times a second.
    MediaShown utf8 = shown;
    utf8.title = texts_changed ? to_utf8(shown.title) : shown_utf8.title;
    utf8.album = texts_changed ? to_utf8(shown.album) : shown_utf8.album;
    utf8.artist = texts_changed ? to_utf8(shown.artist) : shown_utf8.artist;
    if (!published || shown.picture != last_shown.picture) {
        utf8.art_url = shown.picture.empty() ? std::string() : jacket_art_url(shown.picture);
    } else {
        utf8.art_url = shown_utf8.art_url;
    }
    shown_utf8 = utf8;
    last_shown = shown;
    published = true;
    mpris_show(shown_utf8);
}

MediaRequest media_take_request() {
    std::lock_guard guard(lock);
    if (waiting.empty()) return {};
    // Pushed at 1000000, a command is still handed out at 1500000 and dropped from 1500001 on.
    const uint64_t now = now_us();
    while (!waiting.empty() && now - waiting.front().at_us > kStaleUs) waiting.pop_front();
    if (waiting.empty()) return {};
    const MediaRequest request = waiting.front().request;
    waiting.pop_front();
    return request;
}

void media_remote_attach(const MediaRemoteMachine& attached) { machine = attached; }

void media_remote_push(MediaRequest request) {
    {
        std::lock_guard guard(lock);
        // A full queue refuses the newest press and keeps the older ones.
        if (waiting.size() >= kMostWaiting) return;
        // Stamped under the lock, so the oldest stays in front and media_take_request can stop at
        // the first fresh one.
        waiting.push_back({request, now_us()});
    }
    host_wake();
}

// A key outside these five pushes nothing.
void media_remote_hear_keys() {
    host_set_media_key_handler([](HostMediaKey key) {
        switch (key) {
            case HostMediaKey::play_pause: return media_remote_push({.command = MediaCommand::play_pause});
            case HostMediaKey::stop: return media_remote_push({.command = MediaCommand::stop});
            case HostMediaKey::next: return media_remote_push({.command = MediaCommand::next});
            case HostMediaKey::previous: return media_remote_push({.command = MediaCommand::previous});
            case HostMediaKey::eject: return media_remote_push({.command = MediaCommand::eject});
        }
    });
}
