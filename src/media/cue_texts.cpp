#include "media/cue_texts.h"

#include <libcue.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "media/cue_sheet.h"
#include "base/text_encoding.h"

namespace {

std::string text_of(const Cdtext* cdtext, Pti pti) {
    const char* text = cdtext != nullptr ? cdtext_get(pti, cdtext) : nullptr;
    return text != nullptr ? text : "";
}

// All texts are decoded as one: a line feed cannot be inside a sheet's
// quoted text, so it keeps them apart.
void decode_together(std::vector<std::string*> texts) {
    std::string joined;
    for (const std::string* text : texts) joined += *text + "\n";
    std::string utf8 = unknown_text_to_utf8(joined);
    size_t at = 0;
    for (std::string* text : texts) {
        size_t end = utf8.find('\n', at);
        *text = utf8.substr(at, end - at);
        at = end + 1;
    }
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
    std::vector<std::string*> all{&texts.title, &texts.performer};
    for (auto& [track, title] : texts.track_titles) all.push_back(&title);
    decode_together(all);
    return texts;
}
