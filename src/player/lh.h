#pragma once
// The position bar: a strip under the control panel standing for the whole
// disc, with a tick and number at every track start, a line at the play
// position and a stretch for a leading data track. A click seeks.
#include <cstdint>

extern int32_t ID_LocateHead;
extern int32_t ID_LocateDraw;
extern int32_t ID_LocateBu;

// What LoH_Showfunc draws, by kind.
constexpr int kLoHFull = 10;      // marks, numbers and the empty strip
constexpr int kLoHBlank = 11;     // the bar without a disc
constexpr int kLoHPosition = 20;  // move the position line

void LoH_Init();
// The draw function of the bar; the handle is ignored.
int LoH_Showfunc(int handle, int kind);
// The click handler: plays from the disc position under the pointer.
int LoH_Func(int handle, int kind);
// The click's seek: a play request from disc position `target` to the end
// of the disc, the drive stopped first while it plays.
void LoH_PlayFrom(int target);
// A track number of one or two digits in colour 15, top left at (x, y).
void fnttest(int number, int x, int y);
// The set bits of `byte` as pixels (x, y) to (x + 7, y), bit 7 leftmost.
void EGR_BytePut(int byte, int x, int y, int colour);
