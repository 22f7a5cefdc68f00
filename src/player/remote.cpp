#include "player/remote.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cd/cdplay.h"
#include "desktop/media_remote.h"
#include "gui/gui.h"
#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/dosfs.h"
#include "player/cdctrl.h"
#include "player/cdlist.h"
#include "player/lh.h"
#include "sound/vo.h"

namespace {

// A remote press shows the button held down until the second poll from the
// call that took it (one or two poll periods), so a presented frame shows it.
constexpr int kPressShownPolls = 2;

int32_t remote_pressed = 0;  // the button drawn pressed by a remote command
int32_t remote_pressed_polls = 0;

// The button a remote command stands for; 0 when it means nothing now
// (play while playing, pause while not playing).
int32_t button_of(MediaCommand command) {
    switch (command) {
        case MediaCommand::play:
            return panel_playing() ? 0 : panel_paused() ? ID_ctrl_pluse_button : ID_ctrl_play_button;
        case MediaCommand::pause: return panel_playing() ? ID_ctrl_pluse_button : 0;
        case MediaCommand::play_pause:
            return panel_playing() || panel_paused() ? ID_ctrl_pluse_button : ID_ctrl_play_button;
        case MediaCommand::stop: return ID_ctrl_stop_button;
        case MediaCommand::next: return ID_ctrl_fskip_button;
        case MediaCommand::previous: return ID_ctrl_bskip_button;
        case MediaCommand::eject: return ID_ctrl_eject_button;
        case MediaCommand::loop: return ID_ctrl_loop_button;
        default: break;
    }
    return 0;
}

// The button shows pressed for a moment, as a click leaves it.
void show_press(int32_t button) {
    if (remote_pressed != 0) GUI_ShowPressed(remote_pressed, false);
    GUI_ShowPressed(button, true);
    remote_pressed = button;
    remote_pressed_polls = kPressShownPolls;
}

MediaRequest waiting_seek;
// A seek served at a poll: the next poll reads where it took the head, shows
// it and tells the desktop.
bool seek_unshown = false;

int track_frames(int track) {
    int minutes, seconds, frames;
    CDL_GetTrack(track, &minutes, &seconds, &frames);
    return (minutes * 60 + seconds) * 75 + frames;
}

bool shows_a_track() {
    int lowest, highest;
    CDL_GetDisk(&lowest, &highest);
    return panel_disc_present() && TrackSelect >= lowest && TrackSelect <= highest;
}

// The default texts a disc without a record shows are no titles of the disc.
std::string known_text(const char* text, const char* default_text) {
    return std::strcmp(text, default_text) == 0 ? std::string() : std::string(text);
}

// The jacket picture's file as the host names it, looked up again only when
// the record names another.
std::string picture_file(const char* name) {
    static std::string named, found;
    if (name != named) {
        named = name;
        found = named.empty() ? std::string() : dosfs_host_path(("bmp\\" + named + ".bmp").c_str());
    }
    return found;
}

MediaShown shown_on_screen() {
    MediaShown shown;
    shown.disc = panel_disc_present();
    shown.status = panel_playing()  ? MediaStatus::playing
                   : panel_paused() ? MediaStatus::paused
                                    : MediaStatus::stopped;
    shown.loop = CDL_GetLoopMode();
    shown.volume = SBcLevel();
    if (!shown.disc) return shown;
    char text[kCdlTrackTextBytes + 1] = "";
    CDL_GetTitle(text);
    shown.album = known_text(text, DE_Title);
    CDL_GetArtist(text);
    shown.artist = known_text(text, DE_Artist);
    CDL_GetBmpfile(text);
    shown.picture = picture_file(text);
    if (!shows_a_track()) return shown;
    int lowest, highest;
    CDL_GetDisk(&lowest, &highest);
    shown.track = TrackSelect;
    shown.track_start = CDL_GetStartPoint(TrackSelect);
    shown.track_frames = track_frames(TrackSelect);
    shown.head = CD_Locate();
    shown.can_go_next = TrackSelect != highest;
    char default_text[kCdlTrackTextBytes + 1] = "";
    CDL_GetTrackText(TrackSelect, text);
    CDL_GetDefaultTrackText(TrackSelect, default_text);
    shown.title = known_text(text, default_text);
    return shown;
}

}  // namespace

void remote_attach_to_machine() {
    media_remote_attach({.now_us = clock_now_us,
                         .offers_controls = [] { return !clock_is_virtual(); },
                         .to_utf8 = [](const std::string& sjis) { return sjis_to_utf8(sjis); }});
}

void remote_serve() {
    const MediaRequest request = media_take_request();
    switch (request.command) {
        case MediaCommand::seek_by:
        case MediaCommand::set_position: waiting_seek = request; return;
        case MediaCommand::volume: SBcSetLevel(request.value); return;
        case MediaCommand::loop:
            if (request.value < 0 || request.value >= kLoopModes || CDL_GetLoopMode() == request.value) return;
            for (int presses = 1; presses < kLoopModes && CDL_GetLoopMode() != request.value; ++presses) {
                GUI_ExeFunc(ID_ctrl_loop_button);
            }
            break;
        default: break;
    }
    const int32_t button = button_of(request.command);
    if (button == 0) return;
    if (request.command != MediaCommand::loop) GUI_ExeFunc(button);
    show_press(button);
}

namespace {

bool serve_waiting_seek() {
    const MediaRequest request = waiting_seek;
    waiting_seek = {};
    if (request.command == MediaCommand::none || !shows_a_track()) return false;
    const int32_t start = CDL_GetStartPoint(TrackSelect);
    const int32_t length = track_frames(TrackSelect);
    int32_t into = request.frames;
    if (request.command == MediaCommand::set_position) {
        if (request.track != TrackSelect || into < 0 || into > length) return false;
    } else {
        const bool moving = panel_playing() || panel_paused();
        into = std::max(0, (moving ? std::clamp(CD_Locate() - start, 0, length) : 0) + request.frames);
        if (into >= length) {
            GUI_ExeFunc(ID_ctrl_fskip_button);
            show_press(ID_ctrl_fskip_button);
            return true;
        }
    }
    if (panel_paused()) {
        panel_pause_at(start + into);
    } else {
        LoH_PlayFrom(start + into);
    }
    return true;
}

}  // namespace

bool remote_serve_seek() {
    seek_unshown = serve_waiting_seek();
    return seek_unshown;
}

bool remote_seek_unshown() { return seek_unshown || waiting_seek.command != MediaCommand::none; }

void remote_release_press() {
    if (remote_pressed == 0 || --remote_pressed_polls > 0) return;
    GUI_ShowPressed(remote_pressed, false);
    remote_pressed = 0;
}

bool remote_press_shown() { return remote_pressed != 0; }

void remote_publish() {
    seek_unshown = false;
    media_publish(shown_on_screen());
}
