#include "player/cdlist.h"

#include <cstdio>
#include <cstring>

#include "base/tok.h"
#include "cd/cdplay.h"
#include "gui/kanji.h"
#include "pc/drive_disc_info.h"

CdlDisc CDL_List;
const char DE_Title[] = "CD-TITLE";
const char DE_Artist[] = "CD-Artist";

namespace {

constexpr int kDataTrack = 0x40;
constexpr int kLastSecond = 75;

int CD_PlayLoopMode = kLoopNone;
int prog[kCdlProgEntries];
int prog_point = 0;

// Track numbers index the table directly. A number outside it (a caller's
// bad track, a disc whose lowest track is 0) reads as an empty entry and is
// never written.
const CdlTrack kNoTrack{};

bool in_table(int track) { return track >= 0 && track < kCdlTracks; }
const CdlTrack& entry(int track) { return in_table(track) ? CDL_List.track[track] : kNoTrack; }

// Copies at most `limit` bytes, never splitting a double-byte character.
void copy_field(char* field, const char* text, int limit) {
    int length = 0;
    while (text[length] != '\0' && length < limit) {
        int step = iskanji(static_cast<unsigned char>(text[length])) && text[length + 1] != '\0' ? 2 : 1;
        if (length + step > limit) break;
        length += step;
    }
    std::memcpy(field, text, size_t(length));
    field[length] = '\0';
}

// A value entering the model loses its trailing blanks, in the caller's
// buffer too; file names are held in upper case.
void set_text(char* field, char* text, int limit) {
    cutspace(text);
    copy_field(field, text, limit);
}

void set_file_name(char* field, char* text) {
    cutspace(text);
    touppers(text);
    copy_field(field, text, kCdlFileBytes);
}

// The last track whose start is at or before the position; lowest - 1 before
// the first track.
int current_track(int position) {
    int t = CDL_List.lowest;
    while (t <= CDL_List.highest && entry(t).start <= position) ++t;
    return t - 1;
}

int end_of_track(int track) { return track + 1 > CDL_List.highest ? CDL_List.leadout : entry(track + 1).start; }

// A text the disc carries replaces a default; cut to the field first, so no
// blank before the cut stays at its end.
void take_carried(char* field, const std::string& text, int limit) {
    if (text.empty()) return;
    char value[kCdlTextBytes + 1];
    copy_field(value, text.c_str(), limit);
    set_text(field, value, limit);
}

// The texts of a new disc's sheet, files or CD-Text, else what its names
// say, stand in for the defaults where it has them; the library's record,
// looked up next, wins over all of them. Each text comes with its source
// (DiscTexts' TextSource): a look-up's answer taken in later through
// with_stronger_texts replaces names, never the disc's own texts.
void take_disc_texts() {
    const DiscTexts texts = drive_disc_texts();
    take_carried(CDL_List.title, texts.title, kCdlTextBytes);
    take_carried(CDL_List.artist, texts.performer, kCdlTextBytes);
    for (const auto& [t, title] : texts.track_titles) {
        if (t >= CDL_List.lowest && t <= CDL_List.highest && in_table(t)) {
            take_carried(CDL_List.track[t].text, title, kCdlTextBytes);
        }
    }
}

}  // namespace

void cutspace(char* text) {
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

// Tracks above 49 have no entry: the model ends at track 49, which then
// runs to the lead-out.
void CDL_Set() {
    int lowest = 0, highest = 0, leadout = 0;
    CD_GetDiskInfo(&lowest, &highest, &leadout);
    CDL_List.lowest = lowest;
    CDL_List.highest = highest < kCdlTracks ? highest : kCdlTracks - 1;
    CDL_List.leadout = leadout;
    std::strcpy(CDL_List.title, DE_Title);
    std::strcpy(CDL_List.artist, DE_Artist);
    CDL_List.vender[0] = CDL_List.calender[0] = CDL_List.bmpfile[0] = CDL_List.wrdfile[0] = '\0';
    for (int t = CDL_List.lowest; t <= CDL_List.highest; ++t) {
        if (!in_table(t)) continue;
        CdlTrack& track = CDL_List.track[t];
        int start = 0, control = 0;
        CD_GetTrack(t, &start, &control);
        track.start = start;
        track.control = control;
        CDL_GetDefaultTrackText(t, track.text);
    }
    take_disc_texts();
}

void CDL_GetDefaultTrackText(int track, char* buffer) {
    if (entry(track).control & kDataTrack) {
        std::strcpy(buffer, "- - - DATA TRACK - - -");
    } else {
        std::snprintf(buffer, kCdlTrackTextBytes + 1, "- - - MUSIC TRACK %2d - - -", track);
    }
}

void CDL_GetDisk(int* lowest, int* highest) {
    *lowest = CDL_List.lowest;
    *highest = CDL_List.highest;
}

int CDL_GetEndPoint() { return CDL_List.leadout; }

int CDL_GetStartPoint(int track) { return entry(track).start; }

void CDL_GetTrack(int track, int* minutes, int* seconds, int* frames) {
    int end = track < CDL_List.highest ? entry(track + 1).start : CDL_List.leadout;
    FrameToRed(end - entry(track).start, minutes, seconds, frames);
}

int CDL_IsCdrom() { return CDL_List.track[1].control & kDataTrack; }

int CDL_LocateHead(int* track, int* minutes, int* seconds, int* frames) {
    int position = CD_Locate();
    if (position == -1) return -1;
    int current = current_track(position);
    *track = current;
    FrameToRed(position - entry(current).start, minutes, seconds, frames);
    return 0;
}

int CDL_LocateRemain(int* tracks, int* minutes, int* seconds, int* frames) {
    int position = CD_Locate();
    if (position == -1) return -1;
    int current = current_track(position);
    *tracks = CDL_List.highest - current;
    FrameToRed(end_of_track(current) - position, minutes, seconds, frames);
    return 0;
}

int CDL_in(int* track, int* position) {
    int head = CD_Locate();
    if (head == -1) return 0;
    *track = current_track(head);
    *position = head;
    return -1;
}

void CDL_Play(int track) { CD_Play(entry(track).start, CDL_List.leadout); }

void CDL_PlayAll() {
    if (CD_ChkDrive() & kDriveBusy) return;
    for (int t = CDL_List.lowest; t <= CDL_List.highest; ++t) {
        if (!(entry(t).control & kDataTrack)) {
            CDL_Play(t);
            return;
        }
    }
}

void CDL_Event() {
    int position = CD_Locate();
    if (position == -1) return;
    int current = current_track(position);
    bool near_end = position > end_of_track(current) - kLastSecond;
    if (prog[0] != 0) {
        if (!near_end) return;
        CD_Stop();
        ++prog_point;
        if (prog_point >= kCdlProgEntries || prog[prog_point] == 0) prog_point = 0;
        CDL_Play(prog[prog_point]);
        return;
    }
    if (CD_PlayLoopMode == kLoopTrack && near_end) {
        CD_Stop();
        CDL_Play(current);
    } else if (CD_PlayLoopMode == kLoopDisc && current >= CDL_List.highest && position > CDL_List.leadout - kLastSecond) {
        CD_Stop();
        CDL_Play(CDL_List.lowest);
    }
}

int CDL_SetLoopMode(int mode) { return CD_PlayLoopMode = mode; }

int CDL_GetLoopMode() { return CD_PlayLoopMode; }

void CDL_SetProg(const int* tracks) {
    std::memcpy(prog, tracks, sizeof prog);
    prog_point = 0;
}

int CDL_GetProgPoint() { return prog_point; }

void CDL_GetTitle(char* buffer) { std::strcpy(buffer, CDL_List.title); }
void CDL_GetArtist(char* buffer) { std::strcpy(buffer, CDL_List.artist); }
void CDL_GetRecordVender(char* buffer) { std::strcpy(buffer, CDL_List.vender); }
void CDL_GetCalender(char* buffer) { std::strcpy(buffer, CDL_List.calender); }
void CDL_GetBmpfile(char* buffer) { std::strcpy(buffer, CDL_List.bmpfile); }
void CDL_GetWrdfile(char* buffer) { std::strcpy(buffer, CDL_List.wrdfile); }

void CDL_GetTrackText(int track, char* buffer) { std::strcpy(buffer, entry(track).text); }

void CDL_SetTitle(char* text) { set_text(CDL_List.title, text, kCdlTextBytes); }
void CDL_SetArtist(char* text) { set_text(CDL_List.artist, text, kCdlTextBytes); }
void CDL_SetRecordVender(char* text) { set_text(CDL_List.vender, text, kCdlTextBytes); }
void CDL_SetCalender(char* text) { set_text(CDL_List.calender, text, kCdlCalenderBytes); }
void CDL_SetBmpfile(char* text) { set_file_name(CDL_List.bmpfile, text); }
void CDL_SetWrdfile(char* text) { set_file_name(CDL_List.wrdfile, text); }

void CDL_SetTrackText(int track, char* text) {
    if (in_table(track)) {
        set_text(CDL_List.track[track].text, text, kCdlTrackTextBytes);
    } else {
        cutspace(text);
    }
}
