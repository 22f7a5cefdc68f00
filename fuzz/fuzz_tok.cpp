// Velcora.ini: the configuration table read by tokread, and the lookups of
// the keys the player asks for.
#include <cstring>

#include "base/tok.h"
#include "fuzz_support.h"

namespace {

const char* const kKeys[] = {"GUILOOP", "CDINFO", "PAL", "MFRAME", "REM", ""};

// Every entry is a terminated text within its field.
bool terminated(const char (&field)[kTokFieldBytes]) { return memchr(field, '\0', sizeof field) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_private_folder();
    write_input_file("Velcora.ini", input_text(data, size));
    std::memset(tokpal, 0x5A, sizeof tokpal);
    maxtokpal = 0;
    tokread();
    fuzz_check(maxtokpal >= 0 && maxtokpal <= kTokEntries, "the table holds at most its 20 entries");
    for (int i = 0; i < maxtokpal; ++i) {
        fuzz_check(terminated(tokpal[i].key) && terminated(tokpal[i].value), "every entry is terminated");
    }
    for (const char* key : kKeys) {
        char value[kTokFieldBytes] = "";
        TokGet(key, value);
        fuzz_check(terminated(value), "a looked-up value fits its field");
    }
    return 0;
}
