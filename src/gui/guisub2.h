#pragma once
// The scroll's thumb: dragged along its track by the pointer.

// Follows a press on the thumb of scroll `handle`. Returns 0 when the pointer
// is not on the thumb; otherwise drags, sets the new position and returns
// what the scroll's function returned (the handle when it has none).
int GON_ScrDragV(int handle);

// The scroll's measures in pixels: the track's inner length L, the thumb's
// length T and its offset O below the track's top.
struct ScrollGeometry {
    int length;
    int thumb;
    int offset;
};
ScrollGeometry gui_scroll_geometry(int handle);
