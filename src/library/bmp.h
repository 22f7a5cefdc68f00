#pragma once
// The jacket picture: an 8-bit BMP drawn into the square at the upper left
// of the main window, rising from the bottom and pushing the old content out
// at the top. The picture's colours go to palette entries 16 to 255.
#include <cstdint>

// Draws the BMP file at `path` (a DOS path) with the push-up animation, its
// bottom row at screen row y + H. 0 when it drew, -1 when the file does not
// exist or memory runs out. A file too short for its header draws nothing;
// no byte outside the file is read and nothing is plotted off the screen.
// Only the header and the rows that land on the screen are read, and none
// beyond 8 MB: a larger file, or a header that claims more, is said in one
// line on stderr.
int bmpshow(const char* path, int x, int y);

// Plots `count` pixels of one picture row from (x, y) to the right: index c
// below 240 in colour 16 + c, others in colour kingi(c, 20).
void lineplot(const uint8_t* row, int x, int y, int count);

// The replacement colour for a picture index of 240 or more: 16 + j for the
// first entry j of 0..239 whose red, green and blue each differ from those of
// `index` by less than `tolerance`; 15 when there is none.
int kingi(int index, int tolerance);
