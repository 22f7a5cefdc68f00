// l.oj: the logo picture, drawn where the main window has it and at the
// screen's far corner, where most of it falls off.
#include "fuzz_machine.h"
#include "look/klogo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool booted = false;
    if (!booted) boot_graphics_machine();
    booted = true;
    write_input_file("l.oj", input_text(data, size));
    klogo(437, 370);
    klogo(600, 460);
    return 0;
}
