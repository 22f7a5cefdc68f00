#pragma once
// The CD drive request layer: the CD-ROM extension's functions and device
// requests, built in conventional memory and sent through the simulated
// real-mode INT 2Fh; the time conversions; and in the player the cache of
// the three answers the drive poll stores, which every other reader uses.
// The lyrics timing tool's form (CD_UNCACHED) has no cache: there the disc
// information, head position and drive status are asked of the drive at
// every call.
#include <cstdint>

// The drive status value (CD_ChkDrive): what the rest of the system tests.
// 0 before the first poll; -1 when the drive did not answer; otherwise the
// request result: 1 with a disc and no play (stopped or paused), 3 while
// audio plays. The tests are made on its bits, so -1 passes both.
constexpr int kDriveAnswered = 1;  // bit 0: the last poll got an answer
constexpr int kDriveBusy = 2;      // bit 1: busy, audio playing
constexpr int kDrivePlaying = kDriveAnswered | kDriveBusy;  // the value 3: playing

// Red Book address (frame in byte 0, second in byte 1, minute in byte 2)
// to HSG address (frames from the start of the program area).
int RedToFrame(uint32_t red);
// A frame count split into minutes, seconds and frames.
void FrameToRed(int count, int* minutes, int* seconds, int* frames);

// The extension's version word, major in the high byte (2.21: 0215h);
// 0100h from an extension older than 2.0.
int CD_GetVer();
// Addresses every later request to the first CD-ROM drive letter: 0, or -1
// (nothing set) when the extension reports no drive.
int CD_DrvSet();
// Plays from HSG address `start` for end - start sectors; returns the request
// result (3 when the play started, negative on error).
int CD_Play(int start, int end);
// Stops (pauses) the play; returns the request result.
int CD_Stop();
// Opens the tray; returns the request result, -1 on error.
int CD_Eject();
// Closes the tray; returns the request result, -1 on error.
int CD_CloseTray();
// The track's start (HSG) and control byte (40h: data) as the drive answers;
// the result is the request's, and the outputs are taken even when it failed.
int CD_GetTrack(int track, int* start, int* control);
// The drive's 32-bit device parameters (bit 0: door open), whatever the
// request's result.
int CD_Ck();

// The requests themselves. ___CD_GetDiskInfo: 0 with the lowest and highest
// track and the lead-out (HSG), or -1 with the outputs untouched (no disc,
// tray open). ___CD_ChkDrive: the drive status value. ___CD_Locate: the head
// position (HSG), or -1 when the drive does not answer.
int ___CD_GetDiskInfo(int* lowest, int* highest, int* leadout);
int ___CD_ChkDrive();
int ___CD_Locate();

// Cached form: the answers of the last poll, no request. Uncached form:
// a request at each call, as the three above. Results as theirs.
int CD_GetDiskInfo(int* lowest, int* highest, int* leadout);
int CD_ChkDrive();
int CD_Locate();

#ifndef CD_UNCACHED
// The first CD-ROM drive's number (0 = A:), or -1 when there is none.
int CD_DrvGet();
// The drive poll's three requests, in this order, each storing its answer in
// the cache the three readers above return.
void CD_GetDiskInfoSetBuf();
void CD_ChkDriveSetBuf();
void CD_LocateSetBuf();
#endif

// A device request of `length` bytes, sent to the drive; returns the
// request result. -1 when conventional memory ran out (nothing sent).
int mscdex(unsigned char* request, int length);
// IOCTL input and output with a control block of `length` bytes. The
// player's form moves at least 4 bytes, so its blocks hold at least 4.
int ioctrl(unsigned char* block, int length);
int ioctrlwrite(unsigned char* block, int length);
