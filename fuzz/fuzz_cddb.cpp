// gnudb's CDDB replies: the matches of a query and the texts of an entry,
// in UTF-8 whatever the bytes were.
#include "base/text_encoding.h"
#include "desktop/lookup_parse.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view reply = input_text(data, size);
    for (const CddbMatch& match : cddb_query_matches(reply)) fuzz_check(!match.disc_id.empty(), "a match names a disc");
    FoundDisc found;
    if (!cddb_entry(reply, 1, &found)) return 0;
    fuzz_check(valid_utf8(found.title) && valid_utf8(found.artist) && valid_utf8(found.date), "texts are UTF-8");
    for (const auto& [track, title] : found.track_titles) {
        fuzz_check(track >= 1 && track <= 99, "a title belongs to a track of a CD");
        fuzz_check(valid_utf8(title), "titles are UTF-8");
        fuzz_check(!has_control_characters(title), "no title breaks a line");
    }
    return 0;
}
