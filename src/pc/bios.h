#pragma once
// The PC BIOS of our virtual PC: the video mode service (INT 10h), the
// keyboard buffer in the BIOS data area with INT 16h and the C library's
// kbhit/getkey on it, and the text screen.
#include <cstdint>
#include <string>

#include "base/shift_jis.h"

// BIOS data area addresses (linear).
constexpr uint32_t kBdaVideoMode = 0x449;
constexpr uint32_t kBdaKeyHead = 0x41A;
constexpr uint32_t kBdaKeyTail = 0x41C;
constexpr uint32_t kBdaKeyBufferStart = 0x480;  // word: offset of the buffer in segment 0040h
constexpr uint32_t kBdaKeyBufferEnd = 0x482;    // word: offset just past it
constexpr uint16_t kKeyBufferFirst = 0x1E;      // 16 key words from 0040:001E
constexpr uint16_t kKeyBufferLast = 0x3E;
constexpr uint32_t kBdaTimerTicks = 0x46C;

constexpr int kTextMode = 0x03;

// Fills the BIOS data area (empty keyboard buffer, video mode 03h) and
// installs the INT 10h and INT 16h routines. Needs dpmi_init first.
void bios_init();

// --- video -----------------------------------------------------------------
int bios_video_mode();
// Told of every mode set through INT 10h AH=00h (the graphics library tells
// the display of its own mode sets); a text mode hides the display's window.
using VideoModeListener = void (*)(int mode);
void bios_set_video_mode_listener(VideoModeListener listener);
// Sets the mode as INT 10h AH=00h does (bit 7 of AL kept out of the number).
void bios_set_video_mode(int mode);

// --- keyboard --------------------------------------------------------------
// Key codes as getkey gives them: a character (0-255), or 256 + scan code
// for an extended key (328 up, 331 left, 333 right, 336 down, ...).
// Host side: queues a key. Keys move into the 16-word BIOS buffer as it
// empties, so a fast burst (a pasted text) loses nothing. Codes outside
// 0-511 are dropped. Returns false for a dropped code.
bool bios_key_push(int code);

// The C library's keyboard calls on the BIOS buffer.
int kbhit();
int getkey();

// Source of host input, polled when the BIOS buffer is read and found empty
// (the window's events, the terminal, a script): it delivers what is pending,
// waiting at most `max_wait_us` for something to arrive. kbhit polls it with 0;
// a blocking read (INT 16h AH=00h/10h) with the pass pacing of console.h.
using KeySource = bool (*)(uint64_t max_wait_us);
void bios_set_key_source(KeySource source);

// --- text screen -----------------------------------------------------------
// The system writes Shift-JIS; the terminal gets UTF-8.
void dos_puts(const char* text);  // the text and a line feed, as puts
int dos_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// CP932 <-> UTF-8: base/shift_jis.h.
