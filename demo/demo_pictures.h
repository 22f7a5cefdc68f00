#pragma once
// The jacket square's demo pictures, drawn by our own code: the wallpaper
// wl.oj in the interface's 16 colours, and the demo disc's jacket picture.
#include <string>

// The jacket's picture name, as the demo disc's library record gives it.
constexpr const char kDemoJacketName[] = "JACKET";

// wl.oj: a compact disc with a rainbow sheen on a night sky.
bool write_wallpaper(const std::string& folder);
// bmp/JACKET.bmp: a sunset over a grid horizon, 240 x 240, 8 bits a pixel.
bool write_jacket(const std::string& folder);
