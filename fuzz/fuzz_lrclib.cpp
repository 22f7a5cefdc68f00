// LRCLIB's /api/get answers: synced lyrics or nothing, never a throw.
#include "desktop/lookup_parse.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string lyrics = lrclib_synced_lyrics(input_text(data, size));
    fuzz_check(lyrics.size() <= size, "the lyrics come from the answer");
    return 0;
}
