#include "media/audio_tags.h"

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

namespace {

// Kept whole, NUL bytes and all: what to make of them is the reader's.
std::string first_value(const TagLib::PropertyMap& properties, const char* key) {
    auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty()) return {};
    return found->second.front().to8Bit(true);
}

}  // namespace

// The property map reads every format alike (a WAV file's INFO chunk
// included, which TagLib's plain tag view leaves out).
AudioTags read_audio_tags(const std::string& path) {
    AudioTags tags;
    TagLib::FileRef file(path.c_str(), false);
    if (file.isNull() || file.file() == nullptr) return tags;
    const TagLib::PropertyMap properties = file.file()->properties();
    tags.album = first_value(properties, "ALBUM");
    tags.artist = first_value(properties, "ARTIST");
    tags.album_artist = first_value(properties, "ALBUMARTIST");
    tags.title = first_value(properties, "TITLE");
    tags.cuesheet = first_value(properties, "CUESHEET");
    return tags;
}
