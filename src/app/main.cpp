// The player's entry. The command line is ignored.
#include "app/startup_checks.h"
#include "app/velcora.h"
#include "platform/machine.h"

int main() {
    // The machine comes up first, with its drivers, as a DOS extender's start
    // code and the drivers loaded at boot ran before the program.
    machine_boot("Velcora", WorkFolder::library);
    if (!velcora_driver_checks()) return 0;
    return velcora();
}
