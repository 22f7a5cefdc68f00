#pragma once
// The termination signals a user's system sends (Ctrl+C: SIGINT, a logout:
// SIGHUP, a shutdown or kill: SIGTERM) as a request to close the program,
// taken the way the window's close box is: the host pump serves it at its
// next turn, so the program ends through its own Exit path. A second signal
// before the first was served ends the program at once, through whatever
// handler the signal had before (the terminal's restores its settings). So
// does the first, when the pump has not served it within 5 s: the program
// is stuck (a device read that does not return) and a signal still ends it.

// Installs the handlers. Called once by a program at start, after the
// terminal's own handlers. `close` is what a served signal asks of the
// program; without one it is closed as by its window's close box
// (host_set_close_handler).
void exit_signals_install(void (*close)() = nullptr);

// Called by the host pump: when a signal arrived since the last call, it is
// taken and the program's close (above) runs.
void exit_signals_serve();
