/*
 * Takes lyrics from the tags of files that hold a single track, keeping only text with a time
 * stamp. The plain lyrics field is tried before the timed one, and the resulting path carries a
 * label for display, so it is not a name to open.
 */
#include "media/lyrics_in_tags.h"

#include <cctype>

#include "media/audio_tags.h"

namespace {

// A "[mm:ss" stamp somewhere in the text.
bool has_time_stamp(const std::string& text) {
    for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
        size_t digits = at + 1;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
        // "[1:02" passes and "[ar:" does not; the bound on digits + 1 covers text that ends at the
        // colon.
        if (digits > at + 1 && digits + 1 < text.size() && text[digits] == ':' &&
            std::isdigit(static_cast<unsigned char>(text[digits + 1]))) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::map<int, LrcFile> lrc_in_tags(const std::map<int, std::string>& track_files) {
    std::map<std::string, int> tracks_in_file;
    for (const auto& [track, path] : track_files) ++tracks_in_file[path];
    std::map<int, LrcFile> found;
    for (const auto& [track, path] : track_files) {
        if (tracks_in_file[path] != 1) continue;
        const AudioTags tags = read_audio_tags(path);
        if (has_time_stamp(tags.lyrics)) {
            found[track] = {path + " (lyrics tag)", tags.lyrics};
        } else if (has_time_stamp(tags.timed_lyrics)) {
            found[track] = {path + " (SYLT)", tags.timed_lyrics};
        }
    }
    return found;
}
