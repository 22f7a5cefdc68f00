// lyrstamp track inputfile outputfile
#include "host/exit_signals.h"
#include "host/script.h"
#include "host/terminal.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "tools/lyrstamp/lyrstamp.h"

int main(int argc, char** argv) {
    machine_boot("lyrstamp");
    // A session script types the keys when there is one; else the terminal.
    if (!script_active() && terminal_keys_start()) bios_set_key_source(terminal_read_keys);
    exit_signals_install();
    return lyrstamp(argc, argv);
}
