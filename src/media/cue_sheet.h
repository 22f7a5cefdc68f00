#pragma once
// CUE sheets: where each sector of the disc a sheet describes comes from.
// The sheet is parsed with libcue; the placing of pregaps, postgaps and
// files on the disc is ours, done as a disc burnt from the sheet has it.
#include <cstdint>
#include <string>
#include <vector>

#include "media/disc_source.h"

struct DiscFile {
    enum class Kind { raw_little_endian, raw_big_endian, decoded };
    std::string path;
    Kind kind = Kind::raw_little_endian;
};

// A run of audio sectors read from one file. Sectors of the disc in no
// extent (data tracks, PREGAP and POSTGAP silence) play as silence.
struct DiscExtent {
    int32_t start = 0;    // HSG address of its first sector
    int32_t sectors = 0;
    int file = 0;         // index into DiscLayout::files
    int64_t offset = 0;   // raw files: byte offset; decoded files: sample frame
};

struct DiscLayout {
    DiscToc toc;
    std::vector<DiscFile> files;
    std::vector<DiscExtent> extents;  // in disc order
};

struct CueReadResult {
    DiscLayout layout;  // no tracks: no usable disc
    // One line per fault: the sheet, its line where there is one, the reason
    // and what became of the disc ("disc.cue:12: ...; the disc ends after
    // track 3").
    std::vector<std::string> problems;
};

CueReadResult read_cue_sheet(const std::string& path);
// The same for a sheet's text `raw` that stands in for the file `path`
// (a sheet kept inside a sound file): FILE names are found beside `path`,
// faults name it.
CueReadResult read_cue_sheet_text(const std::string& path, const std::string& raw);

// libcue's reading of a sheet's bytes, prepared as read_cue_sheet prepares
// them; null when libcue refuses them. Free it with cd_delete.
struct Cd;
Cd* parse_cue_bytes(const std::string& raw);
