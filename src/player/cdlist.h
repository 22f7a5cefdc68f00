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

// The loop mode (CDL_SetLoopMode), kept across discs.
constexpr int kLoopNone = 0;   // play runs from the chosen track to the disc's end
constexpr int kLoopTrack = 1;  // repeat the current track
constexpr int kLoopDisc = 2;   // after the last track, start again from the lowest
constexpr int kLoopModes = 3;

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

// Rebuilds the record from the drive (its disc information and one request
// per track), with the default texts; tracks above 49 are left out.
void CDL_Set();
// The lowest and highest track numbers of the record.
void CDL_GetDisk(int* lowest, int* highest);
// The lead-out (HSG): the end of every play, and the disc's total time.
int CDL_GetEndPoint();
// The track's start (HSG); 0 for a number outside the table.
int CDL_GetStartPoint(int track);
// The track's length, up to the next track's start or the lead-out.
void CDL_GetTrack(int track, int* minutes, int* seconds, int* frames);
// 40h when track 1 is a data track, else 0.
int CDL_IsCdrom();
// From the cached head position: the current track and the time into it.
// Returns 0, or -1 with the outputs untouched when the position is -1.
int CDL_LocateHead(int* track, int* minutes, int* seconds, int* frames);
// From the cached head position: the tracks after the current one and the
// time left in it. Returns 0, or -1 with the outputs untouched.
int CDL_LocateRemain(int* tracks, int* minutes, int* seconds, int* frames);
// The current track and the cached head position itself. Note the inverted
// sense: returns -1 when it delivered them, 0 (outputs untouched) when the
// cached position is -1.
int CDL_in(int* track, int* position);

// Plays from the track's start to the lead-out.
void CDL_Play(int track);
// Unless the drive is busy, plays the first audio track; nothing on a disc of
// data tracks only.
void CDL_PlayAll();
// The end-of-track logic of repeat and programme play; the poll calls it
// whenever the drive plays.
void CDL_Event();
// Stores the loop mode (kLoop...) and returns it.
int CDL_SetLoopMode(int mode);
int CDL_GetLoopMode();
// Copies the 25 entries (0 ends the programme) and starts at entry 0.
void CDL_SetProg(const int* tracks);
// The index (0 to 24) of the programme entry being played.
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
// The text a track has while no record names it, as CDL_Set gives it: a
// music or data track's placeholder (buffer of kCdlTrackTextBytes + 1).
void CDL_GetDefaultTrackText(int track, char* buffer);
void CDL_SetTrackText(int track, char* text);

// Removes trailing blanks in place.
void cutspace(char* text);
