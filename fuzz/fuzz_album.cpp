// Album folders: a folder of sound files written from the input, each as
// its name on a line and its bytes, the next one after "\n@@ ":
//   01.wav\n<bytes>\n@@ 02.flac\n<bytes>
// The folder is looked at as the drive looks at a folder (an album or not)
// and opened as a disc; sectors are read at the start of every track and
// around the lead-out.
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_disc.h"
#include "media/disc_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    write_input_folder("album", data, size);

    std::vector<std::string> problems;
    const std::vector<std::string> discs = discs_in_folder("album", &problems);
    fuzz_check(!discs.empty() || !problems.empty(), "a folder without a disc says why");
    problems.clear();
    const std::unique_ptr<DiscSource> disc = open_disc_folder("album", &problems);
    check_disc(disc.get(), problems);
    return 0;
}
