/*
 * Turns the CD-Text of a cue sheet into UTF-8 texts. Reading by path only loads the bytes and
 * hands them to the parsing function, which copies the strings out of libcue's tree, frees the
 * tree and then converts all the copies in one batch.
 */
#include "media/cue_texts.h"

#include <libcue.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "media/cue_sheet.h"
#include "media/text_detection.h"

namespace {

std::string text_of(const Cdtext* cdtext, Pti pti) {
    const char* text = cdtext != nullptr ? cdtext_get(pti, cdtext) : nullptr;
    return text != nullptr ? text : "";
}

// All texts are decoded as one.
void decode_together(const std::vector<std::string*>& texts) {
    std::vector<std::string> raw;
    for (const std::string* text : texts) raw.push_back(*text);
    std::vector<std::string> utf8 = texts_to_utf8(raw);
    // Results are matched by index, so texts_to_utf8 must give one string per input, in the same
    // order.
    for (size_t i = 0; i < texts.size(); ++i) *texts[i] = utf8[i];
}

}  // namespace

DiscTexts read_cue_texts(const std::string& sheet) {
    std::ifstream in(sheet, std::ios::binary);
    if (!in) return {};
    std::ostringstream raw;
    raw << in.rdbuf();
    return cue_texts_of(raw.str());
}

DiscTexts cue_texts_of(const std::string& raw) {
    DiscTexts texts;
    Cd* cd = parse_cue_bytes(raw);
    if (cd == nullptr) return texts;
    texts.title = text_of(cd_get_cdtext(cd), PTI_TITLE);
    texts.performer = text_of(cd_get_cdtext(cd), PTI_PERFORMER);
    for (int t = 1; t <= cd_get_ntrack(cd); ++t) {
        std::string title = text_of(track_get_cdtext(cd_get_track(cd, t)), PTI_TITLE);
        if (!title.empty()) texts.track_titles[t] = title;
    }
    cd_delete(cd);
    // Pointers into the map: no title may be added or removed until decode_together has written
    // through them.
    std::vector<std::string*> all{&texts.title, &texts.performer};
    for (auto& [track, title] : texts.track_titles) all.push_back(&title);
    decode_together(all);
    return texts;
}
