#pragma once
// The window's X server, reached past SDL where SDL costs a round trip: the
// picture goes up as an image in shared memory (MIT-SHM) on a connection of
// our own, and the server's completion event, not an XSync after every
// frame as SDL's window surface does, says when the image may be drawn into
// again; and the wait for events polls SDL's connection, so the server is
// asked for events only when it has sent some. Only for a window that SDL
// shows on X11; elsewhere (Wayland) SDL does both.
#include <cstdint>

#include "host/frame.h"

struct SDL_Window;

// Takes `window` over when SDL shows it on X11 with 32-bit pixels of 8-bit
// components and the server offers shared memory; false otherwise, and the
// window keeps SDL's surface and waits.
bool x11_window_open(SDL_Window* window);
// Gives the window back (before SDL destroys it).
void x11_window_close();
bool x11_window_is_open();

// Rectangles of the image (x, y, width, height).
struct ImageRect {
    int x, y, width, height;
};

// The image to draw into, `width` x `height` (the window's size), its pixels
// in x11_window_pixels(); a new size makes a new image, all black, and sets
// `*fresh`. Null when no image can be had.
const FrameTarget* x11_window_image(int width, int height, bool* fresh);
PixelLayout x11_window_pixels();
// Waits until the server has taken every put that read a pixel of these
// rectangles, so nothing is drawn there over what it still reads. Puts of
// other parts of the image are not waited for.
void x11_window_wait_for_puts(const ImageRect* rects, int count);
// Puts these rectangles of the image on the window and sends the requests;
// returns without waiting for the server.
void x11_window_put(const ImageRect* rects, int count);

// Waits at most `us` microseconds for the X server to send SDL an event, or
// for the descriptor `also` (-1: none) to become readable; returns at once
// when events wait in SDL's or Xlib's queues already.
void x11_window_wait(uint64_t us, int also);
// True when an event may wait to be taken: the server sent something since
// the last pump (seen by a wait, or by a poll that does not read), or events
// wait in Xlib's or SDL's queue. Within a millisecond of the last look (a
// wait's, most often) it answers from that look. The pump asks SDL only
// when true.
bool x11_window_events_pending();
// The pump has taken what was there.
void x11_window_events_taken();
