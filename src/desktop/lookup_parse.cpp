/*
 * Turns the replies of MusicBrainz, gnudb and LRCLIB into the library's own types. The JSON
 * helpers give an empty or default value for a member that is absent or of another type, so a
 * reply of odd shape yields less text and no exception. CDDB replies are split into lines, then
 * into fields. Both kinds of disc reply end in fit_all, which cleans the texts, and leave the
 * caller's FoundDisc untouched when they fail.
 */
#include "desktop/lookup_parse.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "base/text_encoding.h"

namespace {

using nlohmann::json;

// A text of an answer as the library can hold it: up to a NUL, without the
// blanks around it; a text with control characters (a line break would
// break the library's lines) is left out whole, as the disc's own are.
std::string fit(std::string text) {
    // Without a NUL, find gives npos, the largest size_t, so the minimum is the text's own size
    // and nothing is cut.
    text.resize(std::min(text.size(), text.find('\0')));
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    text = text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
    return has_control_characters(text) ? std::string() : text;
}

void fit_all(FoundDisc* found) {
    for (std::string* text : {&found->title, &found->artist, &found->label, &found->date}) *text = fit(*text);
    for (auto it = found->track_titles.begin(); it != found->track_titles.end();) {
        it->second = fit(it->second);
        // A title that fit has emptied is erased, so each track left in the map has a text. erase
        // returns the next element, which keeps the iterator valid.
        it = it->second.empty() ? found->track_titles.erase(it) : std::next(it);
    }
}

// The answer as JSON, or a discarded value; parsing never throws.
json parse(std::string_view text) { return json::parse(text.begin(), text.end(), nullptr, false); }

// Members read without exceptions: a member of another type is absent.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}
std::string text_of(const json& object, const char* key) {
    const json* value = member(object, key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}
const json& array_of(const json& object, const char* key) {
    // Static, so the returned reference stays valid and callers can loop over a missing array as
    // over an empty one.
    static const json kEmpty = json::array();
    const json* value = member(object, key);
    return value != nullptr && value->is_array() ? *value : kEmpty;
}
int number_of(const json& object, const char* key) {
    const json* value = member(object, key);
    // -1 stands for absent or not an integer. It matches no track count, and fill_from takes it as
    // a missing position.
    return value != nullptr && value->is_number_integer() ? value->get<int>() : -1;
}

// A release can hold several media, so the one whose disc list carries the ID is returned; its
// tracks are the ones to read.
const json* medium_with(const json& release, const std::string& disc_id) {
    for (const json& medium : array_of(release, "media")) {
        for (const json& disc : array_of(medium, "discs")) {
            if (text_of(disc, "id") == disc_id) return &medium;
        }
    }
    return nullptr;
}

std::string joined_credit(const json& release) {
    std::string artist;
    for (const json& credit : array_of(release, "artist-credit")) {
        std::string name = text_of(credit, "name");
        // The credited name goes before the artist's own. With no artist either, text_of gets a
        // null JSON value and returns an empty text.
        if (name.empty()) name = text_of(member(credit, "artist") ? *member(credit, "artist") : json(), "name");
        // The join phrase brings its own blanks: "A" with " feat. " and then "B" gives "A feat.
        // B".
        artist += name + text_of(credit, "joinphrase");
    }
    return artist;
}

std::string first_label(const json& release) {
    for (const json& info : array_of(release, "label-info")) {
        const json* label = member(info, "label");
        if (label != nullptr && !text_of(*label, "name").empty()) return text_of(*label, "name");
    }
    return {};
}

void fill_from(const json& release, const json& medium, const DiscFacts& disc, FoundDisc* found) {
    found->title = text_of(release, "title");
    found->artist = joined_credit(release);
    found->label = first_label(release);
    found->date = text_of(release, "date");
    found->release_id = text_of(release, "id");
    int index = 0;
    for (const json& track : array_of(medium, "tracks")) {
        int position = number_of(track, "position");
        // Without a usable position the place in the list counts, so the third entry gets 3.
        // Position 3 on a disc whose first track is 5 becomes track 7.
        if (position < 1) position = index + 1;
        ++index;
        std::string title = text_of(track, "title");
        const json* recording = member(track, "recording");
        if (title.empty() && recording != nullptr) title = text_of(*recording, "title");
        if (!title.empty() && position <= 99) found->track_titles[disc.first_track + position - 1] = title;
    }
}

// "KEY=value" lines of a CDDB entry.
std::map<std::string, std::string> entry_fields(std::string_view body) {
    std::map<std::string, std::string> fields;
    size_t at = 0;
    while (at < body.size()) {
        size_t end = body.find('\n', at);
        if (end == std::string_view::npos) end = body.size();
        std::string_view line = body.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line == ".") break;
        if (line.empty() || line[0] == '#') continue;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        // A long value is spread over lines with the same key, so the parts are appended:
        // "TTITLE0=Long " and "TTITLE0=name" give "Long name". Only the first equals sign splits a
        // line; later ones belong to the value.
        fields[std::string(line.substr(0, equals))] += std::string(line.substr(equals + 1));
    }
    return fields;
}

// Meant for a whole joined value, since a multi-byte character may be split between two lines and
// each half alone would not be valid UTF-8.
std::string as_utf8(const std::string& text) { return valid_utf8(text) ? text : unknown_text_to_utf8(text); }

// Both views point into the caller's text and live no longer than it. reply is a copy of the view,
// so a loop may pass the same variable as reply and rest. Without a line break the rest is empty,
// which ends such a loop.
std::string_view first_line(std::string_view reply, std::string_view* rest) {
    size_t end = reply.find('\n');
    std::string_view line = reply.substr(0, end);
    *rest = end == std::string_view::npos ? std::string_view() : reply.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// "category discid ..." of a match line.
bool match_of(std::string_view line, CddbMatch* match) {
    // From "rock 940a650c Artist / Title" come the category "rock" and the disc ID "940a650c"; the
    // remainder is ignored. A line without a blank, or starting with one, is no match.
    size_t space = line.find(' ');
    if (space == 0 || space == std::string_view::npos) return false;
    size_t second = line.find(' ', space + 1);
    match->category = std::string(line.substr(0, space));
    match->disc_id = std::string(line.substr(space + 1, second == std::string_view::npos ? second : second - space - 1));
    return !match->disc_id.empty();
}

}  // namespace

ReleaseFound musicbrainz_release(std::string_view text, const DiscFacts& disc, FoundDisc* found) {
    const json answer = parse(text);
    const json* releases = member(answer, "releases");
    if (answer.is_discarded() || releases == nullptr || !releases->is_array()) return ReleaseFound::unreadable;
    const json* chosen = nullptr;
    const json* chosen_medium = nullptr;
    for (const json& release : array_of(answer, "releases")) {
        const json* medium = medium_with(release, disc.disc_id);
        if (medium == nullptr) continue;
        const bool fits = !disc.country.empty() && text_of(release, "country") == disc.country &&
                          number_of(*medium, "track-count") == disc.audio_tracks;
        // The first release with the disc stays as the fallback until one fits both the country
        // and the number of audio tracks. For JP and 12 tracks, a US release listed first gives
        // way to a later JP one with 12. An empty country fits none, so the first is kept.
        if (chosen == nullptr || fits) {
            chosen = &release;
            chosen_medium = medium;
        }
        if (fits) break;
    }
    if (chosen == nullptr) return ReleaseFound::none;
    *found = {};
    fill_from(*chosen, *chosen_medium, disc, found);
    fit_all(found);
    return ReleaseFound::found;
}

std::vector<CddbMatch> cddb_query_matches(std::string_view reply) {
    std::string_view rest;
    std::string_view status = first_line(reply, &rest);
    std::vector<CddbMatch> matches;
    CddbMatch match;
    // Code 200 carries its one match on the status line itself, while 210 lists matches on the
    // lines after it up to a single dot. Other codes give an empty list.
    if (status.substr(0, 4) == "200 ") {
        if (match_of(status.substr(4), &match)) matches.push_back(match);
    } else if (status.substr(0, 3) == "210") {
        while (!rest.empty()) {
            std::string_view line = first_line(rest, &rest);
            if (line == ".") break;
            if (match_of(line, &match)) matches.push_back(match);
        }
    }
    return matches;
}

bool cddb_entry(std::string_view reply, int first_track, FoundDisc* found) {
    std::string_view body;
    if (first_line(reply, &body).substr(0, 3) != "210") return false;
    const std::map<std::string, std::string> fields = entry_fields(body);
    auto dtitle = fields.find("DTITLE");
    if (dtitle == fields.end()) return false;
    *found = {};
    const std::string whole = as_utf8(dtitle->second);
    // "Artist / Title" is split at the first slash with blanks around it. Without one, the whole
    // text serves as both artist and title.
    const size_t slash = whole.find(" / ");
    found->artist = slash == std::string::npos ? whole : whole.substr(0, slash);
    found->title = slash == std::string::npos ? whole : whole.substr(slash + 3);
    if (auto year = fields.find("DYEAR"); year != fields.end()) found->date = as_utf8(year->second);
    for (const auto& [key, value] : fields) {
        if (key.rfind("TTITLE", 0) != 0 || value.empty()) continue;
        int n = -1;
        const char* digits = key.data() + 6;
        auto [end, error] = std::from_chars(digits, key.data() + key.size(), n);
        // The rest of the key must be a number from 0 to 98, so "TTITLE4x" is passed over. CDDB
        // counts tracks from 0: on a disc that starts at track 1, TTITLE4 names track 5.
        if (error != std::errc() || end != key.data() + key.size() || n < 0 || n > 98) continue;
        found->track_titles[first_track + n] = as_utf8(value);
    }
    fit_all(found);
    return true;
}

std::string lrclib_synced_lyrics(std::string_view text) {
    const json answer = parse(text);
    if (answer.is_discarded()) return {};
    const json* instrumental = member(answer, "instrumental");
    if (instrumental != nullptr && instrumental->is_boolean() && instrumental->get<bool>()) return {};
    // Empty when there are no synced lyrics or the member is null; the caller then leaves the
    // track out.
    return text_of(answer, "syncedLyrics");
}
