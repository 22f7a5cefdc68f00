// color.set: the colour table of the interface's 16 colours.
#include "fuzz_machine.h"
#include "look/color.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool booted = false;
    if (!booted) boot_graphics_machine();
    booted = true;
    write_input_file("color.set", input_text(data, size));
    ColorSet();
    for (int i = 0; i < kUiColors; ++i) {
        // Each component starts at -1, outside the accepted range, so one that _GetColor leaves
        // unwritten fails the check below instead of passing with a number left over from the
        // previous colour.
        int rgb[3] = {-1, -1, -1};
        _GetColor(i, &rgb[0], &rgb[1], &rgb[2]);
        for (int c : rgb) fuzz_check(c >= 0 && c <= 255, "a table component lies in 0..255");
    }
    ColorNomal();
    return 0;
}
