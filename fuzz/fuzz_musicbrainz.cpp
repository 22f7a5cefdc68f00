// MusicBrainz's disc ID answers: any text gives a release of this disc or
// none, its track numbers on the disc.
#include "base/text_encoding.h"
#include "desktop/lookup_parse.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DiscFacts disc{"lwHl8fGzJyLXQR33ug60E8jhf4k-", 2, 3, "JP"};
    FoundDisc found;
    if (musicbrainz_release(input_text(data, size), disc, &found) != ReleaseFound::found) return 0;
    for (const auto& [track, title] : found.track_titles) {
        fuzz_check(track >= disc.first_track && track < disc.first_track + 99, "a title belongs to a track of a CD");
        fuzz_check(!title.empty(), "a track without a title has no entry");
        fuzz_check(!has_control_characters(title), "no title breaks a line");
    }
    return 0;
}
