// The player's entry. The command line is ignored.
#include "app/startup_checks.h"
#include "app/velcora.h"
#include "library/cdlfile.h"
#include "host/exit_signals.h"
#include "host/folder_lock.h"
#include "pc/machine.h"

int main() {
    // The machine comes up first, with its drivers, as a DOS extender's start
    // code and the drivers loaded at boot ran before the program.
    machine_boot("Velcora", WorkFolder::library);
    // Two players in one folder, or on one library from two folders, would
    // overwrite each other's library; the locks come before anything is
    // written.
    if (!folder_lock_take("velcora.lck") || !library_lock_take()) return 1;
    library_tidy_after_killed_save();
    exit_signals_install();
    if (!velcora_driver_checks()) return 0;
    return velcora();
}
