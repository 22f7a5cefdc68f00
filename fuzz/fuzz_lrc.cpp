// LRC files: the stamped lines in time order.
#include <string>

#include "fuzz_support.h"
#include "lyrics/lrc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<LrcLine> lines = lrc_parse(std::string(input_text(data, size)));
    // Starting at 1 keeps lines[i - 1] valid and lets an empty or one-line result pass; equal
    // stamps are allowed, a step back is not.
    for (size_t i = 1; i < lines.size(); ++i) fuzz_check(lines[i - 1].ms <= lines[i].ms, "lines come in time order");
    for (const LrcLine& line : lines) {
        fuzz_check(line.text.find('\n') == std::string::npos, "a text is one line");
    }
    return 0;
}
