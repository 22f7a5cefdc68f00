#include "pc/machine.h"
#include "pc/machine_testing.h"

#include <cstdlib>

#include "pc/bios.h"
#include "pc/cdrom.h"
#include "pc/clock.h"
#include "pc/clock_testing.h"
#include "pc/console.h"
#include "pc/dosv.h"
#include "pc/dpmi.h"
#include "pc/sb16.h"
#include "host/script.h"

namespace {

// Memory first (the BIOS data area lives there), then the services that
// install their routines in it, then the devices that feed them.
void power_on_core() {
    dpmi_init();
    bios_init();
    dosv_init();
}

}  // namespace

void machine_boot(const char* window_title) {
    clock_init();
    power_on_core();
    console_init(window_title);
    std::atexit(console_shutdown);
    // The card before the drive: the drive plugs its audio into the card's CD input.
    sound_machine_boot();
    cdrom_boot();
    script_init();
}

void machine_boot_for_tests() {
    clock_init(ClockMode::simulated);
    power_on_core();
    setenv("VELCORA_DISPLAY", "headless", 1);
    setenv("VELCORA_AUDIO", "off", 0);
    console_init("test");
}
