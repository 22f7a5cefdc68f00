#pragma once
// Entering and leaving the graphics mode, keeping the video mode that was
// in force when the program started.

// Saves the current video mode and enters the width x height graphics mode
// on a black screen. With CLPCI=YES the 40-column text mode is set first.
void graphic_init(int width, int height);
// Back to text mode, then the saved video mode.
void graphic_end();
// Read and set the video BIOS mode (used by the two above).
void save_mode();
void load_mode();
