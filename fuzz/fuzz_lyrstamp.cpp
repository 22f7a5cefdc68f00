// The timing tool's input text, read line by line as the tool fills its
// table: every line at most 98 bytes, with exactly one line feed.
#include <cstring>

#include "fuzz_support.h"
#include "pc/dosfs.h"
#include "tools/lyrstamp/lyrstamp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_private_folder();
    write_input_file("song.txt", input_text(data, size));
    FILE* file = dos_fopen("song.txt", "r");
    fuzz_check(file != nullptr, "the input opens");
    char line[100];
    for (int i = 0; i < kWrdMostEntries; ++i) {
        std::memset(line, 0x5A, sizeof line);
        if (kfgets(line, file) != 0) break;
        const void* end = std::memchr(line, '\0', sizeof line);
        fuzz_check(end != nullptr, "a line is terminated within its buffer");
        const size_t length = std::strlen(line);
        fuzz_check(length <= kWrdTextBytes + 1, "a line holds at most 98 bytes and its line feed");
        fuzz_check(length >= 1 && line[length - 1] == '\n' && std::memchr(line, '\n', length - 1) == nullptr,
                   "a line ends with exactly one line feed");
    }
    std::fclose(file);
    return 0;
}
