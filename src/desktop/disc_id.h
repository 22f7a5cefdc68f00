#pragma once
// The identities the look-up services know a disc by, from its table of
// contents as the drive reports it (a real drive, a sheet, an embedded sheet
// or a folder alike): the MusicBrainz disc ID and the CDDB (gnudb) ID.
#include <cstdint>
#include <string>
#include <vector>

// A table of contents in HSG addresses (frames from the start of the program
// area, 75 a second): the start of each track from `first` on, whether it
// is a data track, and the lead-out.
struct LookupToc {
    int first = 1;
    std::vector<int32_t> starts;
    std::vector<bool> data;  // one entry a track; missing entries: audio
    int32_t leadout = 0;
    int last() const { return first + int(starts.size()) - 1; }
};

struct DiscIds {
    std::string musicbrainz;  // 28 characters; empty when the table cannot have one
    std::string cddb;         // 8 hexadecimal digits, lower case
    // What the CDDB query sends after the ID: the track count, each track's
    // offset with the 2 s lead-in, the disc's length in seconds.
    std::string cddb_toc;
};

// Both IDs by libdiscid, from the offsets with the 150 frames of lead-in.
// MusicBrainz counts the audio session only: trailing data tracks (an
// enhanced CD) are left out and the audio ends 11400 frames before the
// data track, as its disc ID calculation asks. CDDB counts every track.
// An empty table, or one libdiscid refuses, gives empty IDs.
DiscIds disc_ids(const LookupToc& toc);
