#include "media/audio_tags.h"

#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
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

// The milliseconds an MPEG frame of the file lasts; 0 when unknown.
double mpeg_frame_ms(const std::string& path) {
    TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Fast);
    const TagLib::MPEG::Properties* audio = file.audioProperties();
    if (audio == nullptr || audio->sampleRate() <= 0) return 0;
    const int samples = audio->layer() == 1                                                   ? 384
                        : audio->layer() == 2 || audio->version() == TagLib::MPEG::Header::Version1 ? 1152
                                                                                                    : 576;
    return 1000.0 * samples / audio->sampleRate();
}

// The first SYLT frame, as LRC lines: its stamps in milliseconds, or in
// MPEG frames of the file's own length.
std::string lrc_of_sylt(const TagLib::ID3v2::FrameList& frames, const std::string& path) {
    for (TagLib::ID3v2::Frame* frame : frames) {
        auto* sylt = dynamic_cast<TagLib::ID3v2::SynchronizedLyricsFrame*>(frame);
        if (sylt == nullptr) continue;
        double ms_per_unit = 1.0;
        if (sylt->timestampFormat() != TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds) {
            ms_per_unit = mpeg_frame_ms(path);
            if (ms_per_unit <= 0) continue;
        }
        std::string lrc;
        for (const auto& line : sylt->synchedText()) {
            const auto ms = static_cast<unsigned long>(line.time * ms_per_unit);
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "[%02lu:%02lu.%02lu]", ms / 60000, ms / 1000 % 60, ms % 1000 / 10);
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
        tags.timed_lyrics = lrc_of_sylt(mpeg->ID3v2Tag()->frameList("SYLT"), path);
    }
    return tags;
}
