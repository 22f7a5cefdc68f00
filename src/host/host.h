#pragma once
// The display of our virtual PC: an SDL2 window (VELCORA_DISPLAY=window) or
// none (headless), the host event pump behind the machine's input, and
// screenshots. The machine's side of it, with the pacing of its polling
// loops, is pc/console.h.
#include <cstdint>

#include "host/backend.h"
#include "host/pass_pacing.h"

// Reads VELCORA_DISPLAY and VELCORA_SCALE. A window that cannot be opened is
// reported on stderr with a hint to VELCORA_DISPLAY=headless, then exit(1).
void host_init(const char* window_title);
void host_shutdown();
bool host_headless();
// Brings the window to the front and gives it the focus, as a second start
// of the program asks; nothing when headless or not yet shown.
void host_raise();

// Handles pending host events (window, keys, pointer, a session script's due
// commands) and presents the screen when it changed, at most about 60 times
// a second. Returns true when an input event arrived.
bool host_pump();

// Called when the user closes the window (the program's Exit path).
using CloseHandler = void (*)();
void host_set_close_handler(CloseHandler handler);
// Called with a dropped file or folder path.
using DropHandler = void (*)(const char* path);
void host_set_drop_handler(DropHandler handler);

// The program's close handler, as when the user closes the window.
void host_close();
// The program's drop handler, as when the user drops `path` on the window.
void host_drop(const char* path);
// Ends the host's wait for an event, from any thread: something that is not
// a window event needs the program (a command from the session bus).
void host_wake();

// Writes the screen as an indexed PNG: pixel = palette index, PLTE = the DAC
// as the display shows it (dac_to_8bit). The pointer is not included.
// Returns false with a line on stderr when the file cannot be written.
bool host_screenshot(const char* path);

// --- machine side -----------------------------------------------------------
// The graphics library entered (true) or left (false) graphics mode: the
// window shows (opened the first time) or hides. Nothing when headless.
void host_show_screen(bool graphics);
// The program moved the pointer (MouseWarp): the host's pointer follows when
// it is over the window, so the next host motion continues from there.
void host_warp_pointer(int x, int y);
