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
    // Lyrics as written: an ID3v2 USLT frame, or a LYRICS or UNSYNCEDLYRICS
    // comment (LRC, where the tagger kept the time stamps).
    std::string lyrics;
    // An ID3v2 SYLT frame, stamped in milliseconds or in MPEG frames,
    // written out as LRC.
    std::string timed_lyrics;
};

AudioTags read_audio_tags(const std::string& path);
