#pragma once
// The tags of a sound file (FLAC, Ogg Vorbis, Opus, MP3, WAV, AIFF), read
// with TagLib, in UTF-8. A tag the file does not carry is empty; of a tag
// with several values the first is taken.
#include <string>

struct AudioTags {
    std::string album;
    std::string artist;
    std::string album_artist;
    std::string title;
    std::string cuesheet;  // a sheet kept in a CUESHEET tag, as written
};

AudioTags read_audio_tags(const std::string& path);
