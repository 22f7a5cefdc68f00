#pragma once
// The machine's console: the host's display and input as the PC drives them
// through the backend face (host/backend.h). The screen the host presents is
// the graphics library's; the host's keys go to the BIOS keyboard and its
// pointer to the mouse driver; a polling loop's passes are paced here, on the
// machine's clock.
#include <cstdint>

#include "host/pass_pacing.h"

// Starts the host's display (host_init: VELCORA_DISPLAY, VELCORA_SCALE) and
// connects it to the machine: screen, input, clock, the video BIOS's mode
// sets and the BIOS keyboard's source of host input.
void console_init(const char* window_title);
void console_shutdown();

// Handles pending host events and a session script's due commands, and
// presents the screen when it changed. True when input arrived.
bool console_pump();
// The pacing of a polling loop that found no input: waits for a host event,
// at most `max_us` (the virtual clock spends the wait). An event, or a
// script command coming due, ends the wait at once.
void console_wait_event(uint64_t max_us = kPollPacingUs);
// The event loop's plan for the pass about to poll the mouse; it holds for
// that poll only, which takes it (a poll with no plan waits on its own).
void console_plan_pass(const PassPlan& plan);
PassPlan console_take_pass_plan();
// The pacing of a pass whose poll found no input. The virtual clock spends
// kPollPacingUs, as console_wait_event does. The real clock waits as far as
// the plan allows (pass_pacing.h): at most until the display can show the
// screen's latest change, or a script command is due; a pass that an earlier
// wait covered returns at once. Input ends the wait at once.
void console_pace_pass(const PassPlan& plan);
// Presents now if the screen or palette changed and the last frame is at
// least 1/60 s old (called from drawing, palette and poll paths). A loop that
// paces its passes shows each frame at a pass's wait instead.
void console_present_maybe();

// Called when the user closes the window or the program is asked to end (the
// program's Exit path); nullptr: the program just ends.
using ConsoleCloseHandler = void (*)();
void console_set_close_handler(ConsoleCloseHandler handler);
