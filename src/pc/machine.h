#pragma once
// Power-on of the virtual PC: clock, memory, BIOS, font service, display and
// session script, each set from the environment (see the README's table of
// platform settings). Programs call it first thing, as a DOS extender's start
// code runs before main's body.
// The program enters the folder it works in (the player: its library
// folder, desktop/home.h) only once the machine is up, so everything the
// environment names (script, disc, WAV output, fonts) is read relative to
// the folder it was started in, as are the paths in the script.
void machine_boot(const char* window_title);
