#include "player/remote.h"

#include "cd/cdplay.h"
#include "desktop/media_remote.h"
#include "gui/gui.h"
#include "pc/bios.h"
#include "pc/clock.h"
#include "player/cdctrl.h"
#include "player/cdlist.h"
#include "player/lh.h"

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
        case MediaCommand::seek:
        case MediaCommand::none: break;
    }
    return 0;
}

MediaShown shown_on_screen() {
    MediaShown shown;
    shown.disc = panel_disc_present();
    shown.status = panel_playing()  ? MediaStatus::playing
                   : panel_paused() ? MediaStatus::paused
                                    : MediaStatus::stopped;
    if (!shown.disc) return shown;
    char text[kCdlTrackTextBytes + 1] = "";
    CDL_GetTitle(text);
    shown.album = text;
    CDL_GetArtist(text);
    shown.artist = text;
    int lowest, highest;
    CDL_GetDisk(&lowest, &highest);
    if (TrackSelect < lowest || TrackSelect > highest) return shown;
    shown.track = TrackSelect;
    shown.track_start = CDL_GetStartPoint(TrackSelect);
    int minutes, seconds, frames;
    CDL_GetTrack(TrackSelect, &minutes, &seconds, &frames);
    shown.track_frames = (minutes * 60 + seconds) * 75 + frames;
    shown.head = CD_Locate();
    shown.can_go_next = TrackSelect != highest;
    CDL_GetTrackText(TrackSelect, text);
    shown.title = text;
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
    if (request.command == MediaCommand::seek) {
        LoH_PlayFrom(request.seek_to);
        return;
    }
    const int32_t button = button_of(request.command);
    if (button == 0) return;
    if (remote_pressed != 0) GUI_ShowPressed(remote_pressed, false);
    GUI_ExeFunc(button);
    GUI_ShowPressed(button, true);
    remote_pressed = button;
    remote_pressed_polls = kPressShownPolls;
}

void remote_release_press() {
    if (remote_pressed == 0 || --remote_pressed_polls > 0) return;
    GUI_ShowPressed(remote_pressed, false);
    remote_pressed = 0;
}

bool remote_press_shown() { return remote_pressed != 0; }

void remote_publish() { media_publish(shown_on_screen()); }
