#pragma once
// The look-up of a disc the library does not know, on the network: its
// titles from MusicBrainz (by its disc ID), else from gnudb (by its CDDB
// ID); its front cover from the Cover Art Archive; the synced lyrics of its
// tracks from LRCLIB, by artist, title, album and the track's exact length.
// What is sent: the disc's IDs and table of contents; to LRCLIB, the track
// titles, the artist, the album and the track lengths.
//
// Where the services are: VELCORA_LOOKUP, "off" (no look-ups) or a base
// URL that takes the place of the scheme and host of all four (mirrors,
// tests); unset, the public services, or none in a headless run.
//
// Lifecycle. Two threads: the program's (its event loop, which calls every
// function here) and the service's own worker, which does every transfer,
// wait and decoding, so nothing here ever waits on the network.
//   lookup_ask     starts the look-up of one disc; an earlier look-up is
//                  cancelled first (one disc at a time: the one in the drive).
//   lookup_cancel  the disc has gone: the look-up ends, its transfer is cut
//                  at once, and nothing more of it arrives.
//   lookup_take    the poll takes what has arrived, in this order: the
//                  texts, then the cover, then the lyrics, or "nothing"
//                  when every service answered that it does not know the
//                  disc. The worker wakes the host's wait when it has
//                  something, so it is taken at the next poll.
//   lookup_stop    at the end of the program: cancels and ends the worker,
//                  at once whatever a server is doing; nothing is asked
//                  after it.
// The worker starts at the first ask. Answers of a cancelled look-up that
// were already waiting are dropped with it.
// A failure (no network, refused, timed out, a 503 twice, a cut, malformed or
// huge answer) gives one line on stderr for the look-up at most, and
// nothing arrives of what failed. A transfer gives up after 10 s without a
// connection or 30 s in all; answers are capped at 4 MiB.
#include <map>
#include <string>

#include "desktop/cover_art.h"
#include "desktop/disc_id.h"
#include "desktop/lookup_parse.h"

// The texts are always looked up: a disc whose titles are all its own
// still lacks its label and date.
struct LookupRequest {
    LookupToc toc;
    bool want_cover = true;   // the record names no picture
    bool want_lyrics = true;  // the record names no lyrics file
};

enum class LookupStage { texts, cover, lyrics, nothing };

struct LookupAnswer {
    LookupStage stage = LookupStage::nothing;
    std::string disc_id;  // the MusicBrainz disc ID of the disc asked for
    std::string source;   // "MusicBrainz", "gnudb"
    FoundDisc found;      // texts: the disc's texts, UTF-8
    JacketPicture jacket;                // cover
    std::map<int, std::string> lyrics;  // lyrics: LRC text by track number
};

// True when look-ups are on (VELCORA_LOOKUP, see above).
bool lookup_enabled();
// Starts the look-up of `request`'s disc; false (nothing asked) when
// look-ups are off, the table of contents has no disc ID, or the disc was
// found nowhere less than a day ago (remembered in the library folder's
// lookup.day, which "nothing" answers write).
bool lookup_ask(const LookupRequest& request);
void lookup_cancel();
// The next answer of the disc asked for last; false when none waits.
bool lookup_take(LookupAnswer* answer);
void lookup_stop();
