#pragma once
// The jacket square: the wallpaper wl.oj (a raw 240 x 240 16-colour picture
// loaded once at start-up) while no picture is shown, the disc's jacket
// picture otherwise; the wallpaper comes back by sliding down from the top.

// mode 0: load and draw the wallpaper (start-up, after the window is drawn);
// mode 1: bring the wallpaper back (the disc has gone);
// mode 2: show the disc's picture "bmp\NAME.bmp" when its name changed.
void wl(int mode);

// mode 0: loads wl.oj, draws it and keeps a copy of the square; -1 when the
// file is missing or memory runs out, else 0.
// mode 1: the slide-down of the kept wallpaper (nothing when none is kept).
int wlshow(int mode);
