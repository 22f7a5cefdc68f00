#pragma once
// The CD drive request layer: the CD-ROM extension's functions and device
// requests, built in conventional memory and sent through the simulated
// real-mode INT 2Fh; the time conversions; and in the player the cache of
// the three answers the drive poll stores, which every other reader uses.
// The lyrics timing tool's form (CD_UNCACHED) has no cache: there the disc
// information, head position and drive status are asked of the drive at
// every call.
#include <cstdint>

// Red Book address (frame in byte 0, second in byte 1, minute in byte 2)
// to HSG address (frames from the start of the program area).
int RedToFrame(uint32_t red);
// A frame count split into minutes, seconds and frames.
void FrameToRed(int count, int* minutes, int* seconds, int* frames);

int CD_GetVer();
int CD_DrvSet();
int CD_Play(int start, int end);
int CD_Stop();
int CD_Eject();
int CD_CloseTray();
int CD_GetTrack(int track, int* start, int* control);
int CD_Ck();

// The requests themselves.
int ___CD_GetDiskInfo(int* lowest, int* highest, int* leadout);
int ___CD_ChkDrive();
int ___CD_Locate();

// Cached form: the answers of the last poll, no request. Uncached form:
// a request at each call, as the three above.
int CD_GetDiskInfo(int* lowest, int* highest, int* leadout);
int CD_ChkDrive();
int CD_Locate();

#ifndef CD_UNCACHED
int CD_DrvGet();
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
