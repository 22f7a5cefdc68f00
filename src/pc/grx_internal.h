#pragma once
// Between the graphics library's drawing side and its mouse layer.
#include <cstdint>

// Something the display shows changed (pixels, palette, pointer): the next
// present has a new frame to show.
void grx_mark_changed();
