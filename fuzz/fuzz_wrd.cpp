// A .wrd lyrics file: loaded for the disc, then its line looked up at head
// positions spread over the disc, as the lyrics display asks while playing.
#include <cstring>
#include <filesystem>

#include "fuzz_machine.h"
#include "library/wrd.h"

namespace {

constexpr int kPositions = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool booted = false;
    if (!booted) {
        boot_machine_with_disc();
        std::filesystem::create_directory("wrd");
        char name[] = "LYRICS";
        CDL_SetWrdfile(name);
    }
    booted = true;
    write_input_file("wrd/LYRICS.wrd", input_text(data, size));
    fuzz_check(Wrdload() == 0, "a lyrics file that exists loads");
    const int leadout = CDL_GetEndPoint();
    for (int i = 0; i < kPositions; ++i) {
        CD_Play(leadout / kPositions * i, leadout);
        CD_LocateSetBuf();
        char line[100];
        std::memset(line, 0x5A, sizeof line);
        if (getwrdline(line) == 0) fuzz_check(std::memchr(line, '\0', sizeof line) != nullptr, "a line fits its buffer");
    }
    CD_Stop();
    wrdfree();
    return 0;
}
