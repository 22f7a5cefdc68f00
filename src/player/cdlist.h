#pragma once
// The disc model: the one record of the disc in the drive (its track table
// and the texts the library gives it), the loop mode and the programme, the
// play operations, the position arithmetic on the polled head position and
// the end-of-track logic of repeat and programme play.
#include <cstdint>

constexpr int kCdlTracks = 50;  // entries 0 to 49, indexed by track number
constexpr int kCdlProgEntries = 25;
constexpr int kCdlTextBytes = 42;
constexpr int kCdlTrackTextBytes = 43;
constexpr int kCdlCalenderBytes = 10;
constexpr int kCdlFileBytes = 8;

struct CdlTrack {
    int32_t start;    // HSG address of the track's first frame
    int32_t control;  // the drive's control byte; 40h: a data track
    char text[kCdlTrackTextBytes + 1];
};

struct CdlDisc {
    int32_t lowest;
    int32_t highest;
    int32_t leadout;
    char title[kCdlTextBytes + 1];
    char artist[kCdlTextBytes + 1];
    char vender[kCdlTextBytes + 1];
    char calender[kCdlCalenderBytes + 1];
    char bmpfile[kCdlFileBytes + 1];
    char wrdfile[kCdlFileBytes + 1];
    CdlTrack track[kCdlTracks];
};

extern CdlDisc CDL_List;
extern const char DE_Title[];
extern const char DE_Artist[];

void CDL_Set();
void CDL_GetDisk(int* lowest, int* highest);
int CDL_GetEndPoint();
int CDL_GetStartPoint(int track);
void CDL_GetTrack(int track, int* minutes, int* seconds, int* frames);
int CDL_IsCdrom();
int CDL_LocateHead(int* track, int* minutes, int* seconds, int* frames);
int CDL_LocateRemain(int* tracks, int* minutes, int* seconds, int* frames);
int CDL_in(int* track, int* position);

void CDL_Play(int track);
void CDL_PlayAll();
void CDL_Event();
int CDL_SetLoopMode(int mode);
int CDL_GetLoopMode();
void CDL_SetProg(const int* tracks);
int CDL_GetProgPoint();

// Getters copy the whole field; the buffer holds its limit plus one byte.
// Setters trim the caller's text in place (and upper-case file names).
void CDL_GetTitle(char* buffer);
void CDL_SetTitle(char* text);
void CDL_GetArtist(char* buffer);
void CDL_SetArtist(char* text);
void CDL_GetRecordVender(char* buffer);
void CDL_SetRecordVender(char* text);
void CDL_GetCalender(char* buffer);
void CDL_SetCalender(char* text);
void CDL_GetBmpfile(char* buffer);
void CDL_SetBmpfile(char* text);
void CDL_GetWrdfile(char* buffer);
void CDL_SetWrdfile(char* text);
void CDL_GetTrackText(int track, char* buffer);
void CDL_SetTrackText(int track, char* text);

// Removes trailing blanks in place.
void cutspace(char* text);
