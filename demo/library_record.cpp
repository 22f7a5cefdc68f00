// Disc 1's library record and lyrics. The disc is read through the machine's
// drive into the disc model, as the player reads it, and the record is
// written by the library's own code, so its track lengths are the disc's by
// construction. The lyrics are stamped where the melody's phrases begin:
// the track's start on the disc plus the phrase's time into the track.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "album.h"
#include "cd/cdplay.h"
#include "demo_files.h"
#include "library/cdlfile.h"
#include "pc/bios.h"
#include "pc/cdrom.h"
#include "media/disc_source.h"
#include "pc/dosfs.h"
#include "pc/machine.h"
#include "player/cdlist.h"

namespace {

bool fail(const std::string& what) {
    std::fprintf(stderr, "make_demo_files: %s\n", what.c_str());
    return false;
}

// Sets a model text from UTF-8 through its setter, which trims it.
void set_text(void (*setter)(char*), const char* utf8) {
    std::string text = utf8_to_sjis(utf8);
    setter(text.data());
}

bool read_first_disc() {
    cdrom_boot();
    CD_GetVer();
    CD_DrvSet();
    CD_GetDiskInfoSetBuf();
    CD_LocateSetBuf();
    CD_ChkDriveSetBuf();
    int lowest = 0;
    int highest = 0;
    int leadout = 0;
    if (CD_GetDiskInfo(&lowest, &highest, &leadout) != 0) return fail(std::string("cannot read ") + kDemoDiscSheet);
    CDL_Set();
    return true;
}

void fill_model(const AlbumDisc& disc) {
    const RecordTexts& texts = first_disc_texts();
    set_text(CDL_SetTitle, texts.title);
    set_text(CDL_SetArtist, texts.artist);
    set_text(CDL_SetRecordVender, texts.label);
    set_text(CDL_SetCalender, texts.calendar);
    set_text(CDL_SetBmpfile, texts.picture);
    set_text(CDL_SetWrdfile, texts.lyrics);
    int lowest = 0;
    int highest = 0;
    CDL_GetDisk(&lowest, &highest);
    for (int t = lowest; t <= highest && size_t(t) <= disc.tracks.size(); ++t) {
        std::string text = utf8_to_sjis(disc.tracks[size_t(t - 1)].title);
        CDL_SetTrackText(t, text.data());
    }
}

// A stamp as the lyrics timing tool writes it, " m: s:00= 1": the disc
// position's minutes and seconds, two characters each, a blank for a
// leading zero.
std::string stamp(int position) {
    char text[32];
    std::snprintf(text, sizeof text, "%2d:%2d:00= 1", position / 4500 % 100, position / 75 % 60);
    return text;
}

// Each track with lyrics: a line per phrase, then a blank entry where its
// melody ends, so the line clears before the next track's lyrics; the file
// ends with an end stamp at the last track's end.
bool write_lyrics(const AlbumDisc& disc) {
    std::string body;
    int entries = 0;
    for (size_t t = 0; t < disc.tracks.size(); ++t) {
        const AlbumTrack& track = disc.tracks[t];
        if (track.lyrics.empty()) continue;
        const Composition piece = compose(track.song);
        const int start = CDL_GetStartPoint(int(t + 1));
        char head[16];
        std::snprintf(head, sizeof head, "#%2d#\n", int(t + 1));
        body += head;
        for (size_t p = 0; p < track.lyrics.size() && p < piece.phrase_starts.size(); ++p) {
            const int position = start + int(piece.phrase_starts[p] * kSectorsPerSecond);
            body += stamp(position) + "\n" + utf8_to_sjis(track.lyrics[p]) + "\n";
            ++entries;
        }
        body += stamp(start + int(piece.melody_end * kSectorsPerSecond)) + "\n\n";
        ++entries;
    }
    body += stamp(CDL_GetEndPoint() - 1) + "\n";
    std::error_code error;
    std::filesystem::create_directories("wrd", error);
    const std::string path = std::string("wrd\\") + first_disc_texts().lyrics + ".wrd";
    FILE* file = dos_fopen(path.c_str(), "w");
    if (file == nullptr) return fail("cannot write " + path);
    std::fprintf(file, "%d\n%s", entries, body.c_str());
    return std::fclose(file) == 0 ? true : fail("cannot write " + path);
}

}  // namespace

bool write_demo_library(const std::string& folder) {
    setenv("VELCORA_CD", (std::filesystem::path(folder) / kDemoDiscSheet).c_str(), 1);
    setenv("VELCORA_DISPLAY", "headless", 1);
    setenv("VELCORA_AUDIO", "off", 1);
    unsetenv("VELCORA_SCRIPT");
    if (chdir(folder.c_str()) != 0) return fail("cannot enter " + folder);
    machine_boot("make_demo_files");
    if (!read_first_disc()) return false;
    const AlbumDisc& disc = album_discs().front();
    fill_model(disc);
    // A library that is already here holds what the user typed in edit mode:
    // it is kept, never rewritten.
    if (!std::filesystem::exists("tond.cdl")) {
        CDLFILE_Add();
        if (!std::filesystem::exists("tond.cdl")) return fail("cannot write tond.cdl");
    }
    return write_lyrics(disc);
}
