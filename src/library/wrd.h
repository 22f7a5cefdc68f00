#pragma once
// Lyrics: the .wrd file named by the disc model (time-stamped lines,
// stamps are disc positions), and the lyrics line under the jacket that
// shows the entry of the play position, fading it in through palette
// entry 5.
#include <cstdint>

// Loads "wrd\" + the model's lyrics name + ".wrd". -1 when the file cannot
// be opened (nothing is loaded then), else 0.
int Wrdload();
// Releases the loaded entries.
void wrdfree();
// Copies the text of the entry for the cached head position into `buffer`
// (at least 100 bytes) and returns 0 when it is a new entry; non-zero when
// the display is to stay unchanged.
int getwrdline(char* buffer);
// One step of the lyrics display, called on every poll while playing. The
// argument is not used.
void wrdshow(int unused);
// Blanks the lyrics line (the disc has gone).
void wrdunshow();
