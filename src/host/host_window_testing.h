#pragma once
// For benchmarks: the window's present of one frame.

// Draws and presents the whole window now, whatever changed.
void window_present();
