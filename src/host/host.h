#pragma once
// The display of our virtual PC: an SDL2 window (VELCORA_DISPLAY=window) or
// none (headless), the host event pump behind the keyboard and mouse, the
// pacing of polling loops, and screenshots.
#include <cstdint>
#include <vector>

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
// The pacing of a polling loop that found no input: waits for a host event,
// at most `max_us` (the virtual clock spends the wait). An event, or a
// script command coming due, ends the wait at once.
void host_wait_event(uint64_t max_us = kPollPacingUs);
// The event loop's plan for the pass about to poll the mouse; it holds for
// that poll only, which takes it (a poll with no plan waits on its own).
void host_plan_pass(const PassPlan& plan);
PassPlan host_take_pass_plan();
// The pacing of a pass whose poll found no input. The virtual clock spends
// kPollPacingUs, as host_wait_event does. The real clock waits as far as the
// plan allows (pass_pacing.h): at most until the display can show the
// screen's latest change, or a script command is due; a pass that an earlier
// wait covered returns at once. Input ends the wait at once.
void host_pace_pass(const PassPlan& plan);
// Starts recording the plan each poll takes (dropping an earlier record), or
// stops; the record stays readable (tests).
void host_record_pass_plans(bool on);
const std::vector<PassPlan>& host_pass_plan_record();
// Presents now if the screen or palette changed and the last frame is at
// least 1/60 s old (called from drawing, palette and poll paths).
void host_present_maybe();

// Called when the user closes the window (the program's Exit path).
using CloseHandler = void (*)();
void host_set_close_handler(CloseHandler handler);
// Called with a dropped file or folder path.
using DropHandler = void (*)(const char* path);
void host_set_drop_handler(DropHandler handler);

// Writes the screen as an indexed PNG: pixel = palette index, PLTE = the DAC
// as the display shows it (grx_dac_to_8bit). The pointer is not included.
// Returns false with a line on stderr when the file cannot be written.
bool host_screenshot(const char* path);

// --- machine side -----------------------------------------------------------
// The graphics library entered (true) or left (false) graphics mode: the
// window shows (opened the first time) or hides. Nothing when headless.
void host_show_screen(bool graphics);
// The program moved the pointer (MouseWarp): the host's pointer follows when
// it is over the window, so the next host motion continues from there.
void host_warp_pointer(int x, int y);
