#include "library/arrival_lyrics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lyrics/lrc.h"
#include "lyrics/lrc_wrd.h"
#include "pc/dosfs.h"
#include "pc/drive_disc_info.h"
#include "player/cdlist.h"

namespace {

constexpr size_t kNameBytes = 6;  // the editor's limit for the lyrics name
constexpr int kDataTrack = 0x40;

// The lyrics of every audio track that has an LRC text with stamped lines.
std::vector<TrackLyrics> lyrics_of_tracks(const std::map<int, LrcFile>& lrc_files) {
    int lowest, highest;
    CDL_GetDisk(&lowest, &highest);
    std::vector<TrackLyrics> tracks;
    for (const auto& [t, lrc] : lrc_files) {
        if (t < lowest || t > highest || (CDL_List.track[t].control & kDataTrack)) continue;
        int lacking = 0;
        std::vector<LrcLine> lines = lrc_parse(lrc.bytes, &lacking);
        int end = t < highest ? CDL_GetStartPoint(t + 1) : CDL_GetEndPoint();
        TrackLyrics lyrics = lrc_on_track(lines, t, CDL_GetStartPoint(t), end);
        lrc_report("lyrics", lrc.path, lyrics, lacking);
        if (!lyrics.entries.empty()) tracks.push_back(std::move(lyrics));
    }
    return tracks;
}

// The file's text as lrc2wrd leaves it, line ends aside (dosfs writes them).
std::string wrd_text(const std::vector<TrackLyrics>& tracks) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (memory == nullptr) return {};
    wrd_write_tracks(memory, tracks);
    std::fclose(memory);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

std::string name_stem() {
    std::string stem;
    for (char c : drive_disc_name()) {
        if (stem.size() == kNameBytes) break;
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) stem += c;
    }
    return stem.empty() ? "LYRICS" : stem;
}

std::string path_of(const std::string& name) { return "wrd\\" + name + ".wrd"; }

// The text of an existing lyrics file, line ends as dosfs reads them.
std::string text_in(const std::string& path) {
    FILE* file = dos_fopen(path.c_str(), "r");
    if (file == nullptr) return {};
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fclose(file);
    return text;
}

bool write_text(const std::string& path, const std::string& text) {
    FILE* file = dos_fopen(path.c_str(), "wx");  // a new file: never through a link planted at its name
    if (file == nullptr) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fclose(file) == 0 && written;
    if (!written) dos_remove(path.c_str());
    return written;
}

// The stem, then the stem with 1, 2, ... in its last places.
std::string candidate(const std::string& stem, int n) {
    if (n == 0) return stem;
    std::string number = std::to_string(n);
    return stem.substr(0, std::min(stem.size(), kNameBytes - number.size())) + number;
}

}  // namespace

void take_arrival_lyrics() { take_lyrics_of_tracks(drive_disc_lyrics()); }

bool take_lyrics_of_tracks(const std::map<int, LrcFile>& lrc_files) {
    const std::vector<TrackLyrics> tracks = lyrics_of_tracks(lrc_files);
    if (tracks.empty()) return false;
    const std::string text = wrd_text(tracks);
    if (!dos_exists("wrd")) dos_mkdir("wrd");
    const std::string stem = name_stem();
    for (int n = 0; n < 100000; ++n) {
        std::string name = candidate(stem, n);
        std::string path = path_of(name);
        bool same = dos_exists(path.c_str()) && text_in(path) == text;
        if (same || (!dos_exists(path.c_str()) && write_text(path, text))) {
            CDL_SetWrdfile(name.data());
            return true;
        }
        if (!dos_exists(path.c_str())) break;  // it could not be written: no other name will be
    }
    std::fprintf(stderr, "lyrics: no lyrics file could be written in wrd; the disc has no lyrics\n");
    return false;
}
