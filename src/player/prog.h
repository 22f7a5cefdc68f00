#pragma once
// The programme panel: a 5 x 5 grid of numbered cells beside the control
// panel and the button that starts and ends programme entry. The cells show
// the disc's track numbers (a click plays that track) or, after an entry,
// the programme; the cell of what is playing is highlighted.
#include <cstdint>

constexpr int kProgCells = 25;

extern int32_t ProMode;     // 1 while a programme is being entered
extern int32_t ProgramMax;  // cells filled by the last entry; 0: cells show track numbers

extern int32_t ID_Program_Plate;
extern int32_t ID_ProMode_Bu;
extern int32_t ID_ProMode_Text;
extern int32_t ID_ProNum_Plate[kProgCells];
extern int32_t ID_ProNum_Text[kProgCells];
extern int32_t ID_ProNum_Bu[kProgCells];

void ProgInit();
// A cell's draw-button: plays the track the cell shows.
int PushPb(int handle, int kind);
// The programme button: starts or ends an entry. Also called directly.
int PushProMode(int handle = 0, int kind = 0);
// Puts a track picked during an entry into the next cell; returns 0.
int ProgSetOne(int track);
void ProgShow();
void ProgUnShow();
// The disc has gone: cells emptied, programme cleared, entry ended.
void ProgUnShow2();
// Moves the highlight to the playing cell; reset 1 just removes it.
void ProgInter(int reset);
