#pragma once
// The logo picture of the main window, read from l.oj: 200 x 50 pixels of
// palette indices, two to a byte (high nibble left).

constexpr int kLogoWidth = 200;
constexpr int kLogoHeight = 50;
constexpr int kLogoBytes = kLogoWidth / 2 * kLogoHeight;

// Draw function of ID_Klogo_Draw; the kind is ignored.
int Klogofunc(int handle, int kind);
// Draws the logo with its top-left pixel at (x, y); nothing without l.oj.
void klogo(int x, int y);
