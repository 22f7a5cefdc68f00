// tond.cdl: the lookup of the disc in the drive and the save of its record,
// over a library made of the input. What a save writes, a lookup must give
// back: looking the saved library up and saving again writes the same bytes.
#include <string>

#include "fuzz_machine.h"
#include "library/cdlfile.h"

namespace {

CdlDisc fresh_model;

// A lookup of the disc in a fresh model, then a save of what it found.
std::string look_up_and_save() {
    CDL_List = fresh_model;
    CDLFILE_Read(0);
    CDLFILE_Read(1);
    return read_output_file("tond.cdl");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool booted = false;
    if (!booted) {
        boot_machine_with_disc();
        fresh_model = CDL_List;
    }
    booted = true;
    write_input_file("tond.cdl", input_text(data, size));
    const std::string saved = look_up_and_save();
    fuzz_check(look_up_and_save() == saved, "a save of what a lookup found in a saved library changes nothing");
    return 0;
}
