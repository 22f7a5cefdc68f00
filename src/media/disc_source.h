#pragma once
// A disc as the drive sees it: its table of contents and its audio sectors.
// Disc images and real drives both stand behind this interface, so the
// drive model does not care where the sectors come from.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/audio_sectors.h"

// A sector of audio: base/audio_sectors.h.
constexpr int kMaxTracks = 99;
// The last address a Red Book disc can name, 99:59:74, as an HSG address.
constexpr int64_t kMaxLeadout = 99 * 4500 + 59 * 75 + 74 - 150;

// Control byte bits of a track, as the drive reports them.
constexpr uint8_t kControlPreEmphasis = 0x10;
constexpr uint8_t kControlCopyPermitted = 0x20;
constexpr uint8_t kControlData = 0x40;
constexpr uint8_t kControlFourChannel = 0x80;

struct DiscTrack {
    int32_t start = 0;  // HSG address of its INDEX 01
    uint8_t control = 0;
};

// Tracks are numbered first, first + 1, ...; the lead-out follows the last.
struct DiscToc {
    int first = 1;
    std::vector<DiscTrack> tracks;
    int32_t leadout = 0;
    int last() const { return first + int(tracks.size()) - 1; }
};

// Where a text of a disc came from, weakest first: the name of a folder or
// a file; a look-up's answer from a service on the network; what the disc
// carries itself (CD-Text, tags). A stronger source's text replaces a weaker
// one's, never the other way round (disc_text_sources.h); the system's
// default texts are weaker than all of them.
enum class TextSource : uint8_t { name, lookup, disc };

// What a disc says of itself: CD-Text of a sheet or of a pressed disc, or
// the tags of a folder's files, else what its names say. UTF-8; a text the
// disc does not carry is empty, a track without a title has no entry.
struct DiscTexts {
    std::string title;
    std::string performer;
    std::map<int, std::string> track_titles;  // by track number
    // Where each text came from: what is not named here the disc carries.
    TextSource title_source = TextSource::disc;
    TextSource performer_source = TextSource::disc;
    std::map<int, TextSource> track_title_sources{};
};

class DiscSource : public AudioSectors {
public:
    virtual ~DiscSource() = default;
    virtual const DiscToc& toc() const = 0;
    // The disc's own texts; none by default.
    virtual DiscTexts texts() const { return {}; }
    // The file each audio track's sound begins in, by track number, for the
    // files that lie beside it (a track's LRC lyrics); none for a disc that
    // is no files.
    virtual std::map<int, std::string> track_files() const { return {}; }
    // read_audio (AudioSectors): the disc's audio sectors.
};
