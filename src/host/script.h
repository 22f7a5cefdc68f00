#pragma once
// Session scripts (VELCORA_SCRIPT): input and actions read from a text file,
// one command a line, run in order against the program's clock:
//   wait MS | key CODE... | type TEXT | move X Y | down | up | click X Y |
//   shot FILE.png | eject | close | insert PATH      ('#' starts a comment)
// A line that cannot be parsed ends the run with status 2 and its line number
// on stderr. When the script has run out and a headless program still runs
// 60 s of its clock later, the run ends with status 3; so does a headless run
// whose program has not polled the mouse 60 s after a click pressed the button.
#include <cstdint>

// Reads VELCORA_SCRIPT (no script when unset). Parse errors exit(2).
void script_init();
bool script_active();
// Runs every command that is due on the clock. Returns true when one acted
// on the machine (a `wait` starting is not an action).
bool script_pump();
// Clock time at which the next command is due; UINT64_MAX when none waits
// on time.
uint64_t script_next_due_us();

// Drive actions of a script, handed to the CD drive when it exists.
struct ScriptTrayActions {
    void (*eject)();
    void (*close)();
    void (*insert)(const char* path);
};
void script_set_tray_actions(const ScriptTrayActions& actions);
