#include "library/arrival_lookup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/tok.h"
#include "cd/cdplay.h"
#include "desktop/lookup.h"
#include "library/arrival_lyrics.h"
#include "library/cdlfile.h"
#include "library/cdt.h"
#include "library/jacket_file.h"
#include "library/list.h"
#include "library/wrd.h"
#include "pc/bios.h"
#include "pc/dosfs.h"
#include "pc/drive_disc_info.h"
#include "player/cdlist.h"

namespace {

constexpr int kDataTrack = 0x40;
constexpr size_t kPictureNameBytes = 8;

// The record's texts as the model holds them.
struct RecordTexts {
    std::string title, artist, vender, calender, bmpfile, wrdfile;
    std::vector<std::string> tracks;  // by track number from 0
    bool operator==(const RecordTexts&) const = default;
};

RecordTexts record_texts() {
    RecordTexts texts{CDL_List.title,    CDL_List.artist,  CDL_List.vender,
                      CDL_List.calender, CDL_List.bmpfile, CDL_List.wrdfile, {}};
    for (int t = 0; t <= CDL_List.highest && t < kCdlTracks; ++t) texts.tracks.push_back(CDL_List.track[t].text);
    return texts;
}

// The look-up asked for the disc in the drive: its IDs, and the record as
// it stood after the last change of ours, which tells the user's changes.
struct Asked {
    std::string disc_id;
    std::string cddb_id;
    RecordTexts record;
};
std::optional<Asked> asked;

// LOOKUP is on when absent, as a switch only with "YES"; any other value
// ("NO", but also "no" or "off") keeps the disc off the network, which is
// what a user who wrote one meant.
bool switched_off() {
    char value[kTokFieldBytes] = "";
    TokGet("LOOKUP", value);
    return value[0] != '\0' && std::strcmp(value, "YES") != 0;
}

// The table of contents as the drive reports it: the model's tracks, and
// those beyond the model's 49 from the drive's answers.
LookupToc drive_toc() {
    LookupToc toc;
    int lowest = 0, highest = 0, leadout = 0;
    if (CD_GetDiskInfo(&lowest, &highest, &leadout) != 0 || lowest < 1 || highest < lowest) return toc;
    toc.first = lowest;
    toc.leadout = leadout;
    for (int t = lowest; t <= highest; ++t) {
        int start = 0, control = 0;
        if (t < kCdlTracks) {
            start = CDL_List.track[t].start;
            control = CDL_List.track[t].control;
        } else {
            CD_GetTrack(t, &start, &control);
        }
        toc.starts.push_back(start);
        toc.data.push_back((control & kDataTrack) != 0);
    }
    return toc;
}

// The label and the date into the model's Shift-JIS (the disc carries
// neither), the characters it lacks as "?" counted on one line.
class Sjis {
public:
    std::string operator()(const std::string& utf8) { return utf8_to_sjis(utf8, &lacking_); }
    ~Sjis() {
        if (lacking_ > 0)
            std::fprintf(stderr, "look-up: %d %s of the label and date that Shift-JIS lacks show%s as \"?\"\n",
                         lacking_, lacking_ == 1 ? "character" : "characters", lacking_ == 1 ? "s" : "");
    }

private:
    int lacking_ = 0;
};

void set_field(void (*setter)(char*), const std::string& sjis, size_t width) {
    if (sjis.empty()) return;
    std::vector<char> value(sjis.begin(), sjis.end());
    value.resize(std::max(value.size(), width) + 1, '\0');
    setter(value.data());
}

// The answer's texts enter as the disc's own would, through the drive:
// they replace defaults and names, never the disc's CD-Text or tags.
void take_texts(const LookupAnswer& answer) {
    const FoundDisc& found = answer.found;
    DiscTexts offered{found.title, found.artist, found.track_titles};
    const DiscTexts taken = drive_disc_texts_looked_up(offered, answer.source);
    set_field(CDL_SetTitle, taken.title, kCdlTextBytes);
    set_field(CDL_SetArtist, taken.performer, kCdlTextBytes);
    for (const auto& [t, title] : taken.track_titles) {
        if (t < CDL_List.lowest || t > CDL_List.highest || t >= kCdlTracks) continue;
        if (CDL_List.track[t].control & kDataTrack) continue;
        std::string text = title;
        text.resize(std::max(text.size(), size_t(kCdlTrackTextBytes)) + 1, '\0');
        CDL_SetTrackText(t, text.data());
    }
    Sjis sjis;
    if (CDL_List.vender[0] == '\0') set_field(CDL_SetRecordVender, sjis(found.label), kCdlTextBytes);
    // The date as the service writes it, "2001-05-23", fills the ten bytes.
    if (CDL_List.calender[0] == '\0') set_field(CDL_SetCalender, sjis(found.date.substr(0, 10)), kCdlCalenderBytes);
}

std::string picture_path(const std::string& name) { return "bmp\\" + name + ".bmp"; }

// A new picture under a name no other file has: the disc's CDDB ID, or
// that with a number in its last places; created exclusively, so no file
// of the user's (nor a link planted in its place) is ever written over.
void take_cover(const LookupAnswer& answer) {
    if (CDL_List.bmpfile[0] != '\0' || answer.jacket.pixels.empty()) return;
    if (!dos_exists("bmp")) dos_mkdir("bmp");
    std::string stem = asked->cddb_id;
    for (char& c : stem) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (int n = 0; n < 1000; ++n) {
        const std::string number = n == 0 ? "" : std::to_string(n);
        const std::string name = stem.substr(0, kPictureNameBytes - number.size()) + number;
        const std::string path = picture_path(name);
        FILE* file = dos_fopen(path.c_str(), "wbx");
        if (file == nullptr) {
            if (dos_exists(path.c_str())) continue;
            break;
        }
        bool written = write_jacket_bmp(file, JacketPicture::kSide, answer.jacket.palette, answer.jacket.pixels);
        written = std::fclose(file) == 0 && written;
        if (!written) {
            dos_remove(path.c_str());
            break;
        }
        std::vector<char> field(name.begin(), name.end());
        field.push_back('\0');
        CDL_SetBmpfile(field.data());
        return;
    }
    std::fprintf(stderr, "look-up: the cover could not be written in bmp; the disc has no picture\n");
}

void take_lyrics(const LookupAnswer& answer) {
    if (CDL_List.wrdfile[0] != '\0') return;
    std::map<int, LrcFile> files;
    for (const auto& [t, lrc] : answer.lyrics) files[t] = LrcFile{"LRCLIB's lyrics of track " + std::to_string(t), lrc};
    take_lyrics_of_tracks(files);
}

// Into the library at once, as leaving edit mode saves, and on the screen.
void save_and_show(bool lyrics) {
    CDLFILE_Read(1);
    if (lyrics) Wrdload();
    ListShow();
    CD_TitleShow();
    asked->record = record_texts();
}

}  // namespace

void arrival_lookup_ask() {
    asked.reset();
    lookup_cancel();
    if (switched_off() || !lookup_enabled()) return;
    LookupRequest request;
    request.toc = drive_toc();
    const DiscIds ids = disc_ids(request.toc);
    if (ids.musicbrainz.empty()) return;
    request.want_cover = CDL_List.bmpfile[0] == '\0';
    request.want_lyrics = CDL_List.wrdfile[0] == '\0';
    if (!lookup_ask(request)) return;
    asked = Asked{ids.musicbrainz, ids.cddb, record_texts()};
}

void arrival_lookup_poll() {
    if (!asked || Kcd_mode != 0) return;
    LookupAnswer answer;
    while (asked && lookup_take(&answer)) {
        if (answer.disc_id != asked->disc_id) continue;
        if (record_texts() != asked->record) {
            // The user has made the record their own: nothing of a late
            // answer goes into it.
            arrival_lookup_forget();
            return;
        }
        switch (answer.stage) {
            case LookupStage::texts: take_texts(answer); break;
            case LookupStage::cover: take_cover(answer); break;
            case LookupStage::lyrics: take_lyrics(answer); break;
            case LookupStage::nothing: continue;
        }
        if (record_texts() != asked->record) save_and_show(answer.stage == LookupStage::lyrics);
    }
}

void arrival_lookup_forget() {
    if (!asked) return;
    asked.reset();
    lookup_cancel();
}
