#pragma once
// The machine's remote control: the keyboard's media keys and the desktop's
// media controls (MPRIS on the session bus). The program publishes what its
// screen shows; the remote's commands wait here until the program takes them
// and acts on them as presses of its own buttons.
#include <cstdint>
#include <string>

enum class MediaStatus { stopped, paused, playing };

// What the screen shows, as the program's poll last saw it. Texts are the
// program's own (Shift-JIS); positions are HSG frames (75 a second).
struct MediaShown {
    MediaStatus status = MediaStatus::stopped;
    bool disc = false;  // a readable disc is in the drive
    int track = 0;      // the track shown; 0: none
    int32_t track_start = 0;
    int32_t track_frames = 0;
    int32_t head = 0;  // the head's position on the disc
    bool can_go_next = false;
    int loop = 0;     // the repeat mode: 0 none, 1 the track, 2 the disc
    int volume = -1;  // the CD volume, 0 (silent) to kMediaVolumeTop; -1: no volume control
    // Texts: "" for one the disc does not know (the player's own default
    // texts are no title of the disc).
    std::string title;    // the track's title
    std::string album;    // the disc's title
    std::string artist;   // the disc's artist
    std::string picture;  // the jacket picture's file (a host path); "" for none
    // Made by the remote from `picture`: a file:// URI of it as a PNG.
    std::string art_url;
};
constexpr int kMediaVolumeTop = 31;

// Called by the program's poll. The first call on the real clock offers
// the desktop's media controls on the session bus; without a session bus
// the program runs on without them, saying nothing. The virtual clock (the
// deterministic runs of tests) offers none.
void media_publish(const MediaShown& shown);

enum class MediaCommand {
    none, play, pause, play_pause, stop, next, previous, eject,
    seek_by,       // `frames` from the head, either way
    set_position,  // `frames` into `track`
    loop,          // `value`: the repeat mode to set
    volume,        // `value`: the CD volume to set, 0 to kMediaVolumeTop
};

struct MediaRequest {
    MediaCommand command = MediaCommand::none;
    int32_t frames = 0;
    int track = 0;
    int value = 0;
};

// The oldest command waiting, or none. A command the program has not taken
// within half a second (a modal dialog was open) is dropped, as a click
// outside the dialog would be. (A request to quit, to raise the window or
// to take a disc is no panel command: the bus hands it to the host's pump,
// host/main_thread.h, which serves it also while a dialog is open.)
MediaRequest media_take_request();

// --- machine side -----------------------------------------------------------
// What the remote needs of the machine it serves, wired by the program that
// starts both: the machine's clock (a command's age), whether the desktop's
// media controls are offered (not on the virtual clock of deterministic
// runs), and the machine's Shift-JIS read as UTF-8 for the bus. Until then
// commands do not age, no controls are offered and texts pass as they are.
struct MediaRemoteMachine {
    uint64_t (*now_us)() = nullptr;
    bool (*offers_controls)() = nullptr;
    std::string (*to_utf8)(const std::string& sjis) = nullptr;
};
void media_remote_attach(const MediaRemoteMachine& machine);

// A command from a media key or the bus (any thread). Wakes the host's
// wait, so the command is on screen at once.
void media_remote_push(MediaRequest request);
// Takes the keyboard's media keys from the host from now on: each press is
// the command of the panel's button (play/pause, stop, next, previous,
// eject), pushed as media_remote_push does.
void media_remote_hear_keys();
