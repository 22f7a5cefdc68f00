#pragma once
// The clock line of the main window: date, weekday and time, redrawn when
// the drive poll shows its draw object and the second has changed.
#include <cstdint>

extern int32_t ID_Time_Plate;
extern int32_t ID_Time_Draw;

// Builds the clock's plate and draw object on ID_base.
void TimeInit();
// Draw function of ID_Time_Draw; the kind is ignored.
int timedraw(int handle, int kind);
// Draws the clock text at (x, y) if the calendar second has changed.
void timefunc(int x, int y);
