/*
 * Produces cue sheet text for an album kept in one sound file, from a FLAC metadata block or from
 * a tag. embedded_sheet_of filters by suffix and file type, tries the block, then falls back on
 * the tag. Both ways take their FILE line from file_line, so the text names the given file itself.
 * The caller's string is written only when a sheet is found.
 */
#include "media/embedded_sheet.h"

#include <FLAC/metadata.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "media/audio_tags.h"
#include "media/disc_source.h"

namespace {

// A name no longer than the suffix does not match, which also keeps the pointer arithmetic inside
// the string.
bool has_suffix(const std::string& name, const char* suffix) {
    const size_t length = std::strlen(suffix);
    return name.size() > length && strcasecmp(name.c_str() + name.size() - length, suffix) == 0;
}

bool is_regular_file(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// FILE "leaf" WAVE, the leaf quoted as libcue reads a quoted name.
std::string file_line(const std::string& path) {
    std::string quoted;
    // With no slash in the path, npos + 1 wraps to 0 and the whole path is the leaf.
    for (char c : path.substr(path.find_last_of('/') + 1)) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return "FILE \"" + quoted + "\" WAVE\n";
}

std::string msf(uint64_t samples) {
    // 75 sectors make a second and 4500 a minute, so 4650 sectors read 01:02:00. Samples short of
    // a whole sector are dropped.
    const uint64_t frames = samples / kFramesPerSector;
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned(frames / 4500), unsigned(frames / 75 % 60),
                  unsigned(frames % 75));
    return text;
}

// The metadata block as a sheet; the lead-out (the block's last track) is
// no track.
bool sheet_of_block(const std::string& path, std::string* sheet) {
    FLAC__StreamMetadata* block = nullptr;
    if (!FLAC__metadata_get_cuesheet(path.c_str(), &block)) return false;
    const FLAC__StreamMetadata_CueSheet& cues = block->data.cue_sheet;
    std::string text = file_line(path);
    // Adding 1 to i, rather than taking 1 from the unsigned num_tracks, keeps a block of no tracks
    // from wrapping round.
    for (uint32_t i = 0; i + 1 < cues.num_tracks; ++i) {
        const FLAC__StreamMetadata_CueSheet_Track& track = cues.tracks[i];
        char line[64];
        std::snprintf(line, sizeof line, "  TRACK %02u AUDIO\n", unsigned(track.number));
        text += line;
        if (track.pre_emphasis) text += "    FLAGS PRE\n";
        if (std::isalnum(static_cast<unsigned char>(track.isrc[0]))) text += std::string("    ISRC ") + track.isrc + "\n";
        for (uint32_t k = 0; k < track.num_indices; ++k) {
            std::snprintf(line, sizeof line, "    INDEX %02u ", unsigned(track.indices[k].number));
            // An index's offset counts from its track's start, so the two are added.
            text += line + msf(track.offset + track.indices[k].offset) + "\n";
        }
    }
    // Taken before the delete, since cues refers into the block.
    const bool has_tracks = cues.num_tracks >= 2;
    FLAC__metadata_object_delete(block);
    if (has_tracks) *sheet = text;
    return has_tracks;
}

// A tag's sheet with each FILE line naming `path`.
std::string with_own_file(const std::string& tag, const std::string& path) {
    std::string sheet;
    size_t at = 0;
    while (at < tag.size()) {
        size_t end = tag.find('\n', at);
        if (end == std::string::npos) end = tag.size();
        std::string line = tag.substr(at, end - at);
        at = end + 1;
        const size_t word = line.find_first_not_of(" \t");
        // FILE must be a whole word: a line starting with FILENAME is copied, while a bare FILE is
        // replaced.
        if (word != std::string::npos && strncasecmp(line.c_str() + word, "FILE", 4) == 0 &&
            (line.size() == word + 4 || std::isspace(static_cast<unsigned char>(line[word + 4])))) {
            sheet += file_line(path);
        } else {
            sheet += line + "\n";
        }
    }
    return sheet;
}

}  // namespace

bool may_carry_sheet(const std::string& path) {
    for (const char* suffix : {".flac", ".ogg", ".oga"}) {
        if (has_suffix(path, suffix)) return true;
    }
    return false;
}

// The block is the sheet the encoder was given; a tag is what a tagger
// wrote later, so the block wins where both are.
bool embedded_sheet_of(const std::string& path, std::string* sheet) {
    if (!may_carry_sheet(path) || !is_regular_file(path)) return false;
    // A block without tracks leaves *sheet alone and lets the tag be tried.
    if (has_suffix(path, ".flac") && sheet_of_block(path, sheet)) return true;
    const std::string tag = read_audio_tags(path).cuesheet;
    if (tag.empty()) return false;
    *sheet = with_own_file(tag, path);
    return true;
}
