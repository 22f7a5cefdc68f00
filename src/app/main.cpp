// The player's entry. The command line is ignored.
#include <string>

#include "app/startup_checks.h"
#include "app/velcora.h"
#include "desktop/home.h"
#include "desktop/media_remote.h"
#include "host/exit_signals.h"
#include "host/folder_lock.h"
#include "library/cdlfile.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "player/remote.h"

int main() {
    // The library folder is chosen (and made) before anything shows, and
    // entered only after the devices have opened what the environment names.
    std::string library;
    if (!home_choose(&library)) return 1;
    // The machine comes up first, with its drivers, as a DOS extender's start
    // code and the drivers loaded at boot ran before the program.
    machine_boot("Velcora");
    if (!home_enter(library)) return 1;
    remote_attach_to_machine();
    media_remote_hear_keys();
    // Two players in one folder, or on one library from two folders, would
    // overwrite each other's library; the locks come before anything is
    // written.
    if (!folder_lock_take("velcora.lck") || !library_lock_take()) return 1;
    library_tidy_after_killed_save();
    exit_signals_install(velcora_close_at_once);
    // A fade takes no input: a signal is served at its sleeps.
    clock_on_tick_read_sleep(exit_signals_serve);
    if (!velcora_driver_checks()) return 0;
    return velcora();
}
