/*
 * Merges two sets of disc texts by the strength of their sources, and makes titles out of file and
 * folder names. with_stronger_texts takes the title, the performer and each track title in turn
 * and lets take_if_stronger decide. A track title without a recorded source counts as the disc's
 * own, and the merge keeps to that by erasing such entries. title_of_name stands apart and works
 * on the path's text alone, without looking at the disk.
 */
#include "media/disc_text_sources.h"

#include <algorithm>
#include <cctype>

#include "base/text_encoding.h"

namespace {

void take_if_stronger(std::string* text, TextSource* source, const std::string& other, TextSource other_source) {
    // An empty text takes any replacement, whatever its source. A text already there gives way
    // only to a strictly stronger source, so on a tie the first one stays.
    if (other.empty() || (!text->empty() && other_source <= *source)) return;
    *text = other;
    *source = other_source;
}

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool is_separator(char c) { return c == ' ' || c == '\t' || c == '.' || c == '-' || c == '_' || c == ')' || c == ']'; }

// Up to three digits, and a second number after "-" or "." for the disc
// and the track ("1-03").
size_t end_of_track_number(const std::string& name) {
    size_t at = 0;
    while (at < name.size() && at < 3 && is_digit(name[at])) ++at;
    // A fourth digit means the digits are no track number: "1979" gives 0, and the name stays
    // whole.
    if (at == 0 || (at < name.size() && is_digit(name[at]))) return 0;
    if (at + 1 < name.size() && (name[at] == '-' || name[at] == '.') && is_digit(name[at + 1])) {
        size_t second = at + 1;
        while (second < name.size() && second - at <= 3 && is_digit(name[second])) ++second;
        // `at` stands on the separator, so a difference of 3 means two digits. "1-03" ends at 4
        // and is taken whole; in "1-1979" the difference reaches 4, and only the "1" counts as the
        // number.
        if (second - at <= 3) at = second;
    }
    return at;
}

}  // namespace

TextSource track_title_source(const DiscTexts& texts, int track) {
    auto found = texts.track_title_sources.find(track);
    return found == texts.track_title_sources.end() ? TextSource::disc : found->second;
}

DiscTexts with_stronger_texts(const DiscTexts& texts, const DiscTexts& other) {
    DiscTexts joined = texts;
    take_if_stronger(&joined.title, &joined.title_source, other.title, other.title_source);
    take_if_stronger(&joined.performer, &joined.performer_source, other.performer, other.performer_source);
    for (const auto& [track, title] : other.track_titles) {
        // Asks contains first, because operator[] alone would add an empty title for a track that
        // has none.
        std::string text = joined.track_titles.contains(track) ? joined.track_titles[track] : std::string();
        TextSource source = track_title_source(joined, track);
        take_if_stronger(&text, &source, title, track_title_source(other, track));
        if (text.empty()) continue;
        joined.track_titles[track] = text;
        if (source == TextSource::disc) {
            joined.track_title_sources.erase(track);
        } else {
            joined.track_title_sources[track] = source;
        }
    }
    return joined;
}

std::string title_of_name(const std::string& path, bool is_file) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    name = name.substr(name.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    // A dot in first place begins a hidden name and not an extension, so such a name is kept.
    if (is_file && dot != std::string::npos && dot > 0) name.resize(dot);
    if (name.find(' ') == std::string::npos) std::replace(name.begin(), name.end(), '_', ' ');
    if (is_file) {
        size_t at = end_of_track_number(name);
        if (at > 0 && at < name.size() && !is_separator(name[at])) at = 0;  // "2Pac", "1979s"
        while (at > 0 && at < name.size() && is_separator(name[at])) ++at;
        name = name.substr(at);
    }
    const size_t begin = name.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    name = name.substr(begin, name.find_last_not_of(" \t") - begin + 1);
    // Names on the disk are UTF-8 as a rule; one from another system is
    // read as the texts of sheets are.
    return unknown_text_to_utf8(name);
}
