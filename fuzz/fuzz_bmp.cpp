// The jacket picture: an 8-bit BMP drawn into the square with its rise,
// as the player names it (bmp\NAME.bmp).
#include <filesystem>

#include "fuzz_machine.h"
#include "library/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool booted = false;
    if (!booted) {
        boot_graphics_machine();
        std::filesystem::create_directory("bmp");
    }
    booted = true;
    write_input_file("bmp/JACKET.bmp", input_text(data, size));
    bmpshow("bmp\\JACKET.bmp", 10, 10);
    return 0;
}
