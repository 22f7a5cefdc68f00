#pragma once
// Readers of the look-up services' answers: pure functions of the text a
// server sent, which may be anything (cut, malformed, hostile). None throws;
// what cannot be read is nothing found.
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A disc as a service describes it, in UTF-8, each text without the blanks
// around it. A text the service does not give, or one holding control
// characters, is empty; a track without a title has no entry.
struct FoundDisc {
    std::string title;
    std::string artist;
    std::string label;
    std::string date;  // as the service writes it: "2001", "2001-05-23"
    std::map<int, std::string> track_titles;  // by the disc's track number
    std::string release_id;                    // MusicBrainz release (the cover's key); empty from gnudb
};

// What the disc in the drive is, for choosing among a service's answers.
struct DiscFacts {
    std::string disc_id;  // the MusicBrainz disc ID
    int first_track = 1;  // the disc's first track number
    int audio_tracks = 0;
    std::string country;  // the user's (ISO 3166, "JP"); empty when unknown
};

// A MusicBrainz answer to /ws/2/discid/ID?inc=recordings+artist-credits+labels
// (JSON). The release chosen is one with a medium that lists the disc ID;
// among several, the first whose country is the user's and whose medium has
// the disc's audio track count, else the first. Its title, the artist credit
// joined with its join phrases, the first label, the date and the medium's
// track titles (a track's own title, else its recording's), numbered from
// the disc's first track.
enum class ReleaseFound {
    found,
    none,        // the answer lists no release with a medium of this disc
    unreadable,  // not JSON, or no list of releases
};
ReleaseFound musicbrainz_release(std::string_view json, const DiscFacts& disc, FoundDisc* found);

// A CDDB match: the category and the disc ID to read.
struct CddbMatch {
    std::string category;
    std::string disc_id;
};
// The exact matches of a CDDB "cddb query" reply: 200 (one), 210 (a list
// ended by "."). Inexact matches (211) are not taken: a wrong disc's titles
// are worse than none. None for any other reply.
std::vector<CddbMatch> cddb_query_matches(std::string_view reply);

// A CDDB "cddb read" reply (210, the entry, "."): DTITLE "Artist / Title"
// (a title without " / " is both), DYEAR, TTITLEn for track first_track + n;
// a key written on several lines is their texts joined. Text not in UTF-8
// is taken as its likely legacy encoding. False for any other reply or an
// entry without DTITLE.
bool cddb_entry(std::string_view reply, int first_track, FoundDisc* found);

// The synced lyrics (LRC text) of an LRCLIB /api/get answer; empty when the
// answer has none (instrumental, plain lyrics only, not JSON).
std::string lrclib_synced_lyrics(std::string_view json);
