// wl.oj: the wallpaper of the jacket square, loaded, kept and brought back.
#include "fuzz_machine.h"
#include "library/wl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool booted = false;
    if (!booted) boot_graphics_machine();
    booted = true;
    write_input_file("wl.oj", input_text(data, size));
    fuzz_check(wlshow(0) == 0, "a wallpaper file that exists loads");
    return 0;
}
