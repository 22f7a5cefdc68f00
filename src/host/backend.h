#pragma once
// The host as the machine drives it, and nothing more: the host presents the
// screen it is handed (its palette indices, palette, pointer and the rows
// drawn on), waits until it is told, plays the stream it is handed
// (audio_device.h, live_audio.h) and reports input to the sink the machine
// registers. The host knows nothing of the machine behind these calls.
#include <bitset>
#include <cstdint>

// --- the screen -------------------------------------------------------------
// The one screen mode the host shows: 640 x 480 palette indices, row by row.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// A DAC component (0-63) as the display shows it (spread over 0-255).
inline uint8_t dac_to_8bit(uint8_t v) { return uint8_t((v << 2) | (v >> 4)); }

// The pointer as composited: visible, position minus hot spot, shape pixels
// as palette indices with -1 transparent.
struct PointerImage {
    bool visible;
    int x, y;  // top-left on the screen
    int width, height;
    const int16_t* pixels;
};

// Screen rows drawn on: `rows` says which, first..last spans them; none
// when first > last. Drawing at the top and the bottom leaves the rows
// between out of `rows`.
struct ScreenRows {
    int first = kScreenHeight, last = -1;
    std::bitset<kScreenHeight> rows;
};

// Where the host reads the screen from when it presents it or takes a
// screenshot. Every member is set.
struct HostScreen {
    const uint8_t* (*pixels)();  // kScreenWidth x kScreenHeight palette indices
    const uint8_t* (*dac)();     // 256 x (r, g, b), 6-bit components
    PointerImage (*pointer)();
    // The rows drawn on since the previous call, then starts afresh: the
    // host compares only those with what it showed.
    ScreenRows (*take_drawn_rows)();
    // Moves on at every change of what the screen shows (pixels, palette,
    // pointer); the host looks for changed rows only when it moved.
    uint64_t (*change_count)();
};
void host_set_screen(const HostScreen& screen);

// --- input ------------------------------------------------------------------
enum class HostButton { left, right, middle };

// Where the host's input goes: the window's keys and pointer, the terminal's
// keys and a session script's commands. Every member is set.
struct HostInput {
    // A key code as getkey gives it (a character, or 256 + the scan code of
    // an extended key); typed text arrives as its Shift-JIS bytes, one key
    // each. False when the key was dropped.
    bool (*key)(int code);
    // The pointer at screen pixel (x, y).
    void (*pointer)(int x, int y);
    void (*button)(HostButton button, bool down);
    // How often the program has read the pointer so far (a script's click
    // is held until it has read it twice).
    uint64_t (*pointer_reads)();
};
void host_set_input(const HostInput& input);

// The keyboard's media keys, for the desktop's remote control.
enum class HostMediaKey { play_pause, stop, next, previous, eject };
using MediaKeyHandler = void (*)(HostMediaKey key);
void host_set_media_key_handler(MediaKeyHandler handler);

// --- time -------------------------------------------------------------------
// The machine's clock, in microseconds: a session script runs against it.
using MachineClock = uint64_t (*)();
void host_set_clock(MachineClock now_us);

// --- waiting and presenting -------------------------------------------------
// Waits at most `host_us` of the host's time for a window event (without
// taking it) or a wake (host_wake, a termination signal), which the next
// pump takes as input; without a window, for a wake alone. True when it
// waited; false leaves the caller to sleep its own way.
bool host_wait_for_event(uint64_t host_us);
// How long until the window may show the screen's latest change, in
// microseconds of the host's time (0: now); UINT64_MAX when it has nothing
// new to show, or shows nothing.
uint64_t host_present_wait_us();
// Presents the rows that differ from what the window shows, when the screen
// changed and the last frame is at least 1/60 s old.
void host_present();
