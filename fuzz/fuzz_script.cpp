// Session scripts: the parse of a script's text, which either takes every
// line or names the first bad one.
#include <string>

#include "fuzz_support.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "host/script.h"
#include "host/script_testing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool booted = false;
    if (!booted) {
        enter_private_folder();
        set_quiet_machine_environment();
        machine_boot_for_tests();
    }
    booted = true;
    std::string error;
    const int bad_line = script_load(std::string(input_text(data, size)), &error);
    fuzz_check(bad_line >= 0, "a line number is never negative");
    fuzz_check((bad_line == 0) == script_active(), "a script is active exactly when it parsed");
    fuzz_check(bad_line == 0 || !error.empty(), "a bad line is described");
    return 0;
}
