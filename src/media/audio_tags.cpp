#include "media/audio_tags.h"

#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/tpropertymap.h>

#include <cstdio>

namespace {

// Kept whole, NUL bytes and all: what to make of them is the reader's.
std::string first_value(const TagLib::PropertyMap& properties, const char* key) {
    auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty()) return {};
    return found->second.front().to8Bit(true);
}

// The first SYLT frame stamped in milliseconds (frames stamped in MPEG
// frames are passed over), as LRC lines.
std::string lrc_of_sylt(const TagLib::ID3v2::FrameList& frames) {
    for (TagLib::ID3v2::Frame* frame : frames) {
        auto* sylt = dynamic_cast<TagLib::ID3v2::SynchronizedLyricsFrame*>(frame);
        if (sylt == nullptr || sylt->timestampFormat() != TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds) {
            continue;
        }
        std::string lrc;
        for (const auto& line : sylt->synchedText()) {
            char stamp[24];
            std::snprintf(stamp, sizeof stamp, "[%02u:%02u.%02u]", line.time / 60000, line.time / 1000 % 60,
                          line.time % 1000 / 10);
            lrc += stamp + line.text.to8Bit(true) + "\n";
        }
        return lrc;
    }
    return {};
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
    tags.lyrics = first_value(properties, "LYRICS");
    if (tags.lyrics.empty()) tags.lyrics = first_value(properties, "UNSYNCEDLYRICS");
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file.file()); mpeg != nullptr && mpeg->hasID3v2Tag()) {
        tags.timed_lyrics = lrc_of_sylt(mpeg->ID3v2Tag()->frameList("SYLT"));
    }
    return tags;
}
