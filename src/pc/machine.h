#pragma once
// Power-on of the virtual PC: clock, memory, BIOS, font service, display and
// session script, each set from the environment (see the README's table of
// platform settings). Programs call it first thing, as a DOS extender's start
// code runs before main's body.
// `folder` is where the program works once the machine is up: the folder it
// was started in (the tools: their command lines name files relative to it),
// or the player's library folder (desktop/home.h). Everything the
// environment names (script, disc, WAV output, fonts) is read relative to
// the folder the program was started in, as are the paths in the script.
// A library folder that cannot be made or entered ends the run with status 1.
enum class WorkFolder { as_started, library };
void machine_boot(const char* window_title, WorkFolder folder = WorkFolder::as_started);
