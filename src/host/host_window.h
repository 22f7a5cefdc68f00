#pragma once
// The display's SDL window: opened at the first switch to graphics mode,
// shown in graphics mode and hidden in text mode. Inside the platform only.
#include <cstdint>

// Sets how SDL is to behave, before any part of it (audio too) starts.
void window_set_hints();
// Shows or hides the window, opening it (and SDL's video) the first time it
// is shown. `scale` 0 picks the largest that fits the desktop's usable
// area, at most 2; a larger scale than fits is lowered, with a line on
// stderr. The window is centred in the usable area, never off it.
// A window that cannot be opened ends the program with status 1.
void window_show(bool shown, const char* title, int scale);
bool window_is_open();
// Handles the pending SDL events; true when one was input.
bool window_poll_events();
// Waits at most `us` for an SDL event (without taking it).
void window_wait_event(uint64_t us);
// Presents the rows that differ from what the window shows, when the screen
// changed and the last frame is at least 1/60 s old; nothing when no pixel
// the window shows changed.
void window_present_maybe();
// True when the screen or palette changed since the window last showed it.
bool window_has_unshown_change();
// How long until the next frame may be presented, in microseconds of the
// host's clock; 0 when it may be now.
uint64_t window_present_wait_us();
// Moves the host pointer to screen pixel (x, y) if it is over the window.
void window_warp_pointer(int x, int y);
// Between the window and the whole desktop; full screen shows the picture
// scaled by whole pixels, centred between black bars. Host pointer
// positions are mapped to screen pixels through the same place.
void window_toggle_fullscreen();
void window_close();
// Shows the window if it was minimised and brings it to the front.
void window_raise();
